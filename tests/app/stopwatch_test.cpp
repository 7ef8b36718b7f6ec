// Stopwatch: the exact line a stretch prints, and nesting.
#include "app/stopwatch.h"

#include <gtest/gtest.h>

// Milliseconds, set by hand before each start and stop so that the printed durations are exact.
static long fakeNow = 0;
static long fakeClock() { return fakeNow; }

TEST(Stopwatch, PrintsLabelAndSecondsWithFourDecimals)
{
    long (*saved)() = stopwatchClock;
    stopwatchClock = fakeClock;

    // Starting above zero tells a difference from a bare clock reading: 3500 - 2000 gives 1.5000s.
    fakeNow = 2000;
    StopwatchNode* node = zintStopwatchStart("precalc");
    fakeNow = 3500;
    testing::internal::CaptureStderr();
    zintStopwatchStop(node);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "precalc in 1.5000s\n");

    // EXPECT_EQ does not return on failure, so the saved clock is put back either way.
    stopwatchClock = saved;
}

TEST(Stopwatch, NestedStretchesPrintInnerFirst)
{
    long (*saved)() = stopwatchClock;
    stopwatchClock = fakeClock;

    fakeNow = 0;
    StopwatchNode* outer = zintStopwatchStart("precalc");
    fakeNow = 10;
    StopwatchNode* inner = zintStopwatchStart("ps_xrecurse");
    EXPECT_EQ(inner->next, outer);
    // The inner stretch is 1244 - 10 = 1234 ms; the outer counts from 0 to 2001, inner time
    // included.
    fakeNow = 1244;
    testing::internal::CaptureStderr();
    zintStopwatchStop(inner);
    fakeNow = 2001;
    zintStopwatchStop(outer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ps_xrecurse in 1.2340s\nprecalc in 2.0010s\n");

    stopwatchClock = saved;
}
