// The overlay stage on plans of chosen frames: which overlays draw, in order, what they hand
// their layers, and what they do to the glow gain.
#include "direction/assets.h"
#include "direction/overlays.h"
#include "tests/direction/plan_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

static FramePlan plan;

// The overlays' plan at t with the glow gain the main stage left; returns the gain after.
static float overlaysAt(float t, float glowGain)
{
    planBegin(&plan, t);
    demoOverlays(t, &glowGain, &plan);
    return glowGain;
}

TEST(Overlays, DrawInTheirWindowsAndOnTheirBeatsInOrder)
{
    const struct {
        float t;
        std::vector<int> drawing;
    } cases[] = {
        {0.0f, {9}},                  // no spiral before 0.25
        {0.25f, {9}},                 // the third beat: no spiral
        {0.5f, {5, 9}},
        {3.875f, {8, 9, 14}},
        {4.0f, {5, 13}},              // light pulse on the first beat of pattern 4
        {4.0625f, {5, 10}},           // spinners on odd beats
        {5.0f, {5}},
        {12.0f, {1, 9}},              // the road of one frame
        {16.5f, {5, 6, 8, 13}},       // (16.5, 18.5) of the spinning photo is open
        {17.03125f, {2, 3, 5, 6, 8}},
        {21.0f, {1, 5, 6, 9, 11, 12}},
        {36.75f, {1, 4}},
        {39.25f, {1}},
    };
    for (const auto& c : cases) {
        overlaysAt(c.t, 1.0f);
        EXPECT_EQ(drawingOverlays(plan), c.drawing) << "t = " << c.t;
    }
}

// Every window bound of every overlay, just inside and just outside. A time outside is one
// where the overlay's beat condition holds, so that only the window keeps it quiet; where the
// condition is false right at a bound, the row is the nearest time either side where it holds.
TEST(Overlays, DrawExactlyInsideTheirWindows)
{
    const struct {
        int overlay;
        std::vector<float> drawing, quiet;
    } cases[] = {
        // [10.5, 14.5), [20.5, 22.5), t >= 36.5
        {1, {10.5f, 14.499f, 20.5f, 22.499f, 36.5f},
            {10.499f, 14.5f, 20.499f, 22.5f, 36.499f}},
        // (8, 10), (16.5, 18.5), (22.5, 28.5), (28.5, 36.5), on even 64ths
        {2, {8.001f, 9.73f, 16.501f, 18.23f, 22.501f, 28.48f, 28.501f, 36.23f},
            {8.0f, 10.0f, 16.5f, 18.5f, 22.5f, 28.5f, 36.5f}},
        // [16.5, 18.5), [20.5, 26.5), [34.5, 36.5), on odd 32nds
        {3, {16.53125f, 18.499f, 20.53125f, 26.499f, 34.53125f, 36.499f},
            {16.499f, 18.53125f, 20.499f, 26.53125f, 34.499f, 36.53125f}},
        // [25.5, 26.5), [27.5, 28.5), (33.5, 34), (34.5, 37)
        {4, {25.5f, 26.499f, 27.5f, 28.499f, 33.501f, 33.999f, 34.501f, 36.999f},
            {25.499f, 26.5f, 27.499f, 28.5f, 33.5f, 34.0f, 34.5f, 37.0f}},
        // [0.25, 2.125), [4, 10.5), [14.5, 36.5), on beats 0, 1, 8 and 9
        {5, {0.5f, 2.12f, 4.0f, 10.12f, 14.5f, 36.12f},
            {0.12f, 2.5f, 3.62f, 10.5f, 14.12f, 36.5f}},
        // [14.5, 36.5), on beats 0 and 8
        {6, {14.5f, 36.06f}, {14.06f, 36.5f}},
        // [14.5, 16.5), [18.5, 20.5), [22.5, 24.5), [31.5, 32.5), [33.5, 34.5)
        {7, {14.5f, 16.499f, 18.5f, 20.499f, 22.5f, 24.499f, 31.5f, 32.499f, 33.5f, 34.499f},
            {14.499f, 16.5f, 18.499f, 20.5f, 22.499f, 24.5f, 31.499f, 32.5f, 33.499f, 34.5f}},
        // [3.75, 4), [6, 10), [14.25, 14.5), [16.5, 18.5), (24.5, 28.5), (30.5, 31.5),
        // (32.5, 33.5), (34.5, 36.5)
        {8, {3.75f, 3.999f, 6.0f, 9.999f, 14.25f, 14.499f, 16.5f, 18.499f, 24.501f, 28.499f,
             30.501f, 31.499f, 32.501f, 33.499f, 34.501f, 36.499f},
            {3.749f, 4.0f, 5.999f, 10.0f, 14.249f, 14.5f, 16.499f, 18.5f, 24.5f, 28.5f, 30.5f,
             31.5f, 32.5f, 33.5f, 34.5f, 36.5f}},
        // t < 4, [10, 14.5), [20.5, 22.5)
        {9, {3.999f, 10.0f, 14.499f, 20.5f, 22.499f}, {4.0f, 9.999f, 14.5f, 20.499f, 22.5f}},
        // [4, 5.705), on odd beats
        {10, {4.0625f, 5.7f}, {3.999f, 5.705f}},
        // [20.5, 22.5)
        {11, {20.5f, 22.499f}, {20.499f, 22.5f}},
        // [20.5, 22.5), [34.5, 36.5)
        {12, {20.5f, 22.499f, 34.5f, 36.499f}, {20.499f, 22.5f, 34.499f, 36.5f}},
        // [4, 10), [14.5, 36.5), on the first beat of every second pattern from 0, then 14.5
        {13, {4.0f, 8.06f, 14.501f, 34.56f}, {2.06f, 10.0f, 14.06f, 36.5f}},
        // the last quarter of patterns 3, 10, 18, 22, 26, 28, 30 and 32
        {14, {3.75f, 3.999f, 10.25f, 10.499f, 18.25f, 18.499f, 22.25f, 22.499f, 26.25f, 26.499f,
              28.25f, 28.499f, 30.25f, 30.499f, 32.25f, 32.499f},
             {3.749f, 4.0f, 10.249f, 10.5f, 18.249f, 18.5f, 22.249f, 22.5f, 26.249f, 26.5f,
              28.249f, 28.5f, 30.249f, 30.5f, 32.249f, 32.5f}},
    };
    for (const auto& c : cases) {
        for (bool draws : {true, false}) {
            for (float t : draws ? c.drawing : c.quiet) {
                overlaysAt(t, 1.0f);
                EXPECT_EQ(!stageCalls(plan, STAGE_OVERLAYS, c.overlay).empty(), draws)
                    << "overlay " << c.overlay << " at t = " << t;
            }
        }
    }
}

