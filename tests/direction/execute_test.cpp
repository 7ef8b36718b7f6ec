// The whole production on a real GL context with every asset loaded as the production loads
// it: one frame per beat across every timeline window, drawn from its plan, each ending with
// no GL error and the scratch arena back where it was, and pictures of a few moments.
#include "app/arena.h"
#include "compose/glow.h"
#include "direction/assets.h"
#include "direction/execute.h"
#include "direction/loader.h"
#include "direction/loading.h"
#include "direction/timeline_plan.h"
#include "render/numeric.h"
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

// Where the glow lays the late stage in the composite's pass, the frame shows what the calls
// drawn one by one show, and the grain takes the same two draws of the generator. Times with
// the end screen, the three background layers, and the grain alone.
TEST_F(Execute, TheCompositesPassDrawsWhatTheLateCallsOneByOneDraw)
{
    loadAllOnce();
    ASSERT_TRUE(zintGlowLaysLayers(glowChain));
    static FramePlan plan;
    for (float t : {3.2f, 19.8f, 33.1f, 38.3f}) {
        SCOPED_TRACE(t);
        demoPlanFrame(t, &plan);
        int late = 0;
        for (int i = 0; i < plan.callCount; i++)
            late += plan.calls[i].stage == STAGE_LATE;
        EXPECT_GE(late, 1);
        randomState = 1234567u;
        for (int i = 0; i < plan.callCount; i++)
            demoExecuteCall(plan.calls[i]);
        const std::vector<Pixel> oneByOne = readRegion(0, 0, 640, 480);
        const uint32_t generatorOneByOne = randomState;
        randomState = 1234567u;
        demoExecutePlan(&plan);
        const std::vector<Pixel> inOnePass = readRegion(0, 0, 640, 480);
        EXPECT_EQ(randomState, generatorOneByOne);
        EXPECT_GE(picturePsnr(oneByOne, inOnePass), 45.0);
        // The grain moves with the generator: another offset is far from both.
        randomState = 7654321u;
        demoExecutePlan(&plan);
        EXPECT_LT(picturePsnr(inOnePass, readRegion(0, 0, 640, 480)), 40.0);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
