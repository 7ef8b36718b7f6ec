// The SDL2 audio device output. The device's callback (audio thread) decodes the stream into
// the device buffer and, at its end, sends the end notification; the clock turns what the
// callbacks handed over into the position the listener hears now.
//
// The clock: when a callback starts, the buffer handed before it has just been played out,
// so the frame heard at that instant is the count handed before it (the device's latency is
// the one buffer it holds). Callback instants are noisy (scheduler, device), so they go
// through a second-order delay-locked loop that yields a smooth start time and period for
// each buffer; between callbacks the heard frame moves along that line with the monotonic
// clock. It never passes what was handed and never goes back; seeks and loop wraps are
// segments that map device frames to stream milliseconds.
#include "sound/player_outputs.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

// 23 ms at 44100 Hz: short enough for a tight clock, long enough for a loaded two-core machine.
static const int deviceBufferFrames = 1024;
// Mono history of what was handed, for the spectrum; a power of two well above one buffer
// plus the spectrum window.
static const long ringFrames = 8192;
// Seeks clear the list; only loop wraps add to it, one per pass over the stream.
static const int maxSegments = 8;
// Bandwidth of the loop filter: it passes under half of a callback's lateness into the
// position, and settles after a shift of the device's timing (a driver that woke late and
// does not catch up) within about a tenth of a second.
static const double clockBandwidthHz = 2.0;

// From device frame `device` on, the listener hears stream time `ms` onwards.
struct ClockSegment {
    double device;
    double ms;
};

// Shared by the callback and the main thread under clockLock.
struct DeviceClock {
    long handed;            // frames handed to the device so far
    double heardAtCallback; // frame heard when the last callback started
    int bufferFrames;       // frames of the last callback
    int running;            // the loop filter has a callback since the last (un)pause
    double t0, t1, period;  // filtered start of the last buffer, of the next one, and period
    double callbackSeconds; // raw start of the last callback
    double lastHeard;       // the last frame reported, so the clock never goes back
    ClockSegment segments[maxSegments];
    int segmentCount;
    float ring[ringFrames]; // mono mix by device frame
};

static SDL_AudioDeviceID device;
static std::mutex clockLock;
static DeviceClock deviceClock;
// Touched by the callback and, with the device locked, by seek/attach/detach.
static PlayerStream* deviceStream;
static long deviceEndFrame = -1; // device frame where a stream without loop ran out
static int deviceEndNotified;

double zintPlayerSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the clock (callers hold clockLock) ------------------------------------------------------

// A seek starts a fresh list; a loop wrap appends, dropping the oldest when full.
static void addSegment(double deviceFrame, double ms, int fresh)
{
    DeviceClock& c = deviceClock;
    if (fresh)
        c.segmentCount = 0;
    if (c.segmentCount == maxSegments) {
        std::memmove(c.segments, c.segments + 1, sizeof(ClockSegment) * (maxSegments - 1));
        c.segmentCount--;
    }
    c.segments[c.segmentCount++] = {deviceFrame, ms};
}

// One callback instant through the loop filter (Adriaensen's DLL, critically damped).
static void clockTick(double now, long first, long frames)
{
    DeviceClock& c = deviceClock;
    double nominal = (double)frames / playerRate;
    double error = now - c.t1;
    int follow = c.running && std::fabs(error) <= 4 * nominal;
    if (follow) {
        double omega = 2 * M_PI * clockBandwidthHz * nominal;
        c.t0 = c.t1;
        c.t1 += std::sqrt(2.0) * omega * error + c.period;
        c.period += omega * omega * error;
        follow = c.t1 - c.t0 >= 0.5 * nominal;
    }
    // After a pause, a stall long enough to have starved the device, or a burst of callbacks
    // the filter cannot follow: start over from this callback.
    if (!follow) {
        c.t0 = now;
        c.period = nominal;
        c.t1 = now + nominal;
        c.running = 1;
    }
    c.heardAtCallback = (double)first;
    c.bufferFrames = (int)frames;
    c.callbackSeconds = now;
}

// The device frame heard at `now`.
static double heardFrame(double now)
{
    DeviceClock& c = deviceClock;
    double d = c.heardAtCallback;
    if (c.running)
        d += (now - c.t0) / (c.t1 - c.t0) * c.bufferFrames;
    d = std::min(d, (double)c.handed);
    d = std::max(d, c.lastHeard);
    c.lastHeard = d;
    return d;
}

// The stream time heard at device frame `d`.
static double streamMsAt(double d)
{
    DeviceClock& c = deviceClock;
    int i = c.segmentCount - 1;
    while (i > 0 && c.segments[i].device > d)
        i--;
    const ClockSegment& s = c.segments[i];
    double ms = s.ms + std::max(0.0, d - s.device) * 1000.0 / playerRate;
    return std::min(ms, playerStreamMs(deviceStream));
}

// ---- the audio thread ----------------------------------------------------------------------

