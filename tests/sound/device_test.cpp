// The demo clock on the real-time output (SDL's dummy driver consumes samples at the device
// rate and plays nothing): pause, the end of the stream, looping.
#include "sound/music.h"

#include "app/fatal.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

static void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class DeviceClock : public testing::Test {
protected:
    void SetUp() override
    {
        useDummyAudio();
        quitFlag = 0;
        pauseTime = 0.0f;
    }
    void TearDown() override
    {
        zintMusicStop();
        pauseTime = 0.0f;
        quitFlag = 0;
    }
};

TEST_F(DeviceClock, PauseFreezesTheExactValueAndResumesThere)
{
    std::string path = writeSine("pause.ogg", 5.0, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 0);
    sleepMs(150);
    float frozen = zintMusicTime();
    ASSERT_GT(frozen, 0.0f);
    pauseTime = frozen; // the Pause key
    // Each paused call waits a tenth of a second while the device keeps running.
    EXPECT_EQ(zintMusicTime(), frozen);
    EXPECT_EQ(zintMusicTime(), frozen);
    pauseTime = 0.0f; // Pause again
    float resumed = zintMusicTime();
    EXPECT_NEAR(resumed, frozen, 0.003f); // within 20 ms of audio
    sleepMs(200);
    EXPECT_GT(zintMusicTime(), resumed);
}

TEST_F(DeviceClock, WithoutLoopTheEndOfTheStreamEndsTheRun)
{
    std::string path = writeSine("short.ogg", 0.4, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 0);
    Clock::time_point start = Clock::now();
    while (quitFlag == 0 && Clock::now() - start < std::chrono::seconds(5))
        sleepMs(5);
    EXPECT_EQ(quitFlag, 1);
    // Not before the last sample was heard.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(350));
    EXPECT_NEAR(zintMusicTime(), 0.4 / (16 * 60 / 138.0), 0.0005);
}

TEST_F(DeviceClock, WithLoopTheRunNeverEndsAndTimeReturnsToZero)
{
    std::string path = writeSine("loop.ogg", 0.4, 220.0, 0.5);
    const float length = 0.4f / (16 * 60 / 138.0f);
    zintMusicStart(path.c_str(), 138.0f, 1);
    std::vector<float> times;
    Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(1500)) {
        times.push_back(zintMusicTime());
        sleepMs(3);
    }
    int wraps = 0;
    for (size_t i = 1; i < times.size(); i++) {
        if (times[i] >= times[i - 1])
            continue;
        // The only way back is a wrap from the end to the start: a drop of most of the length.
        wraps++;
        EXPECT_GT(times[i - 1] - times[i], length * 0.5f) << "sample " << i;
    }
    EXPECT_GE(wraps, 2);
    EXPECT_EQ(quitFlag, 0);
}

TEST_F(DeviceClock, SeekMovesTheHeardPosition)
{
    std::string path = writeSine("seek.ogg", 20.0, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 0);
    sleepMs(50);
    zintMusicSeek(2.0f);
    float t = zintMusicTime();
    EXPECT_GT(t, 2.0f - 0.0002f);
    EXPECT_LT(t, 2.0f + 0.01f);
    sleepMs(100);
    EXPECT_GT(zintMusicTime(), t);
    zintMusicSeek(-1.0f); // Page Up in the first pattern
    EXPECT_LT(zintMusicTime(), 0.01f);
}
