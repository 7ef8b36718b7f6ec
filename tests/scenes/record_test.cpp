// The zooming pairs and the scratched record: which picture each layer shows, how large,
// turned how far and how bright at chosen moments, the record's scratch angle, and on
// read-back pixels the strobe, the saturation of huge intensities and the small record.
#include "scenes/record.h"

#include "direction/assets.h"
#include "render/state.h"
#include "tests/scenes/scene_assets.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Stand-ins for the sixteen pair loads and the record, told apart by address.
static Texture fakePairs[16];
// Lies outside fakePairs, so a layer showing the record cannot pass for one showing a pair.
static Texture fakeRecord;

// Checks the choice of layers without drawing: for the length of a test the asset globals point at
// empty textures, and the expectations compare addresses. The old pointers must go back
// afterwards, because the globals are shared with the drawing tests, and loadPictures skips a slot
// that is already filled, so a leftover fake would be drawn.
class ZoomRecordLayers : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 16; i++) {
            savedPairs[i] = pair_images[i];
            pair_images[i] = &fakePairs[i];
        }
        savedRecord = recordTexture;
        recordTexture = &fakeRecord;
    }
    void TearDown() override
    {
        for (int i = 0; i < 16; i++)
            pair_images[i] = savedPairs[i];
        recordTexture = savedRecord;
    }
    Texture* savedPairs[16];
    Texture* savedRecord;
};

// The comparison is exact, since table entries and expectations are plain float constants.
// Checking the table by itself names a changed entry by number, where the angle test would only
// show a wrong sum.
TEST(ScratchTable, OnlyTheFirst28EntriesScratchTheRestHold)
{
    const float start[28] = {4, 3, 1.35f, 0, -2, -1.35f, -2, 2, -4, -3, 2, -1.35f, 2, -2,
                             2, 4, -3, 0, 2, 1.35f, -2, 0, 2, 1.35f, -4, -3, -0.2f, 0};
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(scratchTable[i], i < 28 ? start[i] : 1.0f) << "entry " << i;
}

