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

// A sine link written with the given stream serial.
static std::string writeLink(const std::string& path, const SineLink& link, int serial)
{
    long frames = std::lround(link.seconds * link.rate);
    std::vector<float> samples(frames * link.channels);
    for (long i = 0; i < frames; i++)
        for (int c = 0; c < link.channels; c++)
            samples[i * link.channels + c] =
                (float)(link.amplitude * std::sin(2 * M_PI * link.hz * i / link.rate));
    EXPECT_EQ(zintVorbisWriteSerial(path.c_str(), samples.data(), frames, link.channels,
                                    link.rate, 0.4f, serial),
              1);
    return path;
}

std::string writeSine(const char* name, double seconds, double hz, double amplitude, int rate,
                      int channels)
{
    return writeLink(soundTempDir() + "/" + name, {seconds, hz, amplitude, rate, channels}, 1);
}

std::string writeChain(const char* name, const std::vector<SineLink>& links)
{
    std::string chain;
    std::string part = soundTempDir() + "/link.ogg";
    for (size_t i = 0; i < links.size(); i++)
        chain += readRaw(writeLink(part, links[i], int(i) + 1));
    return writeRaw(name, chain);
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
