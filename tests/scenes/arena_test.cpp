// The arena: its placement table (windows, switches, the burst), the screen's slideshow and
// the tiles' animation, and the scene drawn with the generated pictures, read back and saved
// as build/test-pictures/arena-scene-*.png for looking at.
#include "scenes/arena.h"

#include "tests/scenes/scene_assets.h"

#include "direction/assets.h"
#include "render/camera.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

TEST(ArenaPlacement, WindowsSwitchDetailLightsAndBurst)
{
    const float lastOfBurst = nextafterf(30.5f, 0.0f);
    const struct {
        float t;
        int detail, setLights;
        float burst, tileSpread;
    } cases[] = {
        {16.5f, 1, 0, 0, 0},           // the flight's window is open at both ends
        {16.6f, 0, 1, 0, 0},           // flying in: lights only
        {17.5f, 0, 1, 0, 0},
        {18.49f, 0, 1, 0, 0},
        {18.5f, 1, 0, 0, 0},           // between the two windows
        {18.6f, 1, 1, 0, 0},           // dropped in: detail and lights together
        {19.19f, 1, 1, 0, 0},
        {19.2f, 1, 0, 0, 0},           // set-B lights out, model glows on
        {20.49f, 1, 0, 0, 0},
        {24.0f, 1, 0, 0, 0},
        {28.5f, 1, 0, 0, 0},
        {30.0f, 1, 0, 0, 0},           // the burst starts at nothing
        {30.25f, 1, 0, 76.0f / 32, 20.0f / 32},
        {lastOfBurst, 1, 0, 76.0f, 20.0f},  // and ends at r = 76, g = 20
        {30.5f, 1, 0, 0, 0},           // whole again
        {34.0f, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ArenaPlacement p = arenaPlacement(c.t);
        EXPECT_EQ(p.detail, c.detail) << c.t;
        EXPECT_EQ(p.setLights, c.setLights) << c.t;
        EXPECT_NEAR(p.burst, c.burst, 0.01f) << c.t;
        EXPECT_NEAR(p.tileSpread, c.tileSpread, 0.01f) << c.t;
    }
}

TEST(ArenaPlacement, BurstDimsTheLightAndTheGlows)
{
    const struct {
        float t, lightFade, glowFade;
    } cases[] = {
        {29.9f, 1.0f, 1.0f},
        {30.0f, 1.0f, 1.0f},
        {30.25f, 0.5f, 1.0f - 1.0f / 32},
        {30.4999f, 0.0f, 0.0f},
        {30.5f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const ArenaPlacement p = arenaPlacement(c.t);
        EXPECT_NEAR(p.lightFade, c.lightFade, 1e-3f) << c.t;
        EXPECT_NEAR(p.glowFade, c.glowFade, 1e-3f) << c.t;
    }
}

TEST(ArenaLight, PulsesFourTimesPerBeat)
{
    const struct {
        float t, pulse;
    } cases[] = {{0.0f, 1.0f}, {1.0f / 128, 0.0625f}, {1.0f / 64, 1.0f}, {17.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(arenaPulse(c.t), c.pulse, 1e-4f) << c.t;
    float colour[4];
    arenaLightColour(0.0f, 1.0f, colour);
    EXPECT_NEAR(colour[0], 1.472f * 0.75f, 1e-4f);
    EXPECT_NEAR(colour[1], 1.35f * 0.5f, 1e-4f);
    EXPECT_NEAR(colour[2], 1.25f * 0.75f, 1e-4f);
    EXPECT_EQ(colour[3], 1.0f);
    arenaLightColour(0.0f, 0.5f, colour);
    EXPECT_NEAR(colour[0], 0.5f * 1.472f * 0.75f, 1e-4f) << "the brightness scales the colour";
}

TEST(ArenaScreen, BlinksEvery128thAndRepeatsEveryTwelveBeats)
{
    const struct {
        float t;
        int blink, photo;
    } cases[] = {
        {0.0f, 0, 0},
        {1.0f / 128, 1, 0},         // lit on the odd half of each 1/64
        {1.0f / 64, 0, 1},          // four photographs per beat
        {0.75f - 1.0f / 128, 1, 47},
        {0.75f, 0, 0},              // 48 photographs: twelve beats
        {17.0f + 3.0f / 128, 1, (17 * 64 + 1) % 48},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arenaScreenBlink(c.t), c.blink) << c.t;
        EXPECT_EQ(arenaScreenPhotoIndex(c.t), c.photo) << c.t;
    }
}

// Distinct records stand in for the tile pictures, so that the choice shows as an address.
class ArenaTiles : public testing::Test {
protected:
    Texture f[6], ff[8], ani[2], alien[3];
    Texture* saved[19];

    void SetUp() override
    {
        Texture** slots[] = {f_images, ff_images, ani00_images, alien_images};
        Texture* records[] = {f, ff, ani, alien};
        const int counts[] = {6, 8, 2, 3};
        int n = 0;
        for (int g = 0; g < 4; g++) {
            for (int i = 0; i < counts[g]; i++) {
                saved[n++] = slots[g][i];
                slots[g][i] = &records[g][i];
            }
        }
    }

    void TearDown() override
    {
        Texture** slots[] = {f_images, ff_images, ani00_images, alien_images};
        const int counts[] = {6, 8, 2, 3};
        int n = 0;
        for (int g = 0; g < 4; g++)
            for (int i = 0; i < counts[g]; i++)
                slots[g][i] = saved[n++];
    }
};

TEST_F(ArenaTiles, KindAndTimePickTheFrame)
{
    const float step = 1.0f / 64;
    const struct {
        int kind;
        float t;
        const Texture* image;
    } cases[] = {
        {2, 0.0f, &f[2]},          // seqA starts on frame 3
        {5, step, &f[0]},          // ... then frame 1
        {17, 3 * step, &f[4]},     // kind 17 is 5 mod 6: frame 5
        {2, 8 * step, &f[2]},      // eight steps and round again
        {1, 0.0f, &ff[0]},         // seqB counts up
        {1, 6 * step, &ff[6]},
        {3, 7 * step, &ff[4]},     // ... and ends on frame 5
        {4, 0.0f, &ani[0]},        // seqC at half the rate
        {4, step, &ani[0]},
        {4, 2 * step, &ani[1]},
        {0, 0.0f, &alien[0]},      // the aliens by kind div 6
        {6, 0.0f, &alien[1]},
        {12, 5 * step, &alien[2]},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arenaTileImage(c.kind, c.t), c.image) << "kind " << c.kind << " at " << c.t;
}

// ---- on GL ----------------------------------------------------------------------------------

class ArenaScene : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadArenaAssets();
    }
};

// The modelview matrix the placement of t leaves, from identity.
static void placementMatrix(float t, float m[16])
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const ArenaPlacement p = arenaPlacement(t);
    arenaPlace(&p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
}

// The placement as its table writes it, row by row, in GL's own rotations and translations:
// the matrix the structure should stand in at t, from identity.
static void tableMatrix(float t, float m[16])
{
    const float pi = 3.14159265f;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (t > 16.5f && t < 18.5f) {
        float a = 0.0f;
        if (t <= 17.5f) {
            a = 1.0f - powf(t - 16.5f, 3.0f);
            glTranslatef(-120.0f * (0.5f - fmodf((t - 16.5f) / 2.0f, 1.0f)), 0.0f, -25.0f);
        } else {
            const float k = t - 17.5f;
            glTranslatef(0.0f, 45.0f * k * k * k, -25.0f);
        }
        glRotatef(38.0f * a, 0.0f, 0.0f, -1.0f);
        glScalef(0.75f, 0.75f, 0.75f);
        glRotatef(720.0f * t, 0.0f, 1.0f, 0.0f);
    } else if (t > 18.5f && t < 20.5f) {
        const float s = sinf((t - 17.5f) * pi / 2.0f);
        const float k = powf(0.5f - 0.5f * s, 7.0f);
        if (t < 19.0f)
            glTranslatef(0.0f, 25.0f * powf(1.0f - 2.0f * (t - 18.5f), 2.0f), 0.0f);
        glTranslatef(6.0f * s - 3.0f * (1.0f - k),
                     -(0.05f * sinf((t - 17.5f) * 12.0f * pi) + 0.2f + 2.0f * k),
                     -25.0f * (0.5f + 0.5f * s));
        glRotatef(-184.0f * k, 0.0f, 1.0f, 0.0f);
        glRotatef(10.0f * (1.0f - k) * sinf((t - 18.0f) * pi), 0.0f, 0.0f, 1.0f);
        glRotatef(130.0f, 0.0f, 1.0f, 0.0f);
    } else if (t >= 28.5f && t < 30.0f) {
        glRotatef(25.0f * sinf(1.5f * pi * (t - 30.0f)), 0.0f, 0.0f, 1.0f);
        glTranslatef(0.5f, -0.5f, 0.0f);
        glRotatef(-720.0f * (t - 30.0f), 0.0f, 1.0f, 0.0f);
    } else if (t >= 30.0f && t < 30.5f) {
        const float e = powf(2.0f * (t - 30.0f), 5.0f);
        glRotatef(-(25.0f * sinf(1.5f * pi * (t - 30.0f)) + 165.0f * e), 0.0f, 0.0f, 1.0f);
        glTranslatef(0.5f, -0.5f, 0.0f);
        glRotatef(1440.0f * (t - 30.0f) * (t - 30.0f), 0.0f, 1.0f, 0.0f);
    } else if (t >= 30.5f) {
        glRotatef(15.0f * sinf(1.5f * pi * t), 0.0f, 0.0f, 1.0f);
        glTranslatef(13.2f, -(3.95f - 1.05f * sinf(2.5f * pi * t)), 0.0f);
        glRotatef(450.0f * t, 0.0f, 1.0f, 0.0f);
    } else {
        glRotatef(15.0f * sinf(1.5f * pi * t) + 180.0f * t, 0.0f, 0.0f, 1.0f);
        glTranslatef(6.2f, -(2.25f - 0.35f * sinf(2.5f * pi * t)), 0.0f);
        glRotatef(450.0f * t, 0.0f, -1.0f, 0.0f);
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
}

// Every window of the placement, the arena sequence's stretches 6 to 10, 14.5 to 16.5 and
// 22.5 to 28.5 included: the whole matrix, so that a spin about the wrong end of an axis, a
// tilt the wrong way or a swapped move shows, although the structure's centre stays put.
TEST_F(ArenaScene, StandsWhereItsTablePutsItInEveryWindow)
{
    const float times[] = {6.3f,  8.1f,  9.7f,  14.6f, 16.2f, 16.9f, 17.8f, 18.7f,
                           19.6f, 22.7f, 25.3f, 28.1f, 28.9f, 29.7f, 30.2f, 30.45f,
                           31.1f, 35.8f};
    for (float t : times) {
        float expected[16], placed[16];
        tableMatrix(t, expected);
        placementMatrix(t, placed);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(placed[i], expected[i], 1e-3f * std::max(1.0f, fabsf(expected[i])))
                << "element " << i << " at " << t;
    }
}

TEST_F(ArenaScene, SlidesInFromTheLeftAndRisesWithoutAJump)
{
    const struct {
        float t, x, y, z;
    } origins[] = {
        {16.5001f, -60.0f, 0, -25.0f},
        {17.0f, -30.0f, 0, -25.0f},
        {17.5f, 0, 0, -25.0f},
        {18.0f, 0, 45.0f / 8, -25.0f},  // rising as k cubed
    };
    for (const auto& o : origins) {
        float m[16];
        placementMatrix(o.t, m);
        EXPECT_NEAR(m[12], o.x, 0.01f) << o.t;
        EXPECT_NEAR(m[13], o.y, 0.01f) << o.t;
        EXPECT_NEAR(m[14], o.z, 0.01f) << o.t;
    }
    // Across the switch at 17.5, through the thousandth that keeps the slide's formula, the
    // whole placement (position, tilt and spin) moves only as far as its speed allows.
    const float times[] = {17.4995f, 17.5f, 17.5005f, 17.5015f};
    float before[16];
    placementMatrix(times[0], before);
    for (float t : times) {
        float m[16];
        placementMatrix(t, m);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(m[i], before[i], 0.1f) << "element " << i << " at " << t;
    }
}

TEST_F(ArenaScene, DropsInFromAboveAndPlacesAnewAfterTheBurst)
{
    float m[16];
    placementMatrix(18.5001f, m);
    EXPECT_NEAR(m[13], 25.0f - (0.05f * sinf(12 * 3.14159265f) + 0.2f + 2.0f / 128), 0.05f)
        << "starts 25 units up";
    placementMatrix(19.0f, m);
    EXPECT_LT(m[13], 0.0f) << "has landed by 19";
    // The burst scatters the parts but not the placement: the structure's centre stays put
    // (x 0.5, y -0.5 before the turn), and from 30.5 it stands further out.
    placementMatrix(30.4999f, m);
    EXPECT_NEAR(m[14], 0.0f, 1e-3f);
    placementMatrix(30.5f, m);
    const float radius = sqrtf(m[12] * m[12] + m[13] * m[13]);
    EXPECT_GT(radius, 13.0f);
}

// The arena sequence's camera, then the arena: what the arena-and-words scene does without
// its stars and words.
static void drawArenaAt(float t, float w)
{
    static const float opaqueBlack[4] = {0, 0, 0, 1};
    zintResetState(black);
    zintFillScreen(opaqueBlack, RENDER_TOCAPTURE);
    nearPlane = 0.1f;
    farPlane = 200.0f;
    const CameraEye eye = {0, 0, 0.35f, 90};
    const Vec3 target = {0, 0, -1};
    zintLookAtCamera(eye, target, RENDER_TOCAPTURE);
    sceneArena(eye, target, t, w);
}

// Brightness summary of the capture area (the lower-left 512 x 256 at 640 x 480).
struct CaptureLight {
    int lit;        // pixels brighter than a dim grey
    float centreX;  // mean x of those, 0..1 across the area
};

static CaptureLight captureLight()
{
    const std::vector<Pixel> pixels = readRegion(0, 0, 512, 256);
    CaptureLight c = {0, 0.0f};
    double sumX = 0;
    for (int i = 0; i < int(pixels.size()); i++) {
        const Pixel& p = pixels[i];
        if (p.r + p.g + p.b > 90) {
            c.lit++;
            sumX += (i % 512) / 512.0;
        }
    }
    c.centreX = c.lit ? float(sumX / c.lit) : 0.0f;
    return c;
}

TEST_F(ArenaScene, LeavesTheStateItPromises)
{
    // Without detail (17.0) and with it (19.0, 24.3).
    for (float t : {17.0f, 19.0f, 24.3f}) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        float before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        const Vec3 target = {0, 0, -1};
        sceneArena({0, 0, 0.35f, 90}, target, t, 0.7f);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(after[i], before[i]) << i << " at " << t;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << t;
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (float c : colour)
            EXPECT_EQ(c, 1.0f) << t;
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "second unit left on at " << t;
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
}

TEST_F(ArenaScene, NextFrameStartsOnPlainBlack)
{
    static const float opaqueBlack[4] = {0, 0, 0, 1};
    drawArenaAt(17.2f, 1.0f);  // ends with the parts, no screen or tiles after them
    zintResetState(black);
    zintFillScreen(opaqueBlack, RENDER_TOCAPTURE);
    int lit = 0;
    for (const Pixel& p : readRegion(0, 0, 512, 256))
        lit += p.r + p.g + p.b > 0;
    EXPECT_EQ(lit, 0) << "the parts' second texture showed through the next background";
}

TEST_F(ArenaScene, PicturesAcrossItsWindows)
{
    const struct {
        const char* name;
        float t;
        float minX, maxX;  // where the light's centre falls across the capture area
        int minimumLit;
    } moments[] = {
        {"arena-scene-16.9-sliding-in", 16.9f, 0.0f, 0.4f, 300},
        {"arena-scene-17.5-arrived", 17.5f, 0.3f, 0.7f, 300},
        {"arena-scene-18.2-rising", 18.2f, 0.0f, 1.0f, 100},
        {"arena-scene-18.8-dropped-in", 18.8f, 0.0f, 1.0f, 2000},
        {"arena-scene-19.6-swinging", 19.6f, 0.0f, 1.0f, 2000},
        {"arena-scene-24.3-inside", 24.3f, 0.0f, 1.0f, 2000},
        {"arena-scene-29.3-spinning", 29.3f, 0.0f, 1.0f, 2000},
        {"arena-scene-30.3-burst", 30.3f, 0.0f, 1.0f, 500},
        {"arena-scene-31.7-whole-again", 31.7f, 0.0f, 1.0f, 2000},
    };
    for (const auto& m : moments) {
        // Mid-beat brightness, as the sequence passes it: the decay every beat.
        drawArenaAt(m.t, 0.75f);
        saveBackBuffer(m.name);
        const CaptureLight c = captureLight();
        EXPECT_GT(c.lit, m.minimumLit) << m.name;
        EXPECT_GE(c.centreX, m.minX) << m.name;
        EXPECT_LE(c.centreX, m.maxX) << m.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << m.name;
    }
}

// Image by image under one preset, the tiles draw what 251 arenaTile calls draw: they are
// added and write no depth, so the order they come in changes no pixel. Seen from outside the
// ring, where dozens of them overlap, at rest and spread by a burst.
TEST_F(ArenaScene, TilesByImageDrawWhatTheyDrawOneByOne)
{
    const struct {
        float t, g, q;
    } cases[] = {{28.75f, 0.0f, 1.0f}, {30.3f, 0.5f, 0.6f}, {24.01f, 0.0f, 0.35f}};
    for (const auto& c : cases) {
        std::vector<Pixel> pictures[2];
        for (int way = 0; way < 2; way++) {
            zintResetState(black);
            nearPlane = 0.1f;
            farPlane = 200.0f;
            const CameraEye eye = {0, 2, 16, 90};
            const Vec3 target = {0, 0, 0};
            zintLookAtCamera(eye, target, RENDER_TOCAPTURE);
            glPushMatrix();
            arenaTileFrame();
            if (way == 0)
                arenaTilesOneByOne(c.g, c.q, c.t);
            else
                arenaTiles(c.g, c.q, c.t);
            glPopMatrix();
            pictures[way] = readRegion(0, 0, 512, 256);
        }
        const int lit = int(std::count_if(pictures[0].begin(), pictures[0].end(),
                                           [](const Pixel& p) { return p.r + p.g + p.b > 24; }));
        EXPECT_GT(lit, 5000) << "at " << c.t;
        EXPECT_TRUE(pictures[0] == pictures[1])
            << "at " << c.t << ": " << picturePsnr(pictures[0], pictures[1]) << " dB";
    }
}
