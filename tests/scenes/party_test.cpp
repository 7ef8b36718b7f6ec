// The party name scene: its particle set made once from the shared generator on the first
// call whatever the mode, the word per pattern and its size, and on read-back pixels the
// background alone for empty words and zero-sized cubes, the tunnel in the full mode, the
// letters centred and the slogan at half size and half distance.
#include "scenes/party.h"

#include "app/settings.h"
#include "content/words.h"
#include "direction/assets.h"
#include "render/state.h"
#include "tests/scenes/scene_assets.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

class NameTunnel : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadSceneMeshes();
        loadPictures({&palloteksture[1], &ttest[0], &stars, &faceAtlas});
    }
    void TearDown() override
    {
        zintResetState(nullptr);
        GLTest::TearDown();
    }
};

// Kept first in this file: it needs the scene's very first call.
TEST_F(NameTunnel, ParticlesAreMadeOnceOnTheFirstCallWhateverTheMode)
{
    ASSERT_EQ(nameTunnelCalls, 0) << "another test called the scene first";
    randomState = 4242;
    Vec3 expected[nameTunnelParticleCount];
    nameTunnelSeed(expected, nameTunnelParticleCount);
    const uint32_t afterSeed = randomState;

    randomState = 4242;
    sceneNameTunnel(5.5f, 1.0f, 0);  // letters only: the set is made all the same
    EXPECT_EQ(randomState, afterSeed);
    sceneNameTunnel(5.6f, 1.0f, 1);
    sceneNameTunnel(0.1f, 1.0f, 0);
    EXPECT_EQ(randomState, afterSeed) << "a later call drew from the generator";
    EXPECT_EQ(nameTunnelCalls, 3);
}

TEST(NameTunnelParticles, ThreeDrawsPerParticleAngleRadiusDepth)
{
    randomState = 99;
    const int r1 = zintRand15(), r2 = zintRand15(), r3 = zintRand15();
    for (int i = 3; i < 3 * nameTunnelParticleCount; i++)
        zintRand15();
    const uint32_t after = randomState;

    randomState = 99;
    Vec3 base[nameTunnelParticleCount];
    nameTunnelSeed(base, nameTunnelParticleCount);
    EXPECT_EQ(randomState, after);
    const float angle = 2.0f * (float)M_PI * (float)r1 / 32768.0f;
    const float radius = 5.0f * (float)r2 / 32768.0f;
    EXPECT_NEAR(base[0].x, radius * sinf(angle), 1e-5f);
    EXPECT_NEAR(base[0].y, radius * cosf(angle), 1e-5f);
    EXPECT_NEAR(base[0].z, 64.0f * (float)r3 / 32768.0f, 1e-5f);
    for (const Vec3& p : base) {
        EXPECT_LE(std::hypot(p.x, p.y), 5.0f);
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LT(p.z, 64.0f);
    }
}

TEST(LetterCubes, OneWordPerPatternInACycleOfTwelve)
{
    const struct {
        float t;
        const char* word;
        float scale;
    } cases[] = {
        {0.0f, "ZANTO", 1.0f}, {0.99f, "ZANTO", 1.0f}, {1.0f, "MIRKA", 1.0f},
        {2.5f, "2005", 1.0f},  {3.0f, slogan, 0.5f},   {3.9f, slogan, 0.5f},
        {4.0f, "", 1.0f},      {7.5f, "", 1.0f},       {11.99f, "", 1.0f},
        {12.0f, "ZANTO", 1.0f}, {15.2f, slogan, 0.5f}, {-1.5f, "", 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(letterCubeWord(c.t), c.word) << c.t;
        EXPECT_EQ(letterCubeScale(c.t), c.scale) << c.t;
    }
    EXPECT_EQ(std::strlen(slogan), 8u);
}

// The capture-area pixels that differ from the background by more than a little, and the
// rows and columns they span.
struct Lit {
    int count = 0, left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};

static Lit litPixels(Pixel background)
{
    const int w = settings.captureWidth, h = settings.captureHeight;
    const std::vector<Pixel> pixels = readRegion(0, 0, w, h);
    Lit lit;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Pixel& p = pixels[y * w + x];
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) +
                    std::abs(p.b - background.b) <= 6)
                continue;
            lit.count++;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.bottom = std::min(lit.bottom, y);
            lit.top = std::max(lit.top, y);
        }
    return lit;
}

// The background at t and full brightness: 0.165 * (f, f^2, f^3) for the flicker f.
static Pixel background(float t)
{
    const float f = 0.8f + 0.2f * (1.0f - std::fmod(32.0f * t, 1.0f));
    auto byte = [](float v) { return (uint8_t)std::lround(v * 255.0f); };
    return Pixel{byte(0.165f * f), byte(0.165f * f * f), byte(0.165f * f * f * f), 255};
}

