// The demo clock on the real-time output (SDL's dummy driver consumes samples at the device
// rate and plays nothing): pause, the end of the stream, looping.
#include "sound/music.h"
#include "sound/player.h"

#include "app/fatal.h"
#include "sound_files.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>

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
    zintMusicTime();
    zintMusicTime();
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

TEST_F(DeviceClock, AnEmptyLoopingStreamNeverEndsTheRun)
{
    std::string path = writeSine("empty.ogg", 0.0, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 1);
    sleepMs(300);
    EXPECT_EQ(quitFlag, 0);
    EXPECT_EQ(zintMusicTime(), 0.0f);
}

TEST_F(DeviceClock, PausedNearTheEndEndsTheRunOnce)
{
    std::string path = writeSine("near-end.ogg", 1.0, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 0);
    // 30 ms before the end: each paused frame re-seeks there and the device plays past it.
    pauseTime = (float)(0.97 / (16 * 60 / 138.0));
    for (int frame = 0; frame < 6; frame++)
        zintMusicTime();
    EXPECT_EQ(quitFlag, 1);
}

TEST_F(DeviceClock, PausedFramesWaitATenthOfASecondAndPutTheStreamBack)
{
    std::string path = writeSine("pause-wait.ogg", 5.0, 220.0, 0.5);
    zintMusicStart(path.c_str(), 138.0f, 0);
    sleepMs(100);
    float frozen = zintMusicTime();
    pauseTime = frozen;
    for (int frame = 0; frame < 3; frame++) {
        Clock::time_point before = Clock::now();
        zintMusicTime();
        auto waited = Clock::now() - before;
        EXPECT_GE(waited, std::chrono::milliseconds(100));
        EXPECT_LT(waited, std::chrono::milliseconds(180));
    }
    // Three tenths of a second went by, but the stream was put back every time.
    pauseTime = 0.0f;
    EXPECT_NEAR(zintMusicTime(), frozen, 0.003f);
}

TEST_F(DeviceClock, ASeekOverDamagedPagesReportsWhereTheAudioIs)
{
    std::string valid = readRaw(writeSine("long.ogg", 20.0, 220.0, 0.5));
    std::string damaged = valid;
    std::fill(damaged.begin() + damaged.size() / 2, damaged.begin() + damaged.size() * 8 / 10,
              '\0');
    std::string path = writeRaw("damaged-middle.ogg", damaged);
    // Where libvorbisfile lands when asked for 11.3 s, past the start of the damage.
    const double wantedSeconds = 11.3;
    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
    ASSERT_EQ(ov_pcm_seek(&file, (ogg_int64_t)(wantedSeconds * 44100)), 0);
    double landedSeconds = ov_pcm_tell(&file) / 44100.0;
    ov_clear(&file);
    ASSERT_GT(landedSeconds, wantedSeconds + 1.0) << "the damage no longer moves the seek";

    zintMusicStart(path.c_str(), 138.0f, 0);
    zintMusicSeek((float)(wantedSeconds / (16 * 60 / 138.0)));
    EXPECT_NEAR(zintMusicTime() * (16 * 60 / 138.0), landedSeconds, 0.03);
}

