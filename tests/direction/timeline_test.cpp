// The schedule, checked on the plan of chosen frames without drawing: which scene runs at the
// window bounds and beat flashes, the glow gain after each stage, the zoom or ring glow and its
// colour, the final fades, and the trace's JSON.
#include "direction/assets.h"
#include "direction/plan_trace.h"
#include "direction/timeline_plan.h"
#include "tests/direction/plan_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

static FramePlan plan;

struct SceneCase {
    float t;
    const char* scene;
    std::vector<float> args;
    float glowGain;  // after the main scene stage
    int zoomGlow;
};

// Only the scene calls of the main stage: the first must be this one, and no second one
// unless the case lists it separately below.
TEST(Timeline, MainStageRunsTheSceneOfTheWindowAndBeat)
{
    const SceneCase cases[] = {
        {0.0f, "sceneZoomRecord", {2.0f, 0.0f, 1.0f, 1}, 0.0f, 0},    // fades in from black
        {1.0f, "sceneZoomRecord", {3.0f, 1.0f, 1.0f, 1}, 1.0f, 0},
        {2.0f, "sceneZoomRecord", {0.0f, 1.0f, 1.0f, 1}, 1.0f, 0},    // bound inclusive below
        {3.9375f, "sceneZoomRecord", {1.9375f, 0.25f, 1.0f, 1}, 0.25f, 0},
        {4.0f, "sceneTunnel", {4.0f, 1.0f}, 1.0f, 0},
        {5.6875f, "sceneTunnel", {6.625f - 0.125f, 1.0f}, 1.0f, 0},   // x = 0.5
        {6.0f, "sceneStrobeText", {6.0f, 1.0f}, 2.5f, 0},             // downbeat
        {7.25f, "sceneFaceText", {1.25f, 1.0f}, 1.0f, 0},             // odd pattern before 8
        {6.25f, "sceneArenaWords", {0.25f, 1.0f}, 1.0f, 0},
        {8.5f, "sceneTunnel", {8.5f, 1.0f}, 2.5f, 0},                 // accent, beat 8
        {10.0f, "sceneStrobeText", {10.0f, 1.0f}, 2.5f, 0},
        {10.25f, "sceneTunnel", {5.75f, 0.75f}, 1.0f, 0},
        {10.5f, "sceneNameTunnel", {0.0f, 1.0f, 1}, 2.0f, 1},         // accent of the cloud
        {12.0f, "sceneGrowthCloud", {12.0f, 1.0f}, 0.5f, 0},          // beat 0, no downbeat here
        {11.5f, "sceneNameTunnel", {1.0f, 1.0f, 1}, 2.0f, 1},         // third quarter
        {12.75f, "sceneGrowthCloud", {12.75f, 0.0f}, 0.0f, 0},
        {14.25f, "sceneGrowthCloud", {14.25f, 1.0f}, 0.5f, 0},        // the last fade
        {15.25f, "sceneFaceText", {0.75f, 1.0f}, 1.0f, 0},
        {16.8125f, "sceneArenaWords", {16.8125f, 1.0f}, 1.0f, 1},     // 32nd % 4 == 2
        {20.5f, "sceneGrowthCloud", {20.5f, 0.65f}, 1.0f, 1},         // beat 8, no accent
        {21.0f, "sceneGrowthCloud", {21.015625f, 0.65f}, 1.0f, 1},    // beat 0, no downbeat
        {22.5f, "sceneTunnel", {22.5f, 1.0f}, 2.5f, 0},               // the accent is back
        {23.0f, "sceneStrobeText", {23.0f, 1.0f}, 2.5f, 0},
        {22.75f, "sceneZoomRecord", {1.25f, 0.6667f, 1.0f, 1}, 1.0f, 0},
        {29.25f, "sceneArenaWords", {29.25f, 1.0f}, 1.0f, 0},
        {31.5625f, "sceneTunnel", {31.5625f, 1.0f}, 1.0f, 0},         // third quarter
        {36.5f, "sceneNameTunnel", {11.0f, 0.5f, 0}, 1.0f, 0},
        {39.5f, "sceneNameTunnel", {23.0f, 0.5f, 0}, 1.0f, 0},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        demoPlanFrame(c.t, &plan);
        std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(callName(*scenes[0]), c.scene);
        std::vector<float> args = numbers(*scenes[0]);
        ASSERT_EQ(args.size(), c.args.size());
        for (size_t i = 0; i < args.size(); i++)
            EXPECT_NEAR(args[i], c.args[i], 1e-4f) << "argument " << i;
        EXPECT_NEAR(plan.glowGainScenes, c.glowGain, 1e-4f);
        EXPECT_EQ(plan.zoomGlow, c.zoomGlow);
    }
}