TEST_F(NameTunnel, EmptyWordsAndZeroSizedCubesLeaveOnlyTheBackground)
{
    const float times[] = {5.0f, 9.0f, 0.0f, 1.25f};  // empty words; then u = 0 on words
    for (float t : times) {
        sceneNameTunnel(t, 1.0f, 0);
        EXPECT_EQ(readPixel(10, 10), background(t)) << t;
        EXPECT_EQ(litPixels(background(t)).count, 0) << t;
    }
}

TEST_F(NameTunnel, FullModeAddsTheTunnelAroundEmptyWords)
{
    sceneNameTunnel(5.0f, 1.0f, 1);
    saveBackBuffer("name_tunnel_empty_full");
    EXPECT_GT(litPixels(background(5.0f)).count, settings.captureWidth * settings.captureHeight / 4);
}

TEST_F(NameTunnel, LettersStandCentredAndTheSloganAtHalfSizeAndDistance)
{
    // Mid-quarter (u = 0.5, p = 1): the cubes at their largest, both words at one distance.
    sceneNameTunnel(0.125f, 1.0f, 0);
    saveBackBuffer("name_tunnel_zanto_letters");
    const Lit name = litPixels(background(0.125f));
    sceneNameTunnel(3.125f, 1.0f, 0);
    saveBackBuffer("name_tunnel_slogan_letters");
    const Lit words = litPixels(background(3.125f));

    ASSERT_GT(name.count, 1000);
    ASSERT_GT(words.count, 200);
    const float centre = 0.5f * (float)settings.captureWidth;
    EXPECT_NEAR(0.5f * (float)(name.left + name.right), centre, 0.1f * centre);
    EXPECT_NEAR(0.5f * (float)(name.bottom + name.top), 0.5f * (float)settings.captureHeight,
                0.15f * (float)settings.captureHeight);
    // The slogan's scale applies to its distance as well (the move comes after the scale):
    // half the size at half the distance stands as tall on screen as the name.
    const float ratio = (float)(words.top - words.bottom) / (float)(name.top - name.bottom);
    EXPECT_NEAR(ratio, 1.0f, 0.2f);
}

TEST_F(NameTunnel, PicturesOfBothModes)
{
    const struct {
        float t;
        int mode;
    } shots[] = {{0.125f, 1}, {0.2f, 1}, {1.1f, 1}, {2.125f, 1}, {3.0625f, 1},
                 {6.3f, 1},   {1.125f, 0}, {2.2f, 0}};
    for (const auto& s : shots) {
        sceneNameTunnel(s.t, 1.0f, s.mode);
        char name[64];
        std::snprintf(name, sizeof name, "name_tunnel_%.3f_mode%d", s.t, s.mode);
        saveBackBuffer(name);
        EXPECT_GT(litPixels(background(s.t)).count, 500) << s.t;
    }
}

// The mean of red, green and blue over the capture-area pixels where mask is set.
static double meanOver(const std::vector<bool>& mask)
{
    const std::vector<Pixel> pixels = readRegion(0, 0, settings.captureWidth, settings.captureHeight);
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        if (!mask[i])
            continue;
        sum += (pixels[i].r + pixels[i].g + pixels[i].b) / 3.0;
        count++;
    }
    return count ? sum / count : 0.0;
}

// The full mode's tube leaves its colour (w, w, w, w) and its nearer fog for the letter cubes,
// so the cubes dim with w along with the tube; a state push around the tube would hand them
// white instead and keep them at full brightness.
TEST_F(NameTunnel, LetterCubesDimWithTheBrightnessInTheFullMode)
{
    // Mid-quarter of "ZANTO": the cubes at their largest. Where they stand, from the letters
    // alone, the tube being behind them.
    const float t = 0.125f;
    sceneNameTunnel(t, 1.0f, 0);
    const std::vector<Pixel> letters = readRegion(0, 0, settings.captureWidth, settings.captureHeight);
    const Pixel plain = background(t);
    std::vector<bool> mask(letters.size());
    int cells = 0;
    for (size_t i = 0; i < letters.size(); i++) {
        mask[i] = std::abs(letters[i].r - plain.r) + std::abs(letters[i].g - plain.g) +
                      std::abs(letters[i].b - plain.b) > 24;
        cells += mask[i];
    }
    ASSERT_GT(cells, 1000);

    const float levels[] = {1.0f, 0.5f, 0.25f};
    double brightness[3];
    for (int i = 0; i < 3; i++) {
        sceneNameTunnel(t, levels[i], 1);
        brightness[i] = meanOver(mask);
    }
    saveBackBuffer("name_tunnel_letters_quarter_brightness");
    ASSERT_GT(brightness[0], 20.0);
    // The second unit's sphere map adds undimmed, so a halving of w takes off less than half;
    // in white, the cubes would stay within a few per cent.
    EXPECT_LT(brightness[1], 0.85 * brightness[0]);
    EXPECT_LT(brightness[2], 0.85 * brightness[1]);
}
