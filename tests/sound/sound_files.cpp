// Test support: files for the sound tests, written into a per-process temporary folder.
#include "sound_files.h"

#include "sound/vorbis_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

const std::string& soundTempDir()
{
    static const std::string dir = [] {
        std::string pattern = testing::TempDir() + "grobulant-sound-XXXXXX";
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        return pattern;
    }();
    return dir;
}

std::string writeSine(const char* name, double seconds, double hz, double amplitude, int rate,
                      int channels)
{
    long frames = std::lround(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (long i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            samples[i * channels + c] = (float)(amplitude * std::sin(2 * M_PI * hz * i / rate));
    std::string path = soundTempDir() + "/" + name;
    EXPECT_EQ(zintVorbisWrite(path.c_str(), samples.data(), frames, channels, rate, 0.4f), 1);
    return path;
}

std::string writeRaw(const char* name, const std::string& bytes)
{
    std::string path = soundTempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readRaw(const std::string& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void useDummyAudio()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