TEST(DeviceLatency, EstimatePerBackendAndTheViewersOffset)
{
    struct Case {
        const char* driver;
        const char* offsetMs;
        int frames;  // at 1024-frame buffers, 44100 Hz
        bool warns;  // a value the viewer must be told was not taken as given
    } cases[] = {
        {"dummy", nullptr, 1024, false},       {"disk", "", 1024, false},
        {"alsa", nullptr, 3072, false},        {"pulseaudio", nullptr, 2048, false},
        {"pipewire", nullptr, 2048, false},    {"sndio", nullptr, 2048, false},
        {nullptr, nullptr, 2048, false},       {"alsa", "100", 3072 + 4410, false},
        {"pipewire", "-20", 2048 - 882, false}, {"pulseaudio", "2.5", 2048 + 110, false},
        {"dummy", "-1000", 1024 - 44100, false}, {"dummy", "1000", 1024 + 44100, false},
        {"dummy", "late", 1024, true},         {"dummy", "10ms", 1024, true},
        {"dummy", "nan", 1024, true},          {"dummy", "5000", 1024 + 44100, true},
        {"dummy", "-5000", 1024 - 44100, true}, {"dummy", "-1000.5", 1024 - 44100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "null") + " " +
                     (c.offsetMs ? c.offsetMs : "null"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(zintPlayerLatencyEstimate(c.driver, 1024, 44100, c.offsetMs), c.frames);
        std::string said = testing::internal::GetCapturedStderr();
        if (c.warns) {
            EXPECT_NE(said.find("GROBULANT_AUDIO_OFFSET_MS"), std::string::npos) << said;
            EXPECT_NE(said.find(c.offsetMs), std::string::npos) << said;
        } else
            EXPECT_EQ(said, "");
    }
}

static const double msPerPattern = 16 * 60000.0 / 138.0;

// The clock against the device's own record of its callbacks: the frames handed up to the
// last callback less the latency, plus the time since that callback. The median over many
// reads, so that a loaded machine's late wake-ups do not decide it, while a clock a buffer
// (23 ms) off fails. Reads before anything is heard are left out.
static double clockLessCallbacksMs(double seconds)
{
    std::vector<double> differences;
    double end = zintPlayerSeconds() + seconds;
    while (zintPlayerSeconds() < end) {
        PlayerDeviceReport before, after;
        zintPlayerDeviceReport(&before);
        double t0 = zintPlayerSeconds();
        double ms = zintMusicTime() * msPerPattern;
        double t1 = zintPlayerSeconds();
        zintPlayerDeviceReport(&after);
        double heardMs = (before.handedFrames - before.latencyFrames) * 1000.0 / before.rate +
                         (0.5 * (t0 + t1) - before.callbackSeconds) * 1000.0;
        if (before.handedFrames > 0 && after.callbackSeconds == before.callbackSeconds &&
            heardMs > 0.0)
            differences.push_back(ms - heardMs);
        sleepMs(3);
    }
    if (differences.empty())
        return 1e9;
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2,
                     differences.end());
    return differences[differences.size() / 2];
}

// Both ways: a late device holds the clock back, a fast one lets it run ahead of what was
// handed. The dummy driver plays a buffer as it is handed, so its latency is that one buffer
// and the viewer's correction.
TEST_F(DeviceClock, TheViewersOffsetHoldsTheClockBack)
{
    // Early on, the clock is at most the time since the start plus what it may run ahead
    // (nothing for a clock held back 300 ms, 150 ms in), and at least what must have been
    // heard by then (more than 300 ms for one run 300 ms ahead).
    struct Case {
        const char* offsetMs;
        int latencyFrames;
        double aheadMs, earlyLeastMs;
    } cases[] = {
        {"300", 1024 + 13230, -300.0, 0.0},
        {"-300", 1024 - 13230, 300.0, 300.0},
        {"0", 1024, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetMs);
        setenv("GROBULANT_AUDIO_OFFSET_MS", c.offsetMs, 1);
        std::string path = writeSine("offset.ogg", 5.0, 220.0, 0.5);
        double start = zintPlayerSeconds();
        zintMusicStart(path.c_str(), 138.0f, 0);
        unsetenv("GROBULANT_AUDIO_OFFSET_MS");
        sleepMs(150);
        double early = zintMusicTime() * msPerPattern;
        double elapsedMs = (zintPlayerSeconds() - start) * 1000.0;
        EXPECT_GE(early, c.earlyLeastMs);
        EXPECT_LE(early, std::max(0.0, elapsedMs + c.aheadMs));
        PlayerDeviceReport report;
        zintPlayerDeviceReport(&report);
        EXPECT_EQ(report.latencyFrames, c.latencyFrames);
        EXPECT_NEAR(clockLessCallbacksMs(0.6), 0.0, 8.0);
        zintMusicStop();
    }
}