TEST(ScratchTable, RecordAngleScratchesThenSpinsBack)
{
    // The fraction of h times 64 picks the entry: 4.046875 gives 0.046875 * 64 = 3, and 5.2109375
    // gives 13.5, so entry 13. From the fraction 0.5 on, the back spin takes over. Its linear part
    // is a quarter turn plus 4.25 times the share of the half cycle gone by: at 4.75 that is 0.25
    // + 4.25 * 0.5 = 2.375 turns backwards.
    const struct {
        float h, turns;
        const char* why;
    } cases[] = {
        {4.0f, 0.315f, "first record frame: entry 0 (4) at the start of its 1/16"},
        {4.046875f, 0.1193243f, "entry 3 (0): only the wobble"},
        {4.12890625f, 0.0046866f, "entry 8 (-4)"},
        {4.4609375f, -0.1738609f, "entry 29, past the scratch: 1"},
        {5.2109375f, -0.3886921f, "entry 13 (-2) in a later cycle"},
        {4.5f, 0.0f, "back spin, eased in from 0 in its first sixteenth"},
        {4.53125f, -0.38671875f, "half through the easing: 3/4 of -(4.25/16 + 0.25)"},
        {4.75f, -2.375f, "back spin, linear"},
        {4.96875f, -3.171875f, "the snap forward in the last sixteenth"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(recordAngle(c.h), c.turns, 2e-4f) << c.why;
}

TEST_F(ZoomRecordLayers, PairsZoomHalfACycleApartAndFlicker)
{
    // Everything follows h = 2a. Its whole part picks a row of four in pair_images; layers 1 and 2
    // take entries 0 and 2 of the row, or 1 and 3 when inverted. For a = 0.51953125, h is
    // 1.0390625: row 1, and h * 32 = 33.25 is odd, hence entries 5 and 7. Layer 1 has then done 2
    // * 0.0390625 = 0.078125 of its zoom, so its scale is 5 * (1 - 0.078125) = 4.609375 and its
    // turn 0.078125.
    const struct {
        float a;
        int image1, image2;  // indices into pair_images
        float scale1, scale2, turns1, turns2, strength1, strength2;
        const char* why;
    } cases[] = {
        {0.0f, 0, 2, 5.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.3f, "layer 1 starts at scale 5, dim"},
        {0.125f, 0, 2, 2.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0.3f, "layer 1 halfway, full"},
        {0.375f, 0, 2, 0.0f, 2.5f, 1.0f, 0.5f, 0.3f, 1.0f, "layer 2 halfway, layer 1 spent"},
        {0.51953125f, 5, 7, 4.609375f, 0.0f, 0.078125f, 1.0f, 0.3f + 25.0f * 0.15625f * 0.15625f,
         0.3f, "row 1, odd 1/32: the inverted loads"},
        {1.01171875f, 8, 10, 4.765625f, 0.0f, 0.046875f, 1.0f, 0.0f, 0.0f, "strobe: odd 1/64, row 2"},
        {1.75f, 12, 14, 0.0f, 5.0f, 1.0f, 0.0f, 0.3f, 0.3f, "row 3, layer 2 starts"},
    };
    for (const auto& c : cases) {
        ZoomLayers layers = zoomRecordLayers(c.a, 1.0f, 1.0f);
        EXPECT_EQ(layers.texture[0], &fakePairs[c.image1]) << c.why;
        EXPECT_EQ(layers.texture[1], &fakePairs[c.image2]) << c.why;
        EXPECT_NEAR(layers.scale[0], c.scale1, 1e-4f) << c.why;
        EXPECT_NEAR(layers.scale[1], c.scale2, 1e-4f) << c.why;
        EXPECT_NEAR(layers.turns[0], c.turns1, 1e-4f) << c.why;
        EXPECT_NEAR(layers.turns[1], c.turns2, 1e-4f) << c.why;
        // A strobe frame brings only the strengths to 0; pictures, scales and turns run on, as the
        // case at 1.01171875 expects.
        EXPECT_NEAR(layers.strength[0], c.strength1, 1e-4f) << c.why;
        EXPECT_NEAR(layers.strength[1], c.strength2, 1e-4f) << c.why;
    }
}

// At a = 0.375 the strengths for intensity 1 are 0.3 and 1, so 3 gives 0.9 and 3. The result above
// 1 is kept here; limiting it is left to the drawing, which HugeIntensityLooksLikeFullStrength
// checks.
TEST_F(ZoomRecordLayers, IntensityScalesBothLayers)
{
    ZoomLayers layers = zoomRecordLayers(0.375f, 3.0f, 1.0f);
    EXPECT_NEAR(layers.strength[0], 0.9f, 1e-5f);
    EXPECT_NEAR(layers.strength[1], 3.0f, 1e-5f);
}

TEST_F(ZoomRecordLayers, RecordReplacesThePairsFromSceneTimeTwo)
{
    // The record angle is taken at h = 2a and a fixed 0.33 turns are added. The second case gets
    // its expected angle from recordAngle itself, so it proves only that offset and the conversion
    // from a to h; the angle's own values are pinned by the ScratchTable test.
    const struct {
        float a, recordScale, scale, turns;
    } cases[] = {
        {2.0f, 1.0f, 1.05f, 0.315f + 0.33f},  // the first record frame
        // sin(4 pi h) = 1 at h = 4.125: the record breathes in.
        {2.0625f, 0.5f, 0.5f * (1.05f - 0.0875f), recordAngle(4.125f) + 0.33f},
    };
    for (const auto& c : cases) {
        ZoomLayers layers = zoomRecordLayers(c.a, 0.8f, c.recordScale);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(layers.texture[i], &fakeRecord) << c.a;
            EXPECT_NEAR(layers.scale[i], c.scale, 1e-4f) << c.a;
            EXPECT_NEAR(layers.turns[i], c.turns, 1e-4f) << c.a;
        }
        EXPECT_FLOAT_EQ(layers.strength[0], 0.8f) << "only layer 1 shows";
        EXPECT_EQ(layers.strength[1], 0.0f);
    }
}

// Truncation and remainder round towards zero in C++, so a negative time put straight into an
// index could land before entry 0. At a = -0.3, h is -0.6 and still has to find one of the sixteen
// pairs.
TEST_F(ZoomRecordLayers, NegativeTimesStayInsideThePairTable)
{
    for (float a : {-0.01f, -0.3f, -1.7f, -9.99f}) {
        ZoomLayers layers = zoomRecordLayers(a, 1.0f, 1.0f);
        for (int i = 0; i < 2; i++) {
            EXPECT_GE(layers.texture[i], &fakePairs[0]) << a;
            EXPECT_LE(layers.texture[i], &fakePairs[15]) << a;
        }
    }
}

// Draws with the real pictures. The base SetUp comes first because textures need a GL context;
// later tests find the slots filled and load nothing again.
class ZoomRecordScene : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadPictures({&recordTexture});
        for (int i = 0; i < 16; i++)
            loadPictures({&pair_images[i]});
    }
};

