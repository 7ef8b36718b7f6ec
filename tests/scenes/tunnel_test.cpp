// The tunnel's particle stream and flash level, its one-time particle set (1500 draws of the
// shared generator on the first call, none later), the object's strobe, and on read-back
// pixels the intensity-0 frame and the additive object flash.
#include "scenes/tunnel.h"

#include "direction/assets.h"
#include "render/numeric.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "tests/scenes/scene_assets.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the tunnel first as plain numbers, through the functions for particle position, flash
// level and object strobe, and then as drawn frames. The drawing tests share the scene's globals:
// the call counter, the particle positions and the random generator. The particle set is made only
// when the counter is 0, so the test of that set resets the counter and then seeds the generator
// before it draws. The other frames are judged by counting lit pixels in the middle and at the rim
// of the capture area.
TEST(TunnelParticles, TravelAlongTheTubeAndWrapEveryHalfPattern)
{
    // The stream moves 128 units per pattern through a tube of 64 units centred on 0, so z is
    // (128a + z0) modulo 64, minus 32. For a = 0.3 and z0 = 63: 38.4 + 63 = 101.4, wrapped 37.4,
    // giving 5.4.
    const struct {
        float a, z0, z;
    } cases[] = {
        {0.0f, 0.0f, -32.0f}, {0.25f, 0.0f, 0.0f}, {0.5f, 0.0f, -32.0f},
        {0.125f, 10.0f, -6.0f},  // 16 units on from 10
        {0.3f, 63.0f, 5.4f},     // 38.4 + 63 wraps past 64
        {0.49f, 63.9f, 30.62f},  // just short of the far end
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tunnelParticleZ(c.a, c.z0), c.z, 1e-3f) << c.a << " " << c.z0;
}

TEST(TunnelParticles, FlashIsFullEveryHalfBeatAndFallsToAFifth)
{
    // The level is the intensity times 1 - 0.8 * the fraction of 32a. At 1/64 that fraction is
    // 0.5, which gives 0.6, or 0.3 at half intensity; at 0.03124 it is almost 1, just before the
    // jump back to full.
    const struct {
        float a, intensity, level;
    } cases[] = {
        {0.0f, 1.0f, 1.0f},          {1.0f / 64.0f, 1.0f, 0.6f}, {0.03124f, 1.0f, 0.2003f},
        {1.0f / 32.0f, 1.0f, 1.0f},  {1.0f / 64.0f, 0.5f, 0.3f}, {0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tunnelFlashLevel(c.a, c.intensity), c.level, 1e-3f) << c.a;
}

TEST(TunnelParticles, ObjectStrobesOutsideItsSteadyWindow)
{
    // Outside the window the object shows while the whole part of 128a is even. At 4 + 1.5/128
    // that number is 513, odd, yet the object shows, which proves the window; at 14.5 + 1.5/128 it
    // is 1857 and the object is hidden again.
    const struct {
        float a;
        int shown;
    } cases[] = {
        {0.0f, 1},   {1.0f / 128.0f + 0.001f, 0},  {2.0f / 128.0f + 0.001f, 1},
        {4.0f, 1},   {4.0f + 1.5f / 128.0f, 1},    {14.49f, 1},
        {14.5f, 1},  {14.5f + 1.5f / 128.0f, 0},   {3.999f, 0},  // 511.9: odd
    };
    for (const auto& c : cases)
        EXPECT_EQ(tunnelObjectShown(c.a), c.shown) << c.a;
}

class TunnelScene : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadPictures({&stars, &valotpallot3, &palloteksture[1], &ttest[0], &faceAtlas});
        loadSceneMeshes();
    }
};

TEST_F(TunnelScene, FirstCallDraws1500ValuesLaterCallsNone)
{
    // Another test in the same program may already have made the set; the counter at 0 makes the
    // next call draw it anew.
    tunnelCalls = 0;
    randomState = 4242;
    sceneTunnel(0.0f, 1.0f);
    uint32_t afterFirst = randomState;

    // The same 1500 draws by hand give the state after the first call and the first
    // particle: angle, radius, then base z.
    randomState = 4242;
    float angle = 2.0f * 3.14159265f * float(zintRand15()) / 32768.0f;
    float radius = 5.0f * float(zintRand15()) / 32768.0f;
    float z0 = 64.0f * float(zintRand15()) / 32768.0f;
    // Starts at 3 because the first particle has used three draws; at three each, 1500 draws make
    // 500 particles.
    for (int i = 3; i < 1500; i++)
        zintRand15();
    EXPECT_EQ(randomState, afterFirst);
    EXPECT_NEAR(tunnelPositions[0].x, radius * sinf(angle), 1e-4f);
    EXPECT_NEAR(tunnelPositions[0].y, radius * cosf(angle), 1e-4f);
    // At a = 0 nothing has moved yet, so only the shift from 0..64 to -32..32 remains.
    EXPECT_NEAR(tunnelPositions[0].z, z0 - 32.0f, 1e-4f);
    for (const Vec3& p : tunnelPositions) {
        ASSERT_LE(std::hypot(p.x, p.y), 5.0f);
        ASSERT_GE(p.z, -32.0f);
        ASSERT_LT(p.z, 32.0f);
    }

    // Later calls, also back in time, keep the set and leave the generator alone.
    Vec3 first = tunnelPositions[0];
    sceneTunnel(0.25f, 1.0f);
    sceneTunnel(0.0f, 1.0f);
    EXPECT_EQ(randomState, afterFirst);
    EXPECT_EQ(tunnelCalls, 3);
    EXPECT_EQ(tunnelPositions[0].x, first.x);
    // The call at 0.25 carried the stream 32 units on, so equality here means that a position
    // follows from the time and the kept base value.
    EXPECT_EQ(tunnelPositions[0].z, first.z);
    zintResetState(nullptr);
}

