// Test support: files for the sound tests, written into a per-process temporary folder.
#include "sound_files.h"

#include "sound/vorbis_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

static std::string tempDir;
static pid_t tempDirOwner;

// Death tests exit in forked children; only the process that made the folder removes it.
static void removeTempDir()
{
    if (getpid() == tempDirOwner)
        std::filesystem::remove_all(tempDir);
}

const std::string& soundTempDir()
{
    if (tempDir.empty()) {
        std::string pattern = testing::TempDir() + "grobulant-sound-XXXXXX";
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        tempDir = pattern;
        tempDirOwner = getpid();
        std::atexit(removeTempDir);
    }
    return tempDir;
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