struct LayerCase {
    float t;
    int overlay;
    int call;                 // which of the overlay's calls
    Texture* const* texture;  // null: not a layer
    std::vector<float> numbers;
};

// The layers' arguments after the texture, in order (the flags as a number).
TEST(Overlays, HandTheirLayersTheScheduledArguments)
{
    const float z = 1.51875f;
    const LayerCase cases[] = {
        // overlay 9: the pattern blown up at the end of a window; pattern 3 from 10.5
        {0.25f, 9, 0, &palloteksture[1], {0, 0, 1, 0.525f, 0.525f, 22.5f, 1, 0x5140}},
        {3.875f, 9, 0, &palloteksture[1], {0, 0, 1, 9.825f, 9.825f, 348.75f, 1, 0x5140}},
        {12.0f, 9, 0, &palloteksture[2], {0, 0, 1, 0.42f, 0.42f, 1080, 1, 0x5140}},
        // overlay 1: colour 0.5·glowGain, faded after 39 in the first half of each pattern
        {12.0f, 1, 1, nullptr, {0.5f, 0.5f, 0.5f, 0.5f}},
        {39.25f, 1, 1, nullptr, {0.25f, 0.25f, 0.25f, 0.25f}},
        {39.75f, 1, 1, nullptr, {0, 0, 0, 0}},
        {12.0f, 1, 2, &ttest[0], {16, 9, 12.15f, NAN, 1, 1, 0x4540}},
        {12.0f, 1, 4, &ttest[2], {16, 9, 24.3f, NAN, 1, 1, 0x5140}},
        // overlay 7: still, spinning or sliding photo by half pattern
        {15.0f, 7, 0, &photo_images[0], {0, 0, 1, z, z, 0, 0.75f, 0x4542}},
        {15.5f, 7, 0, &photo_images[16], {0, 0, 1, z, z, -33480, 0.75f, 0x4542}},
        {16.25f, 7, 0, &photo_images[16], {-0.75f, 0, 1, z, z, 0, 0.75f, 0x4542}},
        {19.875f, 7, 0, &photo_images[12], {0, 0, 1, z, z, -42930, 0, 0x4542}},  // faded out
        // overlay 8: the strips, then the animation between them
        {17.0f, 8, 0, &f_images[2], {-0.45f, 0, 1, 1.75f, 1.75f, 0, 1.328125f, 0x4542}},
        {17.0f, 8, 1, &ff_images[0], {0.45f, 0, 1, 1.75f, 1.75f, 0, 1.328125f, 0x4542}},
        {17.0f, 8, 2, &ani00_images[0], {0, 0, 1, 1.75f, 1.75f, 0, 1.5625f, 0x4542}},
        {17.25f, 8, 1, &ff_images[0], {0.45f, 0, 1, -1.75f, 1.75f, 0, 1.328125f, 0x4542}},
        // overlay 10: twin spinners at ±0.4 as strong as the glow
        {4.0625f, 10, 0, &photo_images[35], {-0.4f, 0, 0.8f, 1.6f, 1.6f, -11700, 1.5f, 0x4542}},
        {4.0625f, 10, 1, &photo_images[35], {0.4f, 0, 0.8f, 1.6f, 1.6f, -11700, 1.5f, 0x4542}},
        // overlay 11: orbiting at radius 0.15, the sine term 0 at 21
        {21.0f, 11, 0, &palloteksture[0], {0, 0.15f, 1, 0.2f, 0.2f, 0, 1, 0x5140}},
        // overlay 6: the first of eight echoes on beat 0
        {21.0f, 6, 0, &bbex, {0, 0.125f, 1, 0.5f, 0.345f, 0, 0.5f, 0x6140}},
        // overlay 4: one alien per 32nd; the C64 alone before 8 and after 34.5
        {25.53125f, 4, 0, &alien_images[1], {-0.55f, 0, 1, 2.625f, 1.3125f, 0, 1, 0x4542}},
        {25.53125f, 4, 1, &alien_images[2], {0.55f, 0, 1, 2.625f, 1.3125f, 0, 0, 0x4542}},
        {36.75f, 4, 2, &alien_images[0], {0, 0, 1, 2.625f, 1.3125f, 0, 0.0875f, 0x4542}},
        // overlay 13: the light pulse, with the gain overlay 11 has already raised by 1.3
        {4.0f, 13, 0, &l001Layer, {0, 0, 0.8f, 1.1f, 1.1f, 0, 1.95f, 0x6142}},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << ", overlay " << c.overlay);
        overlaysAt(c.t, 1.0f);
        std::vector<const PlanCall*> calls = stageCalls(plan, STAGE_OVERLAYS, c.overlay);
        ASSERT_LT(c.call, int(calls.size()));
        const PlanCall& call = *calls[c.call];
        std::vector<float> values = numbers(call);
        int first = 0;
        if (c.texture) {
            EXPECT_EQ(call.args[0].texture, c.texture);
            first = 1;
        }
        ASSERT_EQ(values.size(), c.numbers.size() + first);
        for (size_t i = 0; i < c.numbers.size(); i++) {
            if (std::isnan(c.numbers[i]))
                continue;
            // Sines of large angles in single precision are off by up to 1e-3.
            EXPECT_NEAR(values[i + first], c.numbers[i], 2e-3f * std::max(1.0f, fabsf(c.numbers[i])))
                << "argument " << i + first;
        }
    }
}

