// The soundtrack file read once more, whole, for its own decoder: the playing stream stays
// where the frames put it.
#include "soundtrack.h"

#include "app/fatal.h"
#include "sound/player.h"
#include "sound/player_export.h"

#include <cstdio>

static const char* const soundtrackPath = "data/soundtrack.ogg";
static std::vector<unsigned char> soundtrackBytes;

[[noreturn]] static void soundtrackFatal(const char* problem)
{
    char message[300];
    snprintf(message, sizeof message, "%s %s", soundtrackPath, problem);
    zintFatal(message);
}

static const std::vector<unsigned char>& soundtrackData()
{
    if (!soundtrackBytes.empty())
        return soundtrackBytes;
    FILE* file = fopen(soundtrackPath, "rb");
    if (!file)
        soundtrackFatal("not found");
    unsigned char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        soundtrackBytes.insert(soundtrackBytes.end(), block, block + n);
    int failed = ferror(file);
    fclose(file);
    if (failed || soundtrackBytes.empty())
        soundtrackFatal("could not be read");
    return soundtrackBytes;
}

double renderSoundtrackSeconds()
{
    static double seconds = -1.0;
    if (seconds >= 0.0)
        return seconds;
    const std::vector<unsigned char>& data = soundtrackData();
    // Before start-up the player is not running, and the decoder needs its mixing rate: it
    // runs offline for this one question and is closed again for start-up to open it anew.
    int ownPlayer = zintPlayerSetOutput(PLAYER_OUTPUT_OFFLINE) && zintPlayerInit(RENDER_AUDIO_RATE);
    int64_t frames = zintPlayerExportLength(data.data(), int64_t(data.size()));
    if (ownPlayer)
        zintPlayerClose();
    if (frames < 0)
        soundtrackFatal("is not an Ogg Vorbis stream the player plays");
    seconds = double(frames) / RENDER_AUDIO_RATE;
    return seconds;
}

void renderSoundtrackSamples(int64_t first, int64_t frames, std::vector<float>* stereo)
{
    const std::vector<unsigned char>& data = soundtrackData();
    stereo->resize(size_t(frames) * 2);
    if (zintPlayerExport(data.data(), int64_t(data.size()), first, stereo->data(), frames) < 0)
        soundtrackFatal("could not be decoded");
}
