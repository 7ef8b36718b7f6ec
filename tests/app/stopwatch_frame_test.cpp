// Stopwatch within a frame: the frame's lines come out together at its end, or not at all when
// the frame lines are switched off, while the lines outside a frame still print at once.
#include "app/stopwatch.h"

#include <gtest/gtest.h>

static long frameNow = 0;
static long frameClock() { return frameNow; }

// Two stretches inside a frame; what stderr held before the frame ended and after.
static void runFrame(std::string* beforeEnd, std::string* afterEnd)
{
    testing::internal::CaptureStderr();
    zintStopwatchFrameStart();
    frameNow = 0;
    StopwatchNode* wtf = zintStopwatchStart("wtf");
    frameNow = 250;
    zintStopwatchStop(wtf);
    StopwatchNode* sort = zintStopwatchStart("zintRadixsort");
    frameNow = 1250;
    zintStopwatchStop(sort);
    *beforeEnd = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    zintStopwatchFrameEnd();
    *afterEnd = testing::internal::GetCapturedStderr();
}

TEST(StopwatchFrame, HeldLinesComeOutTogetherOrNotAtAll)
{
    long (*saved)() = stopwatchClock;
    stopwatchClock = frameClock;
    const struct {
        int frameLines;
        const char* written;
    } cases[] = {
        {1, "wtf in 0.2500s\nzintRadixsort in 1.0000s\n"},
        {0, ""},
    };
    for (const auto& c : cases) {
        stopwatchFrameLines = c.frameLines;
        std::string beforeEnd, afterEnd;
        runFrame(&beforeEnd, &afterEnd);
        EXPECT_EQ(beforeEnd, "") << "frame lines " << c.frameLines;
        EXPECT_EQ(afterEnd, c.written) << "frame lines " << c.frameLines;

        // Outside a frame a line prints at once, whatever the frame setting.
        frameNow = 0;
        StopwatchNode* precalc = zintStopwatchStart("precalc");
        frameNow = 1500;
        testing::internal::CaptureStderr();
        zintStopwatchStop(precalc);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "precalc in 1.5000s\n");
    }
    stopwatchFrameLines = 1;
    stopwatchClock = saved;
}
