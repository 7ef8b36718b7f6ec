// The whole production on a real GL context with every asset loaded as the production loads
// it: one frame per beat across every timeline window, drawn from its plan, each ending with
// no GL error and the scratch arena back where it was, and pictures of a few moments.
#include "app/arena.h"
#include "direction/execute.h"
#include "direction/loader.h"
#include "direction/loading.h"
#include "direction/timeline_plan.h"
#include "tests/direction/load_once.h"
#include "tests/support/gl_fixture.h"

#include <cstdio>

class Execute : public GLTest {};

TEST_F(Execute, SampledProductionDrawsWithoutGLErrorOrArenaLeak)
{
    loadAllOnce();
    static FramePlan plan;
    // Every beat from 0 to 41 patterns: 657 frames reach every window and every beat rule of
    // the schedule.
    for (int i = 0; i <= 41 * 16; i++) {
        const float t = float(i) / 16.0f;
        const size_t mark = tempmallocAvailable();
        demoPlanFrame(t, &plan);
        demoExecutePlan(&plan);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "t = " << t;
        ASSERT_EQ(tempmallocAvailable(), mark) << "t = " << t;
    }
    for (float t : {1.0f, 6.3f, 12.0f, 19.7f, 33.2f}) {
        demoPlanFrame(t, &plan);
        demoExecutePlan(&plan);
        char name[32];
        snprintf(name, sizeof name, "timeline_%05.2f", t);
        saveBackBuffer(name);
        EXPECT_EQ(readPixel(320, 20), (Pixel{0, 0, 0, 255})) << t;  // the bar below the letterbox
        int lit = 0;
        for (const Pixel& p : readRegion(0, 60, 640, 360))
            lit += p.r + p.g + p.b > 60;
        EXPECT_GT(lit, 640 * 360 / 10) << "a dark letterbox at t = " << t;
    }
}
