// Performs the score, mixes it and encodes the result. Same source, same bytes.
#include "soundtrack.h"

#include "mixer.h"
#include "render.h"
#include "sound/vorbis_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Vorbis quality 0.5: about 160 kbit/s, clean cymbals without a large file.
static const float encodeQuality = 0.5f;

bool writeSoundtrack(const char* dir)
{
    // Checked first: synthesis takes seconds and its result would have nowhere to go.
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
        std::fprintf(stderr, "%s: not a directory; cannot write soundtrack.ogg there\n", dir);
        return false;
    }
    Performance performance;
    if (!performScore(&performance))
        return false;
    std::vector<float> master;
    deskMaster(&performance.desk, &master);
    std::string path = std::string(dir) + "/soundtrack.ogg";
    return zintVorbisWrite(path.c_str(), master.data(), performance.frames, 2, sampleRate, encodeQuality) == 1;
}