// Decodes one device buffer; at the stream's end wraps (loop) or pads with silence.
static void fillBuffer(float* out, long frames, long first)
{
    long filled = 0;
    int justWrapped = 0;
    while (filled < frames && deviceEndFrame < 0) {
        long n = playerDecode(deviceStream, out + 2 * filled, frames - filled);
        filled += n;
        if (filled == frames)
            break;
        // A stream that gives nothing right after a wrap would wrap forever: treat it as ended.
        if (deviceStream->loop && deviceStream->totalFrames > 0 && !(justWrapped && n == 0)) {
            playerSeekFrame(deviceStream, 0);
            std::lock_guard<std::mutex> guard(clockLock);
            addSegment((double)(first + filled), 0.0, 0);
            justWrapped = 1;
        } else {
            deviceEndFrame = first + filled;
        }
    }
    std::fill(out + 2 * filled, out + 2 * frames, 0.0f);
}

static void SDLCALL deviceCallback(void*, Uint8* bytes, int length)
{
    double now = zintPlayerSeconds();
    float* out = (float*)bytes;
    long frames = length / (long)(2 * sizeof(float));
    long first = deviceClock.handed; // only this thread changes it
    if (deviceStream)
        fillBuffer(out, frames, first);
    else
        std::fill(out, out + 2 * frames, 0.0f);
    {
        std::lock_guard<std::mutex> guard(clockLock);
        for (long i = 0; i < frames; i++)
            deviceClock.ring[(first + i) & (ringFrames - 1)] = 0.5f * (out[2 * i] + out[2 * i + 1]);
        clockTick(now, first, frames);
        deviceClock.handed = first + frames;
    }
    // Everything up to the end was in earlier buffers, and those have now been heard.
    if (deviceStream && deviceEndFrame >= 0 && first >= deviceEndFrame && !deviceEndNotified) {
        deviceEndNotified = 1;
        if (deviceStream->endCallback)
            deviceStream->endCallback(deviceStream, nullptr, 0, deviceStream->endUserData);
    }
}

// ---- the output ----------------------------------------------------------------------------

static int deviceOpen(int rate)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = deviceBufferFrames;
    want.callback = deviceCallback;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the hardware takes, and the callback sees
    // exactly this format, rate and buffer size.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    std::lock_guard<std::mutex> guard(clockLock);
    deviceClock = {};
    deviceClock.bufferFrames = deviceBufferFrames;
    addSegment(0.0, 0.0, 1);
    return 1;
}

static void deviceClose()
{
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Points the decoder at `ms` and maps the next frame handed to it.
static void placeStream(double ms)
{
    playerSeekFrame(deviceStream, (long)(ms * playerRate / 1000.0));
    deviceEndFrame = -1;
    deviceEndNotified = 0;
    std::lock_guard<std::mutex> guard(clockLock);
    addSegment((double)deviceClock.handed, ms, 1);
}

static void deviceAttach(PlayerStream* stream)
{
    SDL_LockAudioDevice(device);
    deviceStream = stream;
    placeStream(stream->startMs);
    SDL_UnlockAudioDevice(device);
}

static void deviceDetach()
{
    SDL_PauseAudioDevice(device, 1);
    SDL_LockAudioDevice(device);
    deviceStream = nullptr;
    SDL_UnlockAudioDevice(device);
}

static void deviceSetPaused(int paused)
{
    if (paused)
        SDL_PauseAudioDevice(device, 1);
    {
        std::lock_guard<std::mutex> guard(clockLock);
        // What the device already holds plays out as the pause takes hold; the loop filter
        // starts over with the first callback after it.
        if (paused)
            deviceClock.heardAtCallback = (double)deviceClock.handed;
        deviceClock.running = 0;
    }
    if (!paused)
        SDL_PauseAudioDevice(device, 0);
}

static double devicePosition()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return streamMsAt(heardFrame(zintPlayerSeconds()));
}

static void deviceSeek(double ms)
{
    SDL_LockAudioDevice(device);
    placeStream(ms);
    SDL_UnlockAudioDevice(device);
}

static void deviceWindow(float* mono, int frames)
{
    std::lock_guard<std::mutex> guard(clockLock);
    long end = (long)heardFrame(zintPlayerSeconds());
    for (int i = 0; i < frames; i++) {
        long f = end - frames + i;
        mono[i] = f < 0 ? 0.0f : deviceClock.ring[f & (ringFrames - 1)];
    }
}

const PlayerOutputFunctions playerDeviceOutput = {
    deviceOpen, deviceClose,     deviceAttach, deviceDetach,
    deviceSetPaused, devicePosition, deviceSeek, deviceWindow,
};

void zintPlayerDeviceReport(PlayerDeviceReport* report)
{
    std::lock_guard<std::mutex> guard(clockLock);
    report->handedFrames = deviceClock.handed;
    report->callbackSeconds = deviceClock.callbackSeconds;
    report->latencyFrames = deviceClock.bufferFrames;
    report->rate = playerRate;
}
