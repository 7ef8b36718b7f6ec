// The window procedure: the playback keys against a real soundtrack on the offline output
// (whose position moves only when set, so every expected time is exact), and the quit that
// WM_DESTROY posts unless the window is being replaced.
#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/window.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/music.h"
#include "sound/vorbis_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Demo time after a seek to pattern t: the stream position is whole milliseconds, truncated.
static float afterSeek(double t)
{
    double ms = std::trunc(t * 16.0 / 138.0 * 60000.0);
    return float(ms / 60000.0 * 138.0 / 16.0);
}

static void key(unsigned virtualKey)
{
    zintWindowProc(nullptr, WM_KEYDOWN, virtualKey, 0);
}

class WindowProc : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Ten patterns and a bit of a quiet tone: room for every seek below.
        char dir[] = "/tmp/grobulant-keys-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        path = std::string(dir) + "/soundtrack.ogg";
        const int rate = 44100;
        std::vector<float> samples(size_t(rate) * 72);
        for (size_t i = 0; i < samples.size(); i++)
            samples[i] = 0.1f * std::sin(float(i) * 2.0f * 3.14159265f * 220.0f / rate);
        ASSERT_EQ(zintVorbisWrite(path.c_str(), samples.data(), long(samples.size()), 1, rate,
                                  0.0f),
                  1);
        zintMusicSetOffline(1);
        zintMusicStart(path.c_str(), 138.0f, 0);
    }
    static void TearDownTestSuite()
    {
        zintMusicStop();
        std::remove(path.c_str());
        std::remove(path.substr(0, path.rfind('/')).c_str());
    }
    void SetUp() override { pauseTime = 0.0f; }
    static std::string path;
};
std::string WindowProc::path;

struct SeekCase {
    const char* what;
    float before;
    unsigned key;
    float after; // pattern the key should seek to
};

TEST_F(WindowProc, KeysSeekToPatternStarts)
{
    const SeekCase cases[] = {
        {"Page Down at 7.9 goes to the next pattern", 7.9f, VK_NEXT, 8.0f},
        {"Page Down at 3.2", 3.2f, VK_NEXT, 4.0f},
        {"Page Down at 0.3", 0.3f, VK_NEXT, 1.0f},
        {"Page Up at 2.3 goes to the start of the previous pattern", 2.3f, VK_PRIOR, 1.0f},
        {"Page Up at 5.5", 5.5f, VK_PRIOR, 4.0f},
        {"Page Up in the first pattern goes no further than the start", 0.3f, VK_PRIOR, 0.0f},
        {"Home goes to the start", 5.5f, VK_HOME, 0.0f},
        {"Home at 3.2", 3.2f, VK_HOME, 0.0f},
        {"Escape leaves the clock alone", 5.5f, VK_ESCAPE, 5.5f},
        {"any other key does nothing", 5.5f, 'A', 5.5f},
    };
    for (const SeekCase& c : cases) {
        zintMusicSeek(c.before);
        int quitBefore = quitFlag;
        key(c.key);
        EXPECT_NEAR(zintMusicTime(), afterSeek(c.after), 1e-5) << c.what;
        EXPECT_EQ(pauseTime, 0.0f) << c.what;
        EXPECT_EQ(quitFlag, quitBefore + (c.key == VK_ESCAPE)) << c.what;
    }
    quitFlag = 0;
}

// A browser hands over the keys of a slow frame together; the clock has not moved between
// them, and each seek lands a fraction of a millisecond before the pattern it asked for.
TEST_F(WindowProc, KeysPressedAtOnceEachMoveAPattern)
{
    zintMusicSeek(3.2f); // 4 and 5 patterns are 27826.09 and 34782.61 ms: truncated, below
    for (int i = 0; i < 3; i++)
        key(VK_NEXT);
    EXPECT_NEAR(zintMusicTime(), afterSeek(6.0), 1e-5);
    zintMusicSeek(5.5f);
    key(VK_PRIOR);
    key(VK_PRIOR);
    EXPECT_NEAR(zintMusicTime(), afterSeek(3.0), 1e-5);
}

TEST_F(WindowProc, PauseFreezesTheClockAndResumesWhereItStopped)
{
    zintMusicSeek(3.5f);
    float frozen = zintMusicTime();
    key(VK_PAUSE);
    EXPECT_EQ(pauseTime, frozen);
    // The stream moves on, but a paused frame waits a tenth of a second and puts it back.
    zintMusicSeek(6.0f);
    long before = platformClock();
    zintMusicTime();
    EXPECT_GE(platformClock() - before, 100);
    key(VK_PAUSE);
    EXPECT_EQ(pauseTime, 0.0f);
    EXPECT_NEAR(zintMusicTime(), frozen, 1e-4);
}

TEST_F(WindowProc, PauseAtTheVeryStartFreezesNothing)
{
    key(VK_HOME);
    ASSERT_EQ(zintMusicTime(), 0.0f);
    key(VK_PAUSE);
    EXPECT_EQ(pauseTime, 0.0f);
    zintMusicSeek(2.0f);
    EXPECT_NEAR(zintMusicTime(), afterSeek(2.0), 1e-5);
}

static int takeQuit()
{
    PlatformMessage message;
    int quits = 0;
    while (platformPollMessage(&message))
        quits += message.message == WM_QUIT;
    return quits;
}

TEST(WindowProcDestroy, DestroyEndsTheRunUnlessTheWindowIsBeingReplaced)
{
    takeQuit();
    destroyingWindow = 1;
    zintWindowProc(nullptr, WM_DESTROY, 0, 0);
    destroyingWindow = 0;
    EXPECT_EQ(takeQuit(), 0);
    zintWindowProc(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(takeQuit(), 1);
}
