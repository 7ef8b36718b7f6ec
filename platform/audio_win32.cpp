// The sound device on Windows' waveOut (winmm), fed by a thread of our own, and how far behind
// it the listener is.
//
// waveOut plays a queue of buffers handed with waveOutWrite and marks each done when it has
// gone to the system mixer. A buffer may not be handed back from waveOut's own callback, so
// the device signals an event instead and our thread refills every buffer marked done, in
// order, through the caller's callback. Paused, the thread hands silence: the device keeps
// running and what it already holds plays out, as with SDL.
#include "platform/audio.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Buffers in waveOut's queue. Three: one playing, one ready behind it, one being refilled;
// fewer starves on a loaded machine, since the thread's wake-up is not timely.
static const int queueBuffers = 3;

static HWAVEOUT waveDevice;
static HANDLE doneEvent;
static HANDLE feeder;
static CRITICAL_SECTION callbackLock;
static PlatformAudioCallback deviceCallback;
static int deviceFrames;
static volatile LONG stopping;
static volatile LONG silenced;
static WAVEHDR headers[queueBuffers];
static std::vector<short> pcm[queueBuffers];
static std::vector<float> mix;

// When the thread refills a buffer the device has just finished with, the other queue
// buffers are still ahead of it in waveOut. Below waveOut the system mixer holds about one of
// its periods more (10 ms on Windows' shared-mode engine, similar through Wine's mmdevapi),
// which is within what GROBULANT_AUDIO_OFFSET_MS is there for; it is not counted here.
int platformAudioQueuedFrames(const char* driver, int bufferFrames)
{
    return (queueBuffers - 1) * bufferFrames;
}

// Fills buffer `i` (from the caller, or silence while paused) and hands it to the device.
static void refill(int i)
{
    EnterCriticalSection(&callbackLock);
    if (silenced)
        std::fill(mix.begin(), mix.end(), 0.0f);
    else
        deviceCallback(mix.data(), deviceFrames);
    LeaveCriticalSection(&callbackLock);
    for (size_t k = 0; k < mix.size(); k++)
        pcm[i][k] = (short)std::lround(std::clamp(mix[k], -1.0f, 1.0f) * 32767.0f);
    headers[i].dwFlags &= ~WHDR_DONE;
    waveOutWrite(waveDevice, &headers[i], sizeof(WAVEHDR));
}

// The feeding thread: refills the buffers in the order they were queued, which is the order
// the device finishes them.
static DWORD WINAPI feed(void*)
{
    int next = 0;
    while (!stopping) {
        WaitForSingleObject(doneEvent, 100);
        while (!stopping && (headers[next].dwFlags & WHDR_DONE)) {
            refill(next);
            next = (next + 1) % queueBuffers;
        }
    }
    return 0;
}

int platformAudioOpen(int rate, int bufferFrames, PlatformAudioCallback callback)
{
    // A fatal error exits without closing the player. exit() then destroys this file's
    // buffers and the player's state while the feeder refills them and waveOut still reads
    // them; a handler registered now runs before those destructors (all made before main), so
    // the device is closed on that way out too.
    static int closedAtExit = 0;
    if (!closedAtExit) {
        atexit(platformAudioClose);
        closedAtExit = 1;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = (DWORD)rate * 4;
    doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!doneEvent)
        return 0;
    if (waveOutOpen(&waveDevice, WAVE_MAPPER, &format, (DWORD_PTR)doneEvent, 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        // Nothing open, for the close at exit to see.
        waveDevice = nullptr;
        CloseHandle(doneEvent);
        return 0;
    }
    InitializeCriticalSection(&callbackLock);
    deviceCallback = callback;
    deviceFrames = bufferFrames;
    mix.assign(2 * (size_t)bufferFrames, 0.0f);
    // Opened paused, like SDL's device: the queue starts on silence.
    stopping = 0;
    silenced = 1;
    for (int i = 0; i < queueBuffers; i++) {
        pcm[i].assign(2 * (size_t)bufferFrames, 0);
        headers[i] = {};
        headers[i].lpData = (LPSTR)pcm[i].data();
        headers[i].dwBufferLength = (DWORD)(pcm[i].size() * sizeof(short));
        waveOutPrepareHeader(waveDevice, &headers[i], sizeof(WAVEHDR));
        headers[i].dwFlags |= WHDR_DONE;
    }
    for (int i = 0; i < queueBuffers; i++)
        refill(i);
    feeder = CreateThread(nullptr, 0, feed, nullptr, 0, nullptr);
    if (!feeder) {
        platformAudioClose();
        return 0;
    }
    return 1;
}

void platformAudioClose()
{
    if (!waveDevice)
        return;
    stopping = 1;
    if (feeder) {
        SetEvent(doneEvent);
        WaitForSingleObject(feeder, INFINITE);
        CloseHandle(feeder);
        feeder = nullptr;
    }
    waveOutReset(waveDevice);
    for (int i = 0; i < queueBuffers; i++)
        waveOutUnprepareHeader(waveDevice, &headers[i], sizeof(WAVEHDR));
    waveOutClose(waveDevice);
    waveDevice = nullptr;
    CloseHandle(doneEvent);
    DeleteCriticalSection(&callbackLock);
}

void platformAudioPause(int paused)
{
    // Under the lock, so that once this returns no callback is running or will run.
    EnterCriticalSection(&callbackLock);
    silenced = paused;
    LeaveCriticalSection(&callbackLock);
}

void platformAudioLock()
{
    EnterCriticalSection(&callbackLock);
}

void platformAudioUnlock()
{
    LeaveCriticalSection(&callbackLock);
}

const char* platformAudioDriver()
{
    return waveDevice ? "waveout" : nullptr;
}

// waveOut says which buffers are done, not how long ago: the estimate above is all there is.
int platformAudioServerQueued(double*)
{
    return -1;
}
