// The arena and words sequence: the star layers' turn, the closing field of view, which of
// arena and word each window draws, and the whole scene drawn with the generated pictures,
// saved as build/test-pictures/arena-words-*.png for looking at.
#include "scenes/arena_words.h"

#include "tests/scenes/scene_assets.h"

#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ArenaWordsPlan, StarLayersTurnOnlyInTheShiftedWindow)
{
    const float beforeRise = nextafterf(17.5f, 0.0f);
    const struct {
        float t, angle;
    } cases[] = {
        {3.0f, 0.0f},                            // the early calls: still
        {16.5f, 0.0f},
        {16.75f, 0.0f},                          // the climb starts
        {17.0f, 90.0f * 0.375f * 0.375f * 0.375f},
        {beforeRise, 90.0f * 1.125f * 1.125f * 1.125f},  // about 128
        {17.5f, 90.0f},                          // drops to 90
        {17.75f, 225.0f},
        {18.0f, 270.0f},                         // and swings on to 270
        {18.49f, 270.0f},
        {18.5f, 90.0f},                          // the arena's own window
        {20.49f, 90.0f},
        {20.5f, 0.0f},
        {8.5f, 90.0f * 0.375f * 0.375f * 0.375f},  // unshifted, where the timeline never calls
        {24.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(arenaWordsPlan(c.t).starAngle, c.angle, 0.01f) << c.t;
    EXPECT_NEAR(arenaWordsPlan(beforeRise).starAngle, 128.0f, 0.2f);
}

TEST(ArenaWordsPlan, FieldOfViewClosesBefore20AndAHalf)
{
    const struct {
        float t, fov;
    } cases[] = {
        {19.0f, 90.0f},
        {20.25f, 90.0f},
        {20.375f, 90.0f * (1.0f - 0.0625f)},
        {20.49f, 90.0f * (1.0f - powf(0.96f, 4.0f))},
        {20.5f, 90.0f},
        {2.0f, 90.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(arenaWordsPlan(c.t).fov, c.fov, 0.01f) << c.t;
    EXPECT_GT(arenaWordsPlan(nextafterf(20.5f, 0.0f)).fov, 0.0f) << "never 0, which would mean 90";
}

TEST(ArenaWordsPlan, WindowsOfArenaAndWord)
{
    const struct {
        float t;
        int arena, word;
    } cases[] = {
        {0.0f, 0, 1},    // the early calls: stars and word only
        {3.9f, 0, 1},
        {16.5f, 1, 1},   // arena and word together
        {18.49f, 1, 1},
        {18.5f, 1, 0},   // arena alone
        {20.5f, 1, 0},
        {24.49f, 1, 0},
        {24.5f, 1, 1},
        {26.5f, 0, 1},   // word alone
        {28.49f, 0, 1},
        {28.5f, 1, 0},
        {30.49f, 1, 0},
        {30.5f, 1, 1},
        {35.0f, 1, 1},
    };
    for (const auto& c : cases) {
        const ArenaWordsPlan plan = arenaWordsPlan(c.t);
        EXPECT_EQ(plan.arena, c.arena) << c.t;
        EXPECT_EQ(plan.word, c.word) << c.t;
    }
}

class ArenaWordsScene : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadArenaAssets();
    }
};

TEST_F(ArenaWordsScene, PicturesAcrossItsWindows)
{
    const struct {
        const char* name;
        float t;
        int minimumLit;
    } moments[] = {
        {"arena-words-02.3-early-word", 2.3f, 2000},
        {"arena-words-17.0-flying-in", 17.03f, 2000},
        {"arena-words-17.4-turning-stars", 17.43f, 2000},
        {"arena-words-18.2-rising", 18.23f, 2000},
        {"arena-words-19.0-arena-alone", 19.03f, 4000},
        {"arena-words-20.4-closing-in", 20.4f, 4000},
        {"arena-words-24.8-arena-and-word", 24.83f, 4000},
        {"arena-words-27.0-word-alone", 27.03f, 2000},
        {"arena-words-29.5-spinning", 29.53f, 4000},
        {"arena-words-30.3-burst", 30.33f, 2000},
        {"arena-words-31.5-whole-again", 31.53f, 4000},
    };
    for (const auto& m : moments) {
        sceneArenaWords(m.t, 1.0f);
        saveBackBuffer(m.name);
        int lit = 0;
        for (const Pixel& p : readRegion(0, 0, 512, 256))
            lit += p.r + p.g + p.b > 90;
        EXPECT_GT(lit, m.minimumLit) << m.name;
        // Everything went into the capture area: the rest of the window is still black.
        int outside = 0;
        for (const Pixel& p : readRegion(0, 256, 640, 224))
            outside += p.r + p.g + p.b > 0;
        for (const Pixel& p : readRegion(512, 0, 128, 256))
            outside += p.r + p.g + p.b > 0;
        EXPECT_EQ(outside, 0) << m.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << m.name;
    }
}

TEST_F(ArenaWordsScene, StarsAloneOnABeatBoundaryOfTheEarlyCalls)
{
    // On the beat the word's cubes have no size and its panel is black: only the stars are
    // left, a sparse field.
    sceneArenaWords(2.0f, 1.0f);
    int lit = 0;
    for (const Pixel& p : readRegion(0, 0, 512, 256))
        lit += p.r + p.g + p.b > 60;
    EXPECT_GT(lit, 100) << "no stars";
    EXPECT_LT(lit, 512 * 256 / 4) << "more than a starfield";
    sceneArenaWords(2.0f, 0.0f);
    for (const Pixel& p : readRegion(0, 0, 512, 256))
        ASSERT_EQ(p, (Pixel{0, 0, 0, 255})) << "brightness 0 leaves plain black";
}
