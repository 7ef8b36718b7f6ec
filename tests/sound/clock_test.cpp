// The demo clock on the offline output, where the position moves only when it is set: the
// conversions between milliseconds and patterns and the clamp of a negative seek. The keys
// that move the clock are tested through the window procedure (tests/app/window_proc_test).
#include "sound/music.h"

#include "sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

// Demo time of a stream position, as the clock computes it.
static float patternsAt(double ms)
{
    return (float)(ms / 60000.0 * 138.0 / 16.0);
}

class OfflineClock : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A minute of silence: room for the seeks below (pattern 8 starts at 55.65 s).
        path = new std::string(writeSine("minute.ogg", 60.0, 0.0, 0.0, 44100, 1));
    }
    static void TearDownTestSuite() { delete path; }
    void SetUp() override
    {
        pauseTime = 0.0f;
        zintMusicSetOffline(1);
        zintMusicStart(path->c_str(), 138.0f, 0);
    }
    void TearDown() override
    {
        zintMusicStop();
        zintMusicSetOffline(0);
        pauseTime = 0.0f;
    }
    static std::string* path;
};
std::string* OfflineClock::path;

TEST_F(OfflineClock, StartsAtZero)
{
    EXPECT_EQ(zintMusicTime(), 0.0f);
}

TEST_F(OfflineClock, SeekTruncatesToMillisecondsAndTimeConvertsBack)
{
    struct Case {
        float seekTo;
        int expectedMs;
    } cases[] = {
        {0.0f, 0},          // the start
        {1.0f, 6956},       // 6956.52 ms, truncated
        {1.0001f, 6957},    // just past the first pattern
        {8.0f, 55652},      // 55652.17 ms
        {-0.7f, 0},         // before the start: clamped
        {-1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seekTo);
        zintMusicSeek(c.seekTo);
        EXPECT_EQ(zintMusicTime(), patternsAt(c.expectedMs));
    }
}

TEST_F(OfflineClock, MillisecondsToPatterns)
{
    zintMusicSeek(1.0001f);
    EXPECT_NEAR(zintMusicTime(), 1.0001, 0.00005); // 6957 ms is 1.0000625 patterns
    zintMusicSeek(0.0f);
    EXPECT_EQ(zintMusicTime(), 0.0f);
}

TEST_F(OfflineClock, PositionMovesOnlyWhenSet)
{
    zintMusicSeek(2.5f);
    float before = zintMusicTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(zintMusicTime(), before);
}

TEST_F(OfflineClock, PauseAtZeroFreezesNothing)
{
    pauseTime = zintMusicTime(); // the Pause key at the very start
    ASSERT_EQ(pauseTime, 0.0f);
    zintMusicSeek(2.0f);
    EXPECT_NEAR(zintMusicTime(), 2.0f, patternsAt(1.0));
}
