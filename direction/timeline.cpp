// The timeline director: once per frame, the demo time becomes a plan of calls
// (direction/timeline_plan.h), which is then drawn. Nothing is kept between frames.
#include "direction/timeline.h"

#include "app/stopwatch.h"
#include "direction/execute.h"
#include "direction/timeline_plan.h"
#include "sound/music.h"

void demoTimeline()
{
    // Large, and the same every frame: kept off the stack.
    static FramePlan plan;
    // Reading the clock is also what holds the stream at the frozen time while paused.
    float t = zintMusicTime();
    zintMusicAnalyse();
    demoPlanFrame(t, &plan);
    zintStopwatchFrameStart();
    demoExecutePlan(&plan);
    zintStopwatchFrameEnd();
}
