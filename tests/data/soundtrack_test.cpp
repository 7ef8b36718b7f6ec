// The soundtrack of data/ as the player will read it: it decodes through libvorbisfile as
// 44.1 kHz stereo of 40.5 to 41 patterns at 138 BPM; it never clips; its low end lands on the
// beats of the bass-driven stretch that the growth scene follows (so tempo and phase are
// right); it is silent when the picture has faded; and the generator writes the same bytes
// on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>
#include <vorbis/vorbisfile.h>

namespace {

const std::string soundtrackPath = GROBULANT_BUILD_DIR "/data/soundtrack.ogg";
const std::string generator = GROBULANT_BUILD_DIR "/grobulant-data";

const double framesPerBeat = 44100.0 * 60.0 / 138.0;
const double framesPerPattern = 16.0 * framesPerBeat;

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono; // the average of the channels, one value per frame
    float peak = 0.0f;       // largest absolute sample of any channel
};

// Decodes the whole file; fails the calling test when libvorbisfile refuses it.
Decoded decode(const std::string& path)
{
    Decoded d;
    OggVorbis_File file;
    int opened = ov_fopen(path.c_str(), &file);
    EXPECT_EQ(opened, 0) << path << " does not open as Ogg Vorbis";
    if (opened != 0)
        return d;
    vorbis_info* info = ov_info(&file, -1);
    d.rate = info->rate;
    d.channels = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n <= 0) {
            EXPECT_EQ(n, 0) << path << " has a decoding error";
            break;
        }
        for (long i = 0; i < n; i++) {
            float sum = 0.0f;
            for (int c = 0; c < d.channels; c++) {
                sum += pcm[c][i];
                d.peak = std::fmax(d.peak, std::fabs(pcm[c][i]));
            }
            d.mono.push_back(sum / d.channels);
        }
    }
    ov_clear(&file);
    return d;
}

class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(std::filesystem::exists(soundtrackPath))
            << soundtrackPath << " is missing: build the data target first";
        track = new Decoded(decode(soundtrackPath));
    }
    static void TearDownTestSuite()
    {
        delete track;
        track = nullptr;
    }
    static Decoded* track;
};

Decoded* Soundtrack::track = nullptr;

// Mean magnitude of the signal below about 300 Hz over `length` frames from `start` (two
// one-pole low-passes run over a lead-in first, so the window starts settled).
double lowLevel(const std::vector<float>& x, long start, long length)
{
    const float a = 1.0f - std::exp(-2.0f * 3.14159265f * 300.0f / 44100.0f);
    float z1 = 0.0f, z2 = 0.0f;
    double sum = 0.0;
    long lead = 2000;
    for (long i = start - lead; i < start + length; i++) {
        float v = i >= 0 && i < (long)x.size() ? x[i] : 0.0f;
        z1 += a * (v - z1);
        z2 += a * (z1 - z2);
        if (i >= start)
            sum += std::fabs(z2);
    }
    return sum / length;
}

TEST_F(Soundtrack, IsStereoAt44100Hz)
{
    EXPECT_EQ(track->rate, 44100);
    EXPECT_EQ(track->channels, 2);
}

TEST_F(Soundtrack, LastsFromFortyAndAHalfToFortyOnePatterns)
{
    double patterns = track->mono.size() / framesPerPattern;
    EXPECT_GE(patterns, 40.5);
    EXPECT_LE(patterns, 41.0);
}

TEST_F(Soundtrack, NeverReachesFullScale)
{
    // One decibel below full scale: the limiter's ceiling plus the encoder's overshoot.
    EXPECT_LT(track->peak, 0.891f);
    EXPECT_GT(track->peak, 0.25f) << "the soundtrack is nearly silent";
}

// In [10.5, 14.5) the growth scene's brightness follows the low end; each beat must bring a
// strong low thump and the space between beats must be quiet. A wrong tempo or phase puts the
// windows on the wrong side of the thumps within a few beats.
TEST_F(Soundtrack, LowEndLandsOnEveryBeatOfTheBassStretch)
{
    int beats = 0, weak = 0;
    for (double beat = 10.5 * 16; beat < 14.5 * 16; beat += 1.0) {
        long at = std::lround(beat * framesPerBeat);
        long window = (long)(0.06 * 44100);
        double on = lowLevel(track->mono, at, window);
        double between = lowLevel(track->mono, at + (long)(0.5 * framesPerBeat), window);
        beats++;
        if (on < 4.0 * between || on < 0.05)
            weak++;
    }
    EXPECT_EQ(beats, 64);
    EXPECT_EQ(weak, 0) << weak << " of " << beats << " beats lack a clear low thump";
}

TEST_F(Soundtrack, IsSilentOnceThePictureHasFaded)
{
    long from = std::lround(40.5 * framesPerPattern);
    float loudest = 0.0f;
    for (long i = from; i < (long)track->mono.size(); i++)
        loudest = std::fmax(loudest, std::fabs(track->mono[i]));
    EXPECT_LT(loudest, 0.001f);
}

TEST(SoundtrackGenerator, WritesTheSameBytesOnEveryRun)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("grobulant-soundtrack-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string command = generator + " soundtrack " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<char> again = bytes((dir / "soundtrack.ogg").string());
    std::vector<char> built = bytes(soundtrackPath);
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(again == built) << "a second run wrote different bytes";
}

TEST(SoundtrackGenerator, RefusesADirectoryItCannotWriteInto)
{
    std::string command = generator + " soundtrack /nonexistent/grobulant 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
}

} // namespace