// The 512 x 256 capture area, bottom row first.
static std::vector<Pixel> captureArea()
{
    return readRegion(0, 0, 512, 256);
}

// The threshold lies above the scene's background, whose channels of about 5, 10 and 26 add up to
// 41, so only pixels brightened by a layer count.
static int litPixels(const std::vector<Pixel>& pixels)
{
    int lit = 0;
    for (const Pixel& p : pixels)
        lit += p.r + p.g + p.b > 60;
    return lit;
}

TEST_F(ZoomRecordScene, StrobeFramesShowOnlyTheDarkBlueBackground)
{
    sceneZoomRecord(1.01171875f, 1.0f, 1.0f, 1);
    std::vector<Pixel> pixels = captureArea();
    // (0.02, 0.04, 0.1) of 255.
    EXPECT_NEAR(pixels[0].r, 5, 1);
    EXPECT_NEAR(pixels[0].g, 10, 1);
    EXPECT_NEAR(pixels[0].b, 26, 1);
    // One uniform colour over the whole area shows that neither layer added anything.
    for (const Pixel& p : pixels)
        ASSERT_EQ(p, pixels[0]);
    EXPECT_EQ(readPixel(600, 300), (Pixel{0, 0, 0, 255})) << "outside the capture area";
}

TEST_F(ZoomRecordScene, HugeIntensityLooksLikeFullStrength)
{
    // The timeline hands in nearly 2000 for an eighth of a pattern: the layer colour clamps
    // to full, so the picture is the one of intensity 1, not a wrapped or blown-out one.
    const float a = 2.1f;
    // The scene is called with its own clearing switched off, so each shot has to start from the
    // same black, or the previous picture would remain underneath and the comparison would mean
    // nothing.
    zintResetState(black);
    sceneZoomRecord(a, 1.0f, 1.0f, 0);
    std::vector<Pixel> full = captureArea();
    zintResetState(black);
    sceneZoomRecord(a, 1999.0f, 1.0f, 0);
    saveBackBuffer("scene_record_intensity_1999");
    EXPECT_EQ(captureArea(), full);
    // Guards against two equal but empty pictures: 30000 is about 23% of the 512 * 256 = 131072
    // pixels.
    EXPECT_GT(litPixels(full), 30000) << "the record covers much of the capture area";
    zintResetState(black);
    // Without this shot the test would also pass if the intensity were ignored altogether.
    sceneZoomRecord(a, 0.5f, 1.0f, 0);
    EXPECT_NE(captureArea(), full) << "below 1 the intensity does dim the record";
}

TEST_F(ZoomRecordScene, PicturesAtSeveralTimes)
{
    const struct {
        float a, intensity, recordScale;
        int clearFirst;
        const char* name;
    } shots[] = {
        {0.0625f, 1.0f, 1.0f, 1, "scene_record_pairs_0.0625"},
        {0.375f, 1.0f, 1.0f, 1, "scene_record_pairs_0.375"},
        {0.51953125f, 1.0f, 1.0f, 1, "scene_record_pairs_inverted_0.5195"},
        {1.3f, 1.0f, 1.0f, 1, "scene_record_pairs_1.3"},
        {2.0f, 1.0f, 1.0f, 1, "scene_record_record_2.0"},
        {2.3f, 1.0f, 1.0f, 1, "scene_record_record_2.3"},
        {3.1f, 1.0f, 0.5f, 0, "scene_record_small_3.1"},
    };
    // The saved pictures are for the eye; the checks only catch an almost empty frame (2000 pixels
    // are about 1.5% of the area) or drawing outside the capture area.
    for (const auto& s : shots) {
        zintResetState(black);
        sceneZoomRecord(s.a, s.intensity, s.recordScale, s.clearFirst);
        saveBackBuffer(s.name);
        EXPECT_GT(litPixels(captureArea()), 2000) << s.name;
        EXPECT_EQ(readPixel(600, 300), (Pixel{0, 0, 0, 255})) << s.name << ": outside the capture";
    }
}
