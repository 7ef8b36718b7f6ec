// Stopwatch within a frame: the frame's lines come out together at its end, or not at all when
// the frame lines are switched off, while the lines outside a frame still print at once.
#include "app/stopwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Deeper nesting than the reused nodes cover still works, and every node comes back: a second
// round gets the same nodes again.
TEST(StopwatchFrame, DeepNestingPrintsEveryStretchAndReusesTheNodes)
{
    long (*saved)() = stopwatchClock;
    stopwatchClock = frameClock;
    frameNow = 0;
    std::vector<StopwatchNode*> first;
    for (int round = 0; round < 2; round++) {
        std::vector<StopwatchNode*> nodes;
        for (int i = 0; i < 40; i++) {
            nodes.push_back(zintStopwatchStart("wtf"));
            if (i > 0) {
                EXPECT_EQ(nodes[i]->next, nodes[i - 1]);
            }
        }
        if (round == 0) {
            first.assign(nodes.begin(), nodes.begin() + 8);
        } else {
            for (int i = 0; i < 8; i++)
                EXPECT_EQ(nodes[i], first[i]) << i;
        }
        testing::internal::CaptureStderr();
        for (int i = 39; i >= 0; i--)
            zintStopwatchStop(nodes[i]);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 40);
    }
    stopwatchClock = saved;
}
