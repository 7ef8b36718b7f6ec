// The beat-locked levels at the moments that matter, and the flashes and fills on read-back
// pixels.
#include "scenes/helpers.h"

#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

TEST(SceneLevels, HalfIndexFloorsRatherThanTruncates)
{
    const struct {
        float x;
        int index;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.75f, 3}, {-0.25f, -1}, {-0.5f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(zintHalfIndex(c.x), c.index) << c.x;
}

TEST(SceneLevels, HalfDecayIsFullOnEveryHalfPatternAndGoneSoonAfter)
{
    const struct {
        float a, k, level;
    } cases[] = {
        {0.0f, 0.15f, 1.0f},       {0.5f, 0.15f, 1.0f},   {0.25f, 0.15f, 0.0f},
        // Gone after 1/(64k) of a half pattern: 0.104 of it at k = 0.15.
        {0.05f, 0.15f, 0.04f},     {0.0520833f, 0.15f, 0.0f},
        {0.01f, 0.1f, 1.0f - 0.02f * 6.4f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(zintHalfDecay(c.a, c.k), c.level, 1e-4f) << c.a << " " << c.k;
}

TEST(SceneLevels, FlashLevelRepeatsAndSaturatesBeforeTheStart)
{
    const struct {
        float a, b, c, d, level;
    } cases[] = {
        {0.0f, 0.5f, 2.0f, 4.0f, 0.5f},      // start of a period: the peak
        {0.0625f, 0.5f, 2.0f, 4.0f, 0.25f},  // halfway through the fall of 1/d
        {0.2f, 0.5f, 2.0f, 4.0f, 0.0f},      // fallen
        {0.5f, 0.5f, 2.0f, 4.0f, 0.5f},      // the next period
        {-0.1f, 0.5f, 2.0f, 4.0f, 0.5f},     // fmod keeps the sign: more than full, clamped
        // The off-beat flash's own level: nothing on the beat, its peak on the odd beat.
        {0.0f + 0.0625f, 0.075f, 8.0f, 4.0f, 0.0f},
        {0.0625f + 0.0625f, 0.075f, 8.0f, 4.0f, 0.075f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(zintFlashLevel(c.a, c.b, c.c, c.d), c.level, 1e-5f) << c.a;
}

class SceneFills : public GLTest {};

// The grey a flash adds onto black, read in the middle of the letterbox.
static int flashGrey(void (*draw)(float), float a)
{
    zintResetState(black);
    draw(a);
    return readPixel(320, 240).r;
}

TEST_F(SceneFills, OffbeatFlashLightsOnlyTheOddBeats)
{
    EXPECT_EQ(flashGrey(zintOffbeatFlash, 0.0f), 0);
    // 0.075 of 255.
    EXPECT_NEAR(flashGrey(zintOffbeatFlash, 0.0625f), 19, 1);
    zintResetState(nullptr);
}

TEST_F(SceneFills, FlashesAddOnlyInsideTheLetterbox)
{
    zintResetState(black);
    zintFlash(0.0f, 0.5f, 2.0f, 4.0f);
    EXPECT_NEAR(readPixel(320, 240).r, 128, 1);
    EXPECT_EQ(readPixel(320, 30).r, 0);  // the lower bar
    zintHalfFlash(0.0f, 0.25f);          // adds on top
    EXPECT_NEAR(readPixel(320, 240).g, 191, 2);
    zintResetState(nullptr);
}

TEST_F(SceneFills, FillScreenReplacesTheCaptureAreaAndAlphaFillKeepsColour)
{
    zintResetState(black);
    const float white[4] = {1, 1, 1, 1};
    zintFillScreen(white, RENDER_ADD);
    const float blue[4] = {0.0f, 0.0f, 0.4f, 1.0f};
    zintFillScreen(blue, RENDER_TOCAPTURE);
    // Inside the 512 x 256 capture area the white is replaced, outside it stays.
    EXPECT_EQ(readPixel(100, 100), (Pixel{0, 0, 102, 255}));
    EXPECT_EQ(readPixel(600, 300), (Pixel{255, 255, 255, 255}));
    zintAlphaFill(RENDER_TOCAPTURE);
    EXPECT_EQ(readPixel(100, 100), (Pixel{0, 0, 102, 255}));
    zintResetState(nullptr);
}