// The small record joins the main scene only where the schedule says.
TEST(Timeline, RecordInsertJoinsOnlyItsWindows)
{
    const struct {
        float t;
        int calls;
    } cases[] = {
        {4.0f, 1}, {5.4375f, 1}, {5.499f, 1}, {5.5f, 2},  // over the tunnel's last half
        {7.5f, 1}, {7.999f, 1}, {8.0625f, 2},             // from 8, the downbeat hiding 8.0
        {8.25f, 2}, {9.999f, 2}, {10.0625f, 1},
        {23.0f, 1}, {26.499f, 1}, {26.5625f, 2},          // the accent hides 26.5 itself
        {26.75f, 2}, {28.4375f, 2}, {28.499f, 2}, {28.5625f, 1}, {36.5f, 1},
    };
    for (const auto& c : cases) {
        demoPlanFrame(c.t, &plan);
        std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
        ASSERT_EQ(int(scenes.size()), c.calls) << "t = " << c.t;
        if (c.calls == 2) {
            EXPECT_EQ(callName(*scenes[1]), "sceneZoomRecord") << "t = " << c.t;
        }
    }
}

// Every bound of the main stage, just inside and just outside: the scene that runs first,
// its time argument and how many scene calls the frame makes. Where a beat flash covers a
// bound, the row sits on the first beat past the flash, and where a bound only shows through
// the beat flashes (the downbeat's and the accent's windows), on the flash it adds or takes.
TEST(Timeline, MainStageChangesExactlyAtItsBounds)
{
    const struct {
        float t;
        const char* scene;
        float a;
        int calls;
    } cases[] = {
        {1.999f, "sceneZoomRecord", 3.999f, 1},       // the pairs, then the record
        {2.0f, "sceneZoomRecord", 0.0f, 1},
        {3.999f, "sceneZoomRecord", 1.999f, 1},
        {4.0f, "sceneTunnel", 4.0f, 1},
        {5.999f, "sceneTunnel", 4.650903f, 2},       // jolted, with the record burst
        {6.0f, "sceneStrobeText", 6.0f, 1},
        {9.749f, "sceneArenaWords", 3.749f, 2},      // no name-tunnel accent before 10.5
        {9.999f, "sceneArenaWords", 3.999f, 2},
        {10.062f, "sceneStrobeText", 10.062f, 1},    // the downbeat still flashes at 10
        {10.0625f, "sceneTunnel", 5.9375f, 1},       // the tunnel rush
        {10.499f, "sceneTunnel", 5.439f, 1},
        {10.5f, "sceneNameTunnel", 0.0f, 1},         // the cloud's accent
        {10.75f, "sceneGrowthCloud", 10.75f, 1},
        {11.0f, "sceneGrowthCloud", 11.0f, 1},       // no downbeat in the cloud
        {13.749f, "sceneNameTunnel", 3.249f, 1},
        {14.062f, "sceneGrowthCloud", 14.062f, 1},
        {14.499f, "sceneGrowthCloud", 14.499f, 1},
        {14.5f, "sceneTunnel", 14.5f, 1},            // beat 8 is the accent again
        {14.5625f, "sceneArenaWords", 14.5625f, 1},
        {15.0f, "sceneStrobeText", 15.0f, 1},        // the downbeat is back
        {16.499f, "sceneFaceText", 1.999f, 1},       // faces only before 16.5
        {17.0625f, "sceneArenaWords", 17.0625f, 1},
        {19.562f, "sceneTunnel", 19.562f, 1},        // accent up to the calm cloud
        {20.062f, "sceneStrobeText", 20.062f, 1},
        {20.499f, "sceneArenaWords", 20.499f, 1},
        {20.5f, "sceneGrowthCloud", 20.5f, 1},       // beat 8, but the calm cloud has no flash
        {21.0f, "sceneGrowthCloud", 21.015625f, 1},
        {21.562f, "sceneGrowthCloud", 21.711721f, 1},
        {22.062f, "sceneGrowthCloud", 22.53838f, 1},
        {22.499f, "sceneGrowthCloud", 23.4975f, 1},
        {22.5f, "sceneTunnel", 22.5f, 1},
        {22.5625f, "sceneZoomRecord", 1.0625f, 1},   // the rotation's second scene
        {23.0f, "sceneStrobeText", 23.0f, 1},
        {28.499f, "sceneGrowthCloud", 28.499f, 2},
        {28.5625f, "sceneArenaWords", 28.5625f, 1},
        {29.749f, "sceneArenaWords", 29.749f, 1},    // no tunnel quarter before 30.5
        {30.5625f, "sceneTunnel", 30.5625f, 1},
        {36.499f, "sceneArenaWords", 36.499f, 1},
        {36.5f, "sceneNameTunnel", 11.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        demoPlanFrame(c.t, &plan);
        std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
        ASSERT_EQ(int(scenes.size()), c.calls);
        EXPECT_EQ(callName(*scenes[0]), c.scene);
        EXPECT_NEAR(numbers(*scenes[0])[0], c.a, 1e-3f);
    }
}

// The record's last 64th before pattern 6 gets a strength far above 1, on purpose.
TEST(Timeline, RecordBurstIsHandedItsHugeIntensity)
{
    demoPlanFrame(5.9375f, &plan);
    std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
    ASSERT_EQ(scenes.size(), 2u);
    float intensity = numbers(*scenes[1])[1];
    EXPECT_GT(intensity, 1500.0f);
    EXPECT_TRUE(std::isfinite(intensity));
}

// [20.5, 22.5) has neither the downbeat nor the accent flash: the cloud runs every frame, in
// the accelerated time, although beat 8 of the accent rule falls inside.
TEST(Timeline, NoBeatFlashInTheAcceleratingCloud)
{
    for (float t = 20.5f; t < 22.5f; t += 1.0f / 256.0f) {
        demoPlanFrame(t, &plan);
        std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
        ASSERT_EQ(scenes.size(), 1u) << "t = " << t;
        ASSERT_EQ(callName(*scenes[0]), "sceneGrowthCloud") << "t = " << t;
        float s = (t - 20.5f) / 2.0f;
        EXPECT_FLOAT_EQ(numbers(*scenes[0])[0], t + s * s * s);
        EXPECT_FLOAT_EQ(plan.warpPhase, t + s * s * s);
    }
}

// The glow gain as the main stage leaves it, after the overlays and after the final fade.
TEST(Timeline, GlowGainThroughTheStages)
{
    const struct {
        float t, scenes, overlays, final;
    } cases[] = {
        {6.0f, 2.5f, 3.25f, 3.25f},    // overlay 11 multiplies by 1.3 outside its window
        {12.0f, 0.5f, 0.65f, 0.65f},
        {21.0f, 1.0f, 2.0f, 2.0f},     // overlay 11 doubles it inside
        {38.5f, 1.0f, 1.3f, 1.3f * 0.75f},
        {39.0f, 1.0f, 1.3f, 0.0f},     // the glow is black from 39 on
        {40.25f, 1.0f, 1.3f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        demoPlanFrame(c.t, &plan);
        EXPECT_NEAR(plan.glowGainScenes, c.scenes, 1e-5f);
        EXPECT_NEAR(plan.glowGainOverlays, c.overlays, 1e-5f);
        EXPECT_NEAR(plan.glowGainFinal, c.final, 1e-5f);
    }
}

static const char* glowName(const FramePlan& p)
{
    std::vector<const PlanCall*> post = stageCalls(p, STAGE_POST);
    return post.size() == 4 ? planFunctionNames[post[2]->function] : "";
}

// The glow colour before the pulse and gain scale it, and the glow it goes to.
TEST(Timeline, GlowColourAndKind)
{
    const struct {
        float t;
        float colour[3];
        const char* glow;
    } cases[] = {
        {12.0f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {10.5f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},            // cool, k = 0.75
        {30.4375f, {1.0125f, 1.275f, 1.5f}, "zintZoomGlow"},             // brighter, k = 1.5
        {11.75f, {0.1265625f, 0.159375f, 1.875f}, "zintRingGlow"},       // blue, x = 0
        {11.875f, {1.3132813f, 1.2046875f, 1.5625f}, "zintRingGlow"},   // halfway to warm
        {19.5f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},                     // red strobe
        {19.515625f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},               // odd 64th: no strobe
        {21.0f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},             // no red inside zoom
        // Every bound of the zoom glow, the blue quarter and the red strobe, either side.
        {9.75f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},                     // blue only from 10.5
        {10.75f, {0.1265625f, 0.159375f, 1.875f}, "zintRingGlow"},
        {13.999f, {2.4905024f, 2.2416341f, 1.252501f}, "zintRingGlow"},  // warm at the end
        {14.468f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},                   // 32nd % 4 == 2 ...
        {14.5625f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},          // ... zooms from 14.5
        {14.75f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},                    // no blue after 14.5
        {19.48f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {20.468f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {20.48f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},
        {20.5f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {22.499f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {22.5625f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {26.48f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {26.5f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},
        {28.468f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {28.48f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},
        {28.5f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {28.5625f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {30.218f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {30.3125f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},                  // the gap before the burst
        {30.44f, {1.0125f, 1.275f, 1.5f}, "zintZoomGlow"},
        {30.5625f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},                  // no zoom until 32.5
        {32.468f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {32.5625f, {0.50625f, 0.6375f, 0.75f}, "zintZoomGlow"},
        {35.48f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
        {35.5f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},
        {36.48f, {0.8f, 0.2f, 0.1f}, "zintRingGlow"},
        {36.5f, {1.0f, 0.9f, 0.5f}, "zintRingGlow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        demoPlanFrame(c.t, &plan);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(plan.glowColourBase[i], c.colour[i], 1e-5f) << "channel " << i;
        EXPECT_EQ(plan.glowColourBase[3], 1.0f);
        EXPECT_STREQ(glowName(plan), c.glow);
        float scale = plan.glowPulse * plan.glowGainFinal * 0.875f;
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(plan.glowColour[i], plan.glowColourBase[i] * scale);
        EXPECT_EQ(plan.glowColour[3], 1.0f);
    }
}

TEST(Timeline, GlowPulseByWindow)
{
    const struct {
        float t, pulse;
    } cases[] = {
        {1.0f, 0.25f},                          // (0.5 + 0.5 sin 64πt) · 0.5t
        {3.0f, 0.25f},
        {10.0f, 1.25f},                         // · 2.5 decay(2)²
        {12.0f, 0.5f},
        {14.0f + 1.0f / 64.0f, 0.5f + 0.5f * sinf(32.0f * 3.14159265f * (14.0f + 1.0f / 64.0f))},
        {37.0f, 1.0f},                          // sin 4π = 0
        {39.5f, 0.0f},                          // U has run out
        // Either side of every bound.
        {1.999f, 0.3999403f},
        {2.0f, 0.25f},
        {3.999f, 0.2249114f},
        {4.0f, 0.5f},
        {9.999f, 0.4497989f},
        {10.0f, 1.25f},
        {10.499f, 0.0f},
        {10.5f, 0.5f},
        {13.999f, 0.4748677f},
        {14.001f, 0.5502011f},                  // twice as fast from 14
        {14.499f, 0.005444986f},
        {14.501f, 0.5502011f},
        {36.499f, 0.4498466f},
        {36.5f, 1.0f},
        {38.25f, 1.0f},
        {38.75f, 0.75f},                        // U falls from 38.5
    };
    for (const auto& c : cases) {
        demoPlanFrame(c.t, &plan);
        EXPECT_NEAR(plan.glowPulse, c.pulse, 1e-3f) << "t = " << c.t;
    }
}

// Every frame of the whole production: the post stage captures, warps, glows and composites,
// the late stage ends with the grain, and the warp is opaque into the capture area.
TEST(Timeline, EveryFramePassesThroughThePostStage)
{
    for (int i = 0; i <= 41 * 16; i++) {
        float t = float(i) / 16.0f;
        demoPlanFrame(t, &plan);
        std::vector<const PlanCall*> post = stageCalls(plan, STAGE_POST);
        ASSERT_EQ(post.size(), 4u) << "t = " << t;
        EXPECT_EQ(callName(*post[0]), "zintCapture");
        EXPECT_EQ(callName(*post[1]), "zintWarpLayer");
        EXPECT_FLOAT_EQ(numbers(*post[1])[6], 0.1f * plan.warpAmount);
        EXPECT_EQ(numbers(*post[1])[7], float(0x4000));
        EXPECT_STREQ(glowName(plan), plan.zoomGlow ? "zintZoomGlow" : "zintRingGlow");
        EXPECT_EQ(callName(*post[3]), "zintGlowComposite");
        std::vector<const PlanCall*> late = stageCalls(plan, STAGE_LATE);
        ASSERT_FALSE(late.empty());
        EXPECT_EQ(callName(*late.back()), "grainOverlay");
        std::vector<const PlanCall*> scenes = stageCalls(plan, STAGE_SCENES);
        EXPECT_TRUE(scenes.size() == 1 || scenes.size() == 2) << "t = " << t;
        // Stages come in drawing order.
        for (int j = 1; j < plan.callCount; j++)
            ASSERT_LE(plan.calls[j - 1].stage, plan.calls[j].stage);
    }
}

// The end screen and the background layers of the late stage.
TEST(Timeline, LateLayersByWindow)
{
    const struct {
        float t;
        int layers;       // image layers before the grain
        float endAlpha;   // the end screen's alpha, or -1 when it is not drawn
    } cases[] = {
        {12.0f, 3, -1.0f}, {30.5f, 0, -1.0f}, {36.4375f, 0, -1.0f}, {36.5f, 3, -1.0f},
        {37.5f, 4, 0.0f},  {38.0f, 4, 0.25f}, {38.5f, 4, 1.0f},     {39.0f, 4, 0.25f},
        {39.5f, 3, -1.0f}, {30.499f, 3, -1.0f}, {37.499f, 3, -1.0f}, {39.499f, 4, 1e-6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        demoPlanFrame(c.t, &plan);
        std::vector<const PlanCall*> late = stageCalls(plan, STAGE_LATE);
        ASSERT_EQ(int(late.size()), c.layers + 1);
        if (c.endAlpha >= 0.0f) {
            EXPECT_EQ(late[0]->args[0].texture, &endscreen);
            EXPECT_NEAR(numbers(*late[0])[7], c.endAlpha, 1e-6f);
            EXPECT_EQ(numbers(*late[0])[8], float(0x542));
        }
    }
}

// The trace of the road of one frame: one line, the growth cloud, overlays 1 and 9 only with
// their calls, the ring glow, numbers as short as single precision allows, textures by name.
TEST(Timeline, TraceOfOneFrameIsOneLineOfJson)
{
    demoTraceStandIns();
    demoPlanFrame(12.0f, &plan);
    std::string line = demoTraceLine(&plan);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const char* pieces[] = {
        "{\"t\": 12, \"scenes\": [[\"sceneGrowthCloud\", [12, 1]]], \"overlays\": [[1, [",
        "[\"glDisable\", [3008]], [\"glColor4f\", [0.25, 0.25, 0.25, 0.25]], "
        "[\"zintWarpLayer\", [\"ttest1\", 16, 9, 12.15, \"warpWobbleScroll\", 1, 1, 17728]]",
        "]], [9, [[\"zintPlacedLayer\", [\"palloteksture3\", 0, 0, 1, 0.42000002, 0.42000002, "
        "1080, 1, 20800]]]]], \"post\": [[\"zintCapture\", [\"captureTexture\"]], "
        "[\"zintWarpLayer\", [\"captureTexture\", 16, 9, 48, \"warpWobble\", ",
        "[\"zintRingGlow\", [\"glowChain\", 1, 1, [",
        "[\"zintGlowComposite\", [\"glowChain\", 0]]], \"late\": [[\"zintImageLayer\", [\"bg-gfx\", ",
        "[\"grainOverlay\", []]], \"glowGain\": {\"scenes\": 0.5, \"overlays\": 0.65, \"final\": "
        "0.65}, \"zoomGlow\": 0, \"warpAmount\": 2.0100005, ",
        "\"warpPhase\": 12, \"glowColour\": [",
    };
    size_t at = 0;
    for (const char* piece : pieces) {
        size_t found = line.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << piece << "\nin " << line;
        at = found + strlen(piece);
    }
    EXPECT_EQ(line.back(), '}');
    // Brackets balance outside strings: the line parses as one value.
    int depth = 0;
    bool inString = false;
    for (char ch : line) {
        if (ch == '"')
            inString = !inString;
        else if (!inString && (ch == '[' || ch == '{'))
            depth++;
        else if (!inString && (ch == ']' || ch == '}')) {
            ASSERT_GT(depth--, 0);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(inString);
}

// Pictures in groups are named by their files: photo_images[34] is j_035.
TEST(Timeline, TraceNamesGroupPicturesByFile)
{
    demoTraceStandIns();
    demoPlanFrame(17.0f, &plan);
    std::string line = demoTraceLine(&plan);
    EXPECT_NE(line.find("[2, [[\"zintPlacedLayer\", [\"j_035\", 0, 0, 1, 0.825, 0.825, 24480, 1, "
                        "20802]]]]"),
              std::string::npos)
        << line;
}