// Overlay 1 reads the gain before overlay 4 adds to it; overlay 11 multiplies last.
TEST(Overlays, ChangeTheGlowGainInOrder)
{
    const struct {
        float t, before, after;
    } cases[] = {
        {12.0f, 0.5f, 0.65f},
        {21.0f, 1.0f, 2.0f},
        {36.75f, 1.0f, (1.0f + 0.1f * powf(0.25f, 4.0f)) * 1.3f},
        {25.53125f, 2.0f, 2.6f},  // the trio adds nothing before 36.5
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(overlaysAt(c.t, c.before), c.after, 1e-6f) << "t = " << c.t;
    }
    overlaysAt(36.75f, 2.0f);
    EXPECT_FLOAT_EQ(numbers(*stageCalls(plan, STAGE_OVERLAYS, 1)[1])[0], 1.0f);
}

// The two scene calls of the overlay stage.
TEST(Overlays, SmallRecordAndObjectFlash)
{
    overlaysAt(21.0f, 1.0f);
    std::vector<const PlanCall*> record = stageCalls(plan, STAGE_OVERLAYS, 12);
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(callName(*record[0]), "sceneZoomRecord");
    EXPECT_EQ(numbers(*record[0]), (std::vector<float>{3.5f, 0.75f, 0.5f, 0}));

    overlaysAt(3.875f, 1.0f);
    std::vector<const PlanCall*> flash = stageCalls(plan, STAGE_OVERLAYS, 14);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(callName(*flash[0]), "sceneObjectFlash");
    EXPECT_EQ(numbers(*flash[0]), (std::vector<float>{3.875f, 0.125f}));
}
