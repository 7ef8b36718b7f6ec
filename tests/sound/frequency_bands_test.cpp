// The spectrum bands: their calibration on full-scale bass, silence, and the order of the
// bins from low to high.
#include "sound/music.h"
#include "sound/player.h"

#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

// Demo time of a stream position in seconds.
static float patternsAtSeconds(double s)
{
    return (float)(s / 60.0 * 138.0 / 16.0);
}

class Spectrum : public testing::Test {
protected:
    void TearDown() override
    {
        zintMusicStop();
        zintMusicSetOffline(0);
    }
    void startOffline(const std::string& path)
    {
        zintMusicSetOffline(1);
        zintMusicStart(path.c_str(), 138.0f, 0);
    }
};

TEST_F(Spectrum, FullScaleBassDrivesTheLowBandToTwoOrThree)
{
    startOffline(writeSine("bass.ogg", 2.0, 60.0, 1.0));
    // Different phases of the sine against the analysis window.
    for (double at : {0.5, 0.7371, 1.0, 1.3113, 1.7777}) {
        SCOPED_TRACE(at);
        zintMusicSeek(patternsAtSeconds(at));
        zintMusicAnalyse();
        EXPECT_GE(spectrumBands[0], 2.0f);
        EXPECT_LE(spectrumBands[0], 3.0f);
        // What the growth cloud makes of it: saturated.
        EXPECT_GE(std::pow(spectrumBands[0] * 0.5f, 3.0f), 1.0f);
        EXPECT_LT(spectrumBands[1], 0.1f);
    }
}

TEST_F(Spectrum, LowBandFollowsLoudnessAndSilenceIsZero)
{
    struct Case {
        const char* name;
        double amplitude;
        float low, high; // range of spectrumBands[0]
    } cases[] = {
        {"half.ogg", 0.5, 1.0f, 1.5f},
        {"quarter.ogg", 0.25, 0.5f, 0.75f},
        {"silence.ogg", 0.0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOffline(writeSine(c.name, 2.0, 60.0, c.amplitude));
        // Analysed at the start, where nothing has been heard yet.
        EXPECT_EQ(spectrumBands[0], 0.0f);
        EXPECT_EQ(spectrumBands[1], 0.0f);
        zintMusicSeek(patternsAtSeconds(1.0));
        zintMusicAnalyse();
        EXPECT_GE(spectrumBands[0], c.low);
        EXPECT_LE(spectrumBands[0], c.high);
        EXPECT_LE(spectrumBands[1], c.high * 0.05f);
        zintMusicStop();
    }
}

TEST_F(Spectrum, BinsRunFromLowToHigh)
{
    startOffline(writeSine("treble.ogg", 2.0, 2000.0, 0.5));
    zintMusicSeek(patternsAtSeconds(1.0));
    const float* bins = zintPlayerGetSpectrum();
    int peak = (int)(std::max_element(bins, bins + PLAYER_SPECTRUM_BINS) - bins);
    EXPECT_EQ(peak, 46); // 2000 Hz / (44100 Hz / 1024)
    zintMusicAnalyse();
    EXPECT_GT(spectrumBands[1], 1.0f); // bin 46 lies in the second band
    EXPECT_LT(spectrumBands[0], 0.05f);
}

TEST_F(Spectrum, DeviceOutputAnalysesWhatIsHeard)
{
    useDummyAudio();
    zintMusicStart(writeSine("live-bass.ogg", 2.0, 60.0, 1.0).c_str(), 138.0f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    zintMusicAnalyse();
    EXPECT_GE(spectrumBands[0], 2.0f);
    EXPECT_LE(spectrumBands[0], 3.0f);
}

// A half-scale tone centred on bin k reads 0.625 there and 0.3125 in bins k-1 and k+1 (Hann
// window), so moving a band's edge by one bin moves its sum by 0.3125.
TEST_F(Spectrum, BandsAreBinsZeroToFifteenAndSixteenToSixtyThree)
{
    struct Case {
        int bin;
        float low, high; // expected spectrumBands[0], [1]
    } cases[] = {
        {15, 0.9375f, 0.3125f},
        {16, 0.3125f, 0.9375f},
        {63, 0.0f, 0.9375f},
        {64, 0.0f, 0.3125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bin " << c.bin);
        std::string name = "bin" + std::to_string(c.bin) + ".ogg";
        startOffline(writeSine(name.c_str(), 1.0, c.bin * 44100.0 / 1024, 0.5));
        zintMusicSeek(patternsAtSeconds(0.5));
        zintMusicAnalyse();
        EXPECT_NEAR(spectrumBands[0], c.low, 0.08f);
        EXPECT_NEAR(spectrumBands[1], c.high, 0.08f);
        zintMusicStop();
    }
}
