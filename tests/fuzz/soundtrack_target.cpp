// Fuzz target: the soundtrack as the production opens it (read whole from a file, opened on
// the player's offline output), then its first seconds decoded the way frames of the
// production ask for them. A bad file must end in zintFatal with one of the player's error
// texts; a good one must give a clock and spectrum bands that are finite and in range.
#include "tests/fuzz/harness.h"

#include "sound/music.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// How far into the soundtrack the target listens, and in which steps (milliseconds).
static const int listenMs = 2000, stepMs = 40;

static bool startGuarded(const char* path)
{
    if (setjmp(fatalEscape.back))
        return false;
    fatalEscape.armed = true;
    zintMusicStart(path, 138.0f, 0);
    fatalEscape.armed = false;
    return true;
}

// The texts the opener reports with (the file exists, so "not found" is not one of them):
// every error text of the player but its "No errors".
static const char* judgeRefusal()
{
    for (int code = 1; code < 64; code++) {
        const char* text = zintMusicErrorString(code);
        if (strcmp(text, "Unknown error") == 0)
            break;
        if (strcmp(fatalEscape.message, text) == 0)
            return nullptr;
    }
    return "refused with a message that is not one of the player's error texts";
}

// The production's frames: seek (as Page Up/Down and a paused clock do), read the clock,
// analyse what is heard there.
static const char* listen()
{
    const float patternsPerMs = 138.0f / 16.0f / 60000.0f;
    for (int ms = 0; ms <= listenMs; ms += stepMs) {
        zintMusicSeek(ms * patternsPerMs);
        const float t = zintMusicTime();
        if (!std::isfinite(t) || t < 0.0f || t > ms * patternsPerMs + 1e-3f)
            return "clock outside the stream after a seek";
        zintMusicAnalyse();
        for (float band : spectrumBands)
            if (!std::isfinite(band) || band < 0.0f)
                return "spectrum band not finite or negative";
    }
    return nullptr;
}

const char* fuzzSoundtrack(const uint8_t* data, size_t size, bool* loaded)
{
    if (loaded)
        *loaded = false;
    armFatalEscape();
    const std::string path = fuzzFile("soundtrack.ogg", data, size);
    zintMusicSetOffline(1);
    const bool started = startGuarded(path.c_str());
    const char* problem = started ? listen() : judgeRefusal();
    if (loaded)
        *loaded = started && !problem;
    // Also after a refusal: the opener's fatal path leaves the file's bytes to the process's
    // exit, and the stop frees them.
    zintMusicStop();
    return problem;
}

#ifdef GROBULANT_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzVerdict("fuzz-soundtrack", fuzzSoundtrack(data, size, nullptr));
}
#endif
