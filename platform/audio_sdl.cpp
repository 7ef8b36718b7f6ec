// The sound device on SDL2's audio subsystem, and how far behind each of its back ends the
// listener is.
#include "platform/audio.h"

#include <SDL.h>

#include <cstring>

static SDL_AudioDeviceID device;
static PlatformAudioCallback deviceCallback;

// How many device buffers each SDL backend (SDL 2.26) holds beyond the one a callback is
// filling, that is how far behind the frames handed so far the listener is when a callback
// starts. From how each backend feeds the system:
//   - dummy, disk: the audio thread sleeps one buffer's length after each callback, and that
//     sleep is the buffer being "played": everything handed before a callback has been heard.
//   - alsa: the period is our buffer and the ring at least two periods (set_periods_min 2,
//     then periods_first); writei blocks until a period is free, so when the next callback
//     starts the ring holds the period just written and most of the one playing: two buffers.
//     Through ALSA's "default" device on a sound server, that server's buffering comes on top.
//   - pulseaudio: tlength is one buffer with PA_STREAM_ADJUST_LATENCY, which asks the server
//     to keep the whole latency (its queue and the sink's) at tlength: one buffer, when the
//     sink can go that low (a sink that cannot adds to it). Measured on a PulseAudio 16.1
//     null sink (scripts/av-offset): the clock 1.5 to 3.8 ms behind what the sink plays, the
//     server reporting about 18 ms in the stream's queue and a 5.8 ms sink for us.
//   - pipewire: the callback runs in the stream's process call and fills the quantum played in
//     the next graph cycle (node.latency asks for our buffer as the quantum) while the device
//     plays the current one: one buffer, plus the ALSA sink's headroom.
// Anything else: one buffer.
static const struct {
    const char* driver;
    int buffersQueued;
} backendQueues[] = {
    {"dummy", 0}, {"disk", 0}, {"alsa", 2}, {"pulseaudio", 1}, {"pipewire", 1},
};
static const int unknownBackendQueued = 1;

int platformAudioQueuedFrames(const char* driver, int bufferFrames)
{
    int queued = unknownBackendQueued;
    for (const auto& backend : backendQueues)
        if (driver && std::strcmp(driver, backend.driver) == 0)
            queued = backend.buffersQueued;
    return queued * bufferFrames;
}

static void SDLCALL fill(void*, Uint8* bytes, int length)
{
    deviceCallback((float*)bytes, length / (int)(2 * sizeof(float)));
}

int platformAudioOpen(int rate, int bufferFrames, PlatformAudioCallback callback)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    deviceCallback = callback;
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = (Uint16)bufferFrames;
    want.callback = fill;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the hardware takes, and the callback sees
    // exactly this format, rate and buffer size.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    return 1;
}

void platformAudioClose()
{
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void platformAudioPause(int paused)
{
    SDL_PauseAudioDevice(device, paused);
}

void platformAudioLock()
{
    SDL_LockAudioDevice(device);
}

void platformAudioUnlock()
{
    SDL_UnlockAudioDevice(device);
}

const char* platformAudioDriver()
{
    return device ? SDL_GetCurrentAudioDriver() : nullptr;
}