// Alpha is left out, since a black pixel reads back with alpha 255.
static bool isBlack(const Pixel& p)
{
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// Lit pixels of the capture area inside its middle and in its outer bands, where the object
// (face-on about 300 x 90 pixels) never reaches.
static void countLit(int* centre, int* rim)
{
    std::vector<Pixel> pixels = readRegion(0, 0, 512, 256);
    *centre = *rim = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 512; x++) {
            if (isBlack(pixels[y * 512 + x]))
                continue;
            // The middle is 384 x 176 pixels; the remaining 131072 - 67584 = 63488 form the rim.
            bool inside = x >= 64 && x < 448 && y >= 40 && y < 216;
            (inside ? *centre : *rim)++;
        }
}

TEST_F(TunnelScene, IntensityZeroLeavesTubeAndBackgroundBlackButShowsTheObject)
{
    // Time 4 lies in the steady window, so the strobe cannot hide the object.
    zintResetState(black);
    sceneTunnel(4.0f, 0.0f);
    saveBackBuffer("scene_tunnel_intensity_0");
    int centre = 0, rim = 0;
    countLit(&centre, &rim);
    EXPECT_GT(centre, 2000) << "the object in full colour";
    EXPECT_EQ(rim, 0) << "tube and background black";
    zintResetState(nullptr);
}

TEST_F(TunnelScene, ObjectFlashAddsOverTheFrameAndNothingAtIntensityZero)
{
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    zintResetState(black);
    zintFillScreen(grey, RENDER_TOCAPTURE);
    std::vector<Pixel> before = readRegion(0, 0, 512, 256);
    sceneObjectFlash(1.0f, 0.0f);
    EXPECT_EQ(readRegion(0, 0, 512, 256), before) << "intensity 0 adds nothing";

    sceneObjectFlash(1.0f, 1.0f);  // face-on
    saveBackBuffer("scene_object_flash_over_grey");
    std::vector<Pixel> after = readRegion(0, 0, 512, 256);
    int brighter = 0;
    // A sum that reaches 255 stays there, so equal values are allowed. Only a gain of more than 10
    // counts as brighter, which keeps rounding out of the count.
    for (size_t i = 0; i < after.size(); i++) {
        ASSERT_GE(after[i].r, before[i].r) << "additive: nothing darkens";
        brighter += after[i].r > before[i].r + 10;
    }
    EXPECT_GT(brighter, 10000);
    EXPECT_EQ(after[0], before[0]) << "no background: the corner keeps the grey";
    zintResetState(nullptr);
}

TEST_F(TunnelScene, PicturesAtSeveralTimes)
{
    const struct {
        float a, intensity;
        const char* name;
    } shots[] = {
        {4.0f, 1.0f, "scene_tunnel_4.000_flash"},
        {4.02f, 1.0f, "scene_tunnel_4.020_faded"},
        {4.3f, 1.0f, "scene_tunnel_4.300_stars"},
        {10.2f, 0.6f, "scene_tunnel_10.200_dimmer"},
    };
    for (const auto& s : shots) {
        zintResetState(black);
        sceneTunnel(s.a, s.intensity);
        saveBackBuffer(s.name);
        int centre = 0, rim = 0;
        countLit(&centre, &rim);
        // Demands that every rim pixel is lit, so a single black one fails the shot.
        EXPECT_EQ(rim, 512 * 256 - 384 * 176) << s.name << ": the tube fills the view";
        EXPECT_EQ(readPixel(600, 300), (Pixel{0, 0, 0, 255})) << s.name << ": outside the capture";
    }
    zintResetState(black);
    sceneObjectFlash(4.05f, 1.0f);
    saveBackBuffer("scene_object_flash_4.050");
    zintResetState(nullptr);
}
