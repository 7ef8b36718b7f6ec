// The sound device on SDL2's audio subsystem, how far behind each of its back ends the
// listener is, and, on PulseAudio, what the server says of it.
#include "platform/audio.h"

#include <SDL.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

static SDL_AudioDeviceID device;
static int openRate;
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
//     sink can go that low (a sink that cannot adds to it). SDL writes a buffer in pieces as
//     the server asks for them and starts the next callback once the last piece is written,
//     so the server then holds one buffer less however late the audio thread woke for that
//     piece. Measured on a PulseAudio 16.1 null sink (scripts/av-offset, a preload stamping the
//     server's timing for our stream): 22.9 ms held when a callback starts in a light program,
//     about 19.5 ms in the production, whose drawing keeps the cores busy; by this figure
//     alone (23.2 ms) the production's clock is 3.7 ms behind what the sink plays. So on
//     PulseAudio the player asks the server as callbacks start (platformAudioServerQueued,
//     below) and corrects the clock by its answers; this figure stands until they come.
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
    openRate = rate;
    return 1;
}

static void serverDisconnect();

void platformAudioClose()
{
    serverDisconnect();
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

// ---- what the server says (PulseAudio) -----------------------------------------------------
// SDL keeps its stream to itself, so the server is asked about it as any client may: through
// a connection of our own, for the sink input of our own process.

static pa_mainloop* serverLoop;
static pa_context* serverContext;
static uint32_t ourSinkInput = PA_INVALID_INDEX;
// How long one question may take, the first connection included.
static const std::chrono::milliseconds serverPatience(100);

// Runs the server connection's loop until `*done` or for at most serverPatience; 0 when it
// ran out of time or the connection failed.
static int serverWait(const int* done)
{
    auto deadline = std::chrono::steady_clock::now() + serverPatience;
    while (!*done) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !PA_CONTEXT_IS_GOOD(pa_context_get_state(serverContext)))
            return 0;
        if (pa_mainloop_prepare(serverLoop, (int)left.count()) < 0 ||
            pa_mainloop_poll(serverLoop) < 0 || pa_mainloop_dispatch(serverLoop) < 0)
            return 0;
    }
    return 1;
}

static void onServerState(pa_context* context, void* ready)
{
    *(int*)ready = pa_context_get_state(context) == PA_CONTEXT_READY;
}

static void serverDisconnect()
{
    if (serverContext) {
        pa_context_disconnect(serverContext);
        pa_context_unref(serverContext);
    }
    if (serverLoop)
        pa_mainloop_free(serverLoop);
    serverContext = nullptr;
    serverLoop = nullptr;
    ourSinkInput = PA_INVALID_INDEX;
}

static int serverConnect()
{
    // Static: the state callback may still run later, when the server goes away.
    static int ready;
    ready = 0;
    serverLoop = pa_mainloop_new();
    serverContext = pa_context_new(pa_mainloop_get_api(serverLoop), "Grobulant clock");
    pa_context_set_state_callback(serverContext, onServerState, &ready);
    if (pa_context_connect(serverContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !serverWait(&ready)) {
        serverDisconnect();
        return 0;
    }
    return 1;
}

struct ServerAnswer {
    int done;
    uint32_t index;  // the sink input found
    double usec;     // its queue and its sink's latency
    int corked;
};

static void onSinkInput(pa_context*, const pa_sink_input_info* info, int last, void* data)
{
    ServerAnswer* answer = (ServerAnswer*)data;
    if (last) {
        answer->done = 1;
        return;
    }
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (answer->index == PA_INVALID_INDEX && pid && std::to_string(getpid()) == pid) {
        answer->index = info->index;
        answer->usec = (double)info->buffer_usec + (double)info->sink_usec;
        answer->corked = info->corked;
    }
}

int platformAudioServerQueued(double* frames)
{
    const char* driver = platformAudioDriver();
    if (!driver || std::strcmp(driver, "pulseaudio") != 0)
        return -1;
    if (!serverContext && !serverConnect())
        return 0;
    // Our sink input is looked for among all until found, then asked for by its index.
    ServerAnswer answer = {0, PA_INVALID_INDEX, 0.0, 0};
    pa_operation* asking =
        ourSinkInput == PA_INVALID_INDEX
            ? pa_context_get_sink_input_info_list(serverContext, onSinkInput, &answer)
            : pa_context_get_sink_input_info(serverContext, ourSinkInput, onSinkInput, &answer);
    if (!asking) {
        serverDisconnect();
        return 0;
    }
    int answered = serverWait(&answer.done);
    pa_operation_unref(asking);
    if (!answered) {
        serverDisconnect(); // a late answer must not be taken for the next question's
        return 0;
    }
    ourSinkInput = answer.index;
    if (answer.index == PA_INVALID_INDEX || answer.corked)
        return 0;
    *frames = answer.usec * openRate / 1e6;
    return 1;
}
