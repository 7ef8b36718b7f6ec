// The demo clock on top of the player: starts the soundtrack from a file read whole into
// memory, converts its position to patterns and back, freezes it while paused, reads the two
// spectrum bands, and turns the end of the stream into the end of the run.
#include "sound/music.h"

#include "app/fatal.h"
#include "platform/window.h"
#include "sound/player.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

float beatsPerMinute = 138.0f;
float pauseTime = 0.0f;
float spectrumBands[2];

static const int mixingRate = 44100;
static int musicOutput = PLAYER_OUTPUT_DEVICE;
static PlayerStream* musicStream;
static int musicChannel = -1;
// The whole file; the stream decodes from it until it is closed.
static unsigned char* musicBuffer;

static const char* const errorStrings[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

const char* zintMusicErrorString(int code)
{
    if (code < 0 || code >= (int)(sizeof(errorStrings) / sizeof(errorStrings[0])))
        return "Unknown error";
    return errorStrings[code];
}

void zintMusicSetOffline(int offline)
{
    musicOutput = offline ? PLAYER_OUTPUT_OFFLINE : PLAYER_OUTPUT_DEVICE;
}

// The player is released before the box, so no sound hangs on behind it.
[[noreturn]] static void musicFatal(const char* message)
{
    zintPlayerClose();
    zintFatal(message);
}

// Reads the whole file into one new block; null if it cannot be opened or read in full.
static unsigned char* readWholeFile(const char* path, long* length)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    unsigned char* data = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0 && (*length = std::ftell(file)) >= 0 &&
        std::fseek(file, 0, SEEK_SET) == 0) {
        data = (unsigned char*)std::malloc(*length > 0 ? *length : 1);
        if (data && std::fread(data, 1, *length, file) != (size_t)*length) {
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    return data;
}

void zintMusicStart(const char* path, float bpm, int loop)
{
    spectrumBands[0] = spectrumBands[1] = 0.0f;
    beatsPerMinute = bpm;
    zintPlayerSetOutput(musicOutput);
    if (!zintPlayerInit(mixingRate)) {
        int code = zintPlayerGetError();
        musicFatal(zintMusicErrorString(code));
    }
    long length = 0;
    musicBuffer = readWholeFile(path, &length);
    if (!musicBuffer) {
        char message[512];
        std::snprintf(message, sizeof message, "%s not found", path);
        musicFatal(message);
    }
    musicStream = zintPlayerStreamOpen(musicBuffer, length, loop);
    if (!musicStream)
        musicFatal(zintMusicErrorString(zintPlayerGetError()));
    zintPlayerStreamSetEndCallback(musicStream, zintMusicCallback, nullptr);
    musicChannel = zintPlayerStreamPlay(musicStream, 1);
    zintPlayerSetPaused(musicChannel, 0);
    zintMusicAnalyse();
}

void zintMusicStop()
{
    zintPlayerStreamClose(musicStream);
    zintPlayerClose();
    musicStream = nullptr;
    musicChannel = -1;
    std::free(musicBuffer);
    musicBuffer = nullptr;
}

// With GROBULANT_DEBUG_CLOCK=1, the demo time on stderr four times a second at most, so that
// a test of the whole program (or a viewer checking the audio offset) can follow the clock.
static void debugClock(float t)
{
    static const int enabled = [] {
        const char* value = std::getenv("GROBULANT_DEBUG_CLOCK");
        return value && std::strcmp(value, "1") == 0;
    }();
    static long lastPrint = LONG_MIN / 2;
    if (!enabled || platformClock() - lastPrint < 250)
        return;
    lastPrint = platformClock();
    std::fprintf(stderr, "clock %.4f\n", t);
}

float zintMusicTime()
{
    if (pauseTime == 0.0f) {
        double p = zintPlayerStreamGetTime(musicStream);
        float t = (float)(p / 60000.0 * beatsPerMinute / 16.0);
        debugClock(t);
        return t;
    }
    // sin(pi*c) is zero up to rounding for a whole c: a wait of 100 or 101 ms, so a paused
    // production does not spin. Re-seeking keeps the stream on the frozen moment; the sound
    // repeats a short fragment.
    platformSleep((unsigned)std::trunc(std::sin(M_PI * platformClock()) * 100 + 101));
    zintMusicSeek(pauseTime);
    debugClock(pauseTime);
    return pauseTime;
}

void zintMusicSeek(float t)
{
    double ms = std::trunc((double)t * 16.0 / beatsPerMinute * 60000.0);
    // Page Up in the first pattern asks for a negative time: the start is as far back as it goes.
    zintPlayerStreamSetTime(musicStream, (int)std::fmin(std::fmax(ms, 0.0), (double)INT_MAX));
}

void zintMusicAnalyse()
{
    const float* bins = zintPlayerGetSpectrum();
    spectrumBands[0] = 0.0f;
    for (int k = 0; k < 16; k++)
        spectrumBands[0] += bins[k];
    spectrumBands[1] = 0.0f;
    for (int k = 16; k < 64; k++)
        spectrumBands[1] += bins[k];
}

signed char zintMusicCallback(void* stream, void* data, int length, void* userData)
{
    // Sync points would carry data; only the end of the stream comes without.
    if (!data)
        quitFlag++;
    return 1;
}
