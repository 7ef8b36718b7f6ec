// The demo clock corrected by what a sound server says it still holds (zintPlayerServerAnswer),
// on SDL's dummy driver, which has no server: the answers are made up here, as a PulseAudio
// server would give them when a callback starts. The correction must bring the clock to what
// the answers say, keep the viewer's own offset on top, and move the clock smoothly: never
// back, and in by a fiftieth of real time, never at once.
#include "sound/music.h"
#include "sound/player.h"

#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

static const double msPerPattern = 16 * 60000.0 / 138.0;
static const double framesPerMs = 44.1;
// How far a made-up answer can be from what the clock makes of it (see `answer`).
static const double lateness = 10.0 * framesPerMs;

class ServerClock : public testing::Test {
protected:
    void SetUp() override
    {
        useDummyAudio();
        pauseTime = 0.0f;
    }
    void TearDown() override
    {
        zintMusicStop();
        unsetenv("GROBULANT_AUDIO_OFFSET_MS");
    }
    // Starts five seconds of sine and waits until the device has run a few callbacks.
    void start()
    {
        std::string path = writeSine("server.ogg", 5.0, 220.0, 0.5);
        zintMusicStart(path.c_str(), 138.0f, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
};

// Answers, as a server asked at the start of the device's last callback: it holds `queued`
// frames. The dummy driver's estimate is that nothing is held then, so `queued` is how far
// the listener is behind the estimate, give or take how late that callback came against the
// loop filter's line (milliseconds on a loaded machine: the checks below allow 10 ms).
// Returns how many were taken.
static int answer(double queued)
{
    PlayerDeviceReport report;
    zintPlayerDeviceReport(&report);
    return zintPlayerServerAnswer(report.callbackSeconds, report.callbackSeconds, queued);
}

// Reads the clock every millisecond or so for `seconds`, answering `queued` until `answers`
// were taken; the reads as (wall ms, clock ms, the correction then in frames, wall ms just
// after it was read), and in `correcting` the wall ms just before the answer that started
// the correction (the third taken).
struct Read {
    double wallMs, clockMs, correction, afterMs;
};
static std::vector<Read> readWhileAnswering(double seconds, double queued, int answers,
                                            double* correcting = nullptr)
{
    std::vector<Read> reads;
    double start = zintPlayerSeconds();
    int taken = 0;
    while (zintPlayerSeconds() - start < seconds) {
        if (taken < answers) {
            double before = zintPlayerSeconds() * 1000.0;
            taken += answer(queued);
            if (taken == 3 && correcting && *correcting == 0.0)
                *correcting = before;
        }
        PlayerDeviceReport report;
        double wallMs = zintPlayerSeconds() * 1000.0;
        double clockMs = zintMusicTime() * msPerPattern;
        zintPlayerDeviceReport(&report);
        reads.push_back({wallMs, clockMs, report.correctionFrames, zintPlayerSeconds() * 1000.0});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(taken, answers);
    return reads;
}

TEST_F(ServerClock, TheAnswersHoldTheClockBackSmoothly)
{
    start();
    // The listener 60 ms behind the estimate: applied at once, the clock would stand still
    // for 60 ms.
    const double behindMs = 60.0;
    double correcting = 0.0;
    std::vector<Read> reads = readWhileAnswering(4.0, behindMs * framesPerMs, 9, &correcting);
    PlayerDeviceReport report;
    zintPlayerDeviceReport(&report);
    EXPECT_NEAR(report.correctionFrames, behindMs * framesPerMs, lateness);
    EXPECT_NEAR(report.latencyFrames, 1024 + behindMs * framesPerMs, lateness);

    // Never back; and the correction comes in at a fiftieth of real time at most from the
    // answer that starts it (applied at once, the clock would stand still for 60 ms).
    ASSERT_GT(correcting, 0.0);
    size_t back = 0, early = 0;
    for (size_t i = 0; i < reads.size(); i++) {
        back += i > 0 && reads[i].clockMs < reads[i - 1].clockMs;
        early += reads[i].correction >
                 0.02 * framesPerMs * std::max(0.0, reads[i].afterMs - correcting) + 1.0;
    }
    EXPECT_EQ(back, 0u);
    EXPECT_EQ(early, 0u) << "the correction came in faster than a fiftieth of real time";
    // Held back by the correction in the end, against the device's own record of its
    // callbacks with the dummy driver's estimate: the median over a few reads, so that a late
    // callback does not decide it.
    std::vector<double> behind;
    for (int i = 0; i < 50; i++) {
        PlayerDeviceReport before, after;
        zintPlayerDeviceReport(&before);
        double t = zintPlayerSeconds();
        double ms = zintMusicTime() * msPerPattern;
        zintPlayerDeviceReport(&after);
        if (after.callbackSeconds == before.callbackSeconds)
            behind.push_back((before.handedFrames - 1024) / framesPerMs +
                             (t - before.callbackSeconds) * 1000.0 - ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_FALSE(behind.empty());
    std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
    EXPECT_NEAR(behind[behind.size() / 2], behindMs, 15.0);
}

TEST_F(ServerClock, TheViewersOffsetStaysOnTop)
{
    setenv("GROBULANT_AUDIO_OFFSET_MS", "300", 1);
    start();
    // The server holds nothing when a callback starts, as the estimate says: no correction,
    // and the viewer's 300 ms stand.
    readWhileAnswering(0.3, 0.0, 9);
    PlayerDeviceReport report;
    zintPlayerDeviceReport(&report);
    EXPECT_NEAR(report.correctionFrames, 0.0, lateness);
    EXPECT_NEAR(report.latencyFrames, 1024 + 13230, lateness);
}

TEST_F(ServerClock, AnswersTheClockCannotPlaceAreRefused)
{
    start();
    PlayerDeviceReport report;
    zintPlayerDeviceReport(&report);
    double cb = report.callbackSeconds;
    struct Case {
        const char* what;
        double asked, answered;
    } cases[] = {
        {"asked before the last callback started", cb - 0.001, cb - 0.0005},
        {"asked after that callback returned", cb + 0.02, cb + 0.0201},
        {"a round trip over 3 ms", cb, cb + 0.004},
        {"answered before it was asked", cb, cb - 0.0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zintPlayerServerAnswer(c.asked, c.answered, 441.0), 0);
    }
    // More than a second out is not about this stream.
    int taken = 0;
    for (int attempt = 0; attempt < 100 && !taken; attempt++)
        taken = answer(44100.0 * 2) + answer(-44100.0 * 2);
    EXPECT_EQ(taken, 0);
    zintPlayerDeviceReport(&report);
    EXPECT_EQ(report.correctionFrames, 0.0);
    zintMusicStop();
    EXPECT_EQ(zintPlayerServerAnswer(cb, cb, 441.0), 0) << "no device running";
}
