// Chained streams and streams at other rates: every link plays with its own channel layout,
// resampled to the mixing rate, on both outputs; the length is the links' lengths added up.
// With the Linux build's decoding (libvorbisfile, SDL's resampler) and the Windows build's
// (stb_vorbis, our resampler).
#include "sound/music.h"
#include "sound/player.h"
#include "sound/player_resample.h"
#include "sound/player_vorbis.h"

#include "app/fatal.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

static float patternsAtSeconds(double s)
{
    return (float)(s / 60.0 * 138.0 / 16.0);
}

struct ChainCase {
    const char* name;
    std::vector<SineLink> links;
};

// Tones of 1000 Hz and 3000 Hz at half scale, so each link shows where its tone lands.
static const ChainCase chains[] = {
    {"stereo-then-mono.ogg", {{0.6, 1000, 0.5, 44100, 2}, {0.6, 3000, 0.5, 44100, 1}}},
    {"stereo-then-mono-48k.ogg", {{0.6, 1000, 0.5, 44100, 2}, {0.6, 3000, 0.5, 48000, 1}}},
    {"mono-48k-then-stereo-22k.ogg", {{0.6, 3000, 0.5, 48000, 1}, {0.6, 1000, 0.5, 22050, 2}}},
    {"single-48k.ogg", {{0.6, 1000, 0.5, 48000, 2}}},
};

static double chainSeconds(const ChainCase& c)
{
    double total = 0.0;
    for (const SineLink& link : c.links)
        total += link.seconds;
    return total;
}

struct Decoding {
    const char* name;
    const PlayerVorbisFunctions* vorbis;
    const PlayerResamplerFunctions* resampler;
};
static const Decoding decodings[] = {
    {"vorbisfile_sdl", &playerVorbisfile, &playerSdlResampler},
    {"stb_own", &playerStbVorbis, &playerOwnResampler},
};

class ChainedStream : public testing::TestWithParam<Decoding> {
protected:
    void SetUp() override
    {
        quitFlag = 0;
        pauseTime = 0.0f;
        playerVorbis = GetParam().vorbis;
        playerResampler = GetParam().resampler;
    }
    void TearDown() override
    {
        zintMusicStop();
        zintMusicSetOffline(0);
        quitFlag = 0;
        playerVorbis = vorbis;
        playerResampler = resampler;
    }
    const PlayerVorbisFunctions* const vorbis = playerVorbis;
    const PlayerResamplerFunctions* const resampler = playerResampler;
};
INSTANTIATE_TEST_SUITE_P(Decodings, ChainedStream, testing::ValuesIn(decodings),
                         [](const testing::TestParamInfo<Decoding>& p) { return p.param.name; });

TEST_P(ChainedStream, EachLinkSoundsAtItsOwnPitchAndLevelOffline)
{
    for (const ChainCase& c : chains) {
        SCOPED_TRACE(c.name);
        zintMusicSetOffline(1);
        zintMusicStart(writeChain(c.name, c.links).c_str(), 138.0f, 0);
        double start = 0.0;
        for (const SineLink& link : c.links) {
            SCOPED_TRACE(testing::Message() << link.rate << " Hz, " << link.channels << " ch");
            zintMusicSeek(patternsAtSeconds(start + link.seconds / 2));
            const float* bins = zintPlayerGetSpectrum();
            int peak = (int)(std::max_element(bins, bins + PLAYER_SPECTRUM_BINS) - bins);
            // Played frame for frame, a 48 kHz link would sound 8% low, a 22 kHz one an
            // octave high.
            EXPECT_NEAR(peak, link.hz * 1024 / 44100, 1.0);
            // Half scale reads 0.625 in its own bin at most; a mono link is heard on both
            // sides, so it reads the same.
            EXPECT_GT(bins[peak], 0.4f);
            EXPECT_LT(bins[peak], 0.66f);
            start += link.seconds;
        }
        // Past the end, the position stops at the whole length.
        zintMusicSeek(1000.0f);
        EXPECT_NEAR(zintMusicTime(), patternsAtSeconds(chainSeconds(c)), patternsAtSeconds(0.002));
        zintMusicStop();
    }
}

TEST_P(ChainedStream, PlaysToItsEndOnTheDevice)
{
    useDummyAudio();
    for (const ChainCase& c : chains) {
        SCOPED_TRACE(c.name);
        quitFlag = 0;
        double seconds = chainSeconds(c);
        zintMusicStart(writeChain(c.name, c.links).c_str(), 138.0f, 0);
        auto start = std::chrono::steady_clock::now();
        while (quitFlag == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(quitFlag, 1) << "no end notification after " << elapsed << " s";
        // At the mixing rate the links take their own length, not 48/44.1 of it: never less
        // wall time than that, and the clock ends exactly there. That clock, counted in frames
        // the device consumed, is the proof of the rate; the wall time has no upper bound
        // beyond the wait, since a loaded machine or an instrumented build may feed the
        // dummy device late.
        EXPECT_GT(elapsed, seconds - 0.05);
        EXPECT_NEAR(zintMusicTime(), patternsAtSeconds(seconds), patternsAtSeconds(0.002));
        zintMusicStop();
    }
}

TEST_P(ChainedStream, LoopsAcrossItsLinksOnTheDevice)
{
    useDummyAudio();
    const ChainCase& c = chains[1];
    zintMusicStart(writeChain("loop-chain.ogg", c.links).c_str(), 138.0f, 1);
    float highest = 0.0f;
    int wraps = 0;
    float previous = 0.0f;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2800)) {
        float t = zintMusicTime();
        highest = std::max(highest, t);
        wraps += t < previous;
        previous = t;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(wraps, 1);
    EXPECT_LE(highest, patternsAtSeconds(chainSeconds(c)) + patternsAtSeconds(0.002));
    EXPECT_EQ(quitFlag, 0);
}
