// The text scenes: the face pattern's tile count, the strobe and the multiplied pattern on
// read-back pixels with solid stand-in pictures, and both scenes with the real pictures of
// data/ saved for looking at.
#include "scenes/text.h"

#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "scenes/glyph_word.h"
#include "texture/builders.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>

TEST(FaceTextTiles, SweepOncePerPattern)
{
    const struct {
        float a, tiles;
    } cases[] = {
        {0.0f, 48.0f}, {0.25f, 95.9f}, {0.5f, 48.0f}, {0.75f, 0.1f}, {1.75f, 0.1f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(zintFaceTextTiles(c.a), c.tiles, 1e-3f) << c.a;
}

// Every picture the text scenes read, saved and put back around each test.
struct TextPictures {
    Texture *valot, *face, *pattern, *panel, *raveon, *ttest;
    Mesh *box, *tile;
};

static TextPictures currentPictures()
{
    return {valotpallot3, faceAtlas, palloteksture[0], palloteksture[1], raveon64, ttest[0],
            unitBox, unitTile};
}

static void installPictures(const TextPictures& p)
{
    valotpallot3 = p.valot;
    faceAtlas = p.face;
    palloteksture[0] = p.pattern;
    palloteksture[1] = p.panel;
    raveon64 = p.raveon;
    ttest[0] = p.ttest;
    unitBox = p.box;
    unitTile = p.tile;
}

class TextScene : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The meshes of the loading sequence, made once the window is there.
        if (!meshes.box) {
            loadingDone = 1;
            meshes.box = zintMeshBox(1.0f, RENDER_FLAT);
            meshes.tile = zintMeshPlane(1, 1, Vec3{1.0f, -1.0f, 1.0f}, RENDER_FLAT);
        }
        saved = currentPictures();
    }
    void TearDown() override
    {
        installPictures(saved);
        for (const Texture& texture : solids)
            glDeleteTextures(1, &texture.id);
        GLTest::TearDown();
    }
    // A 4 x 4 texture of one grey, kept until the test ends.
    Texture* solid(uint8_t grey)
    {
        solids.push_back(makeTexture(4, 4, std::vector<Pixel>(16, Pixel{grey, grey, grey, 255}),
                                     TEX_NOMIPMAP));
        return &solids.back();
    }
    // Every picture a solid grey, the word's too.
    void installSolids(uint8_t valot, uint8_t face, uint8_t pattern)
    {
        solids.reserve(8);
        installPictures({solid(valot), solid(face), solid(pattern), solid(255), solid(255),
                         solid(0), meshes.box, meshes.tile});
    }

    TextPictures saved;
    std::vector<Texture> solids;
    static struct Meshes {
        Mesh *box, *tile;
    } meshes;
};
TextScene::Meshes TextScene::meshes = {nullptr, nullptr};

// A corner of the capture area that the word and its panel never reach.
static Pixel groundPixel()
{
    return readPixel(6, 6);
}

TEST_F(TextScene, StrobeJumpsEightTimesABeatAndFalls)
{
    installSolids(255, 0, 0);
    const struct {
        float a, intensity;
        int grey;
    } cases[] = {
        {0.0f, 1.0f, 255},                  // 4 clamped to full
        {3.0f / 128, 1.0f, 255},            // every 1/128 pattern again
        {(5.0f + 0.875f) / 128, 1.0f, 128}, // 4 * 0.125: half
        {(5.0f + 0.75f) / 128, 0.25f, 64},  // a quarter of the strength, three quarters down
        {1.0f / 128, 0.0f, 0},              // no strength: black ground, black picture
    };
    for (const auto& c : cases) {
        sceneStrobeText(c.a, c.intensity);
        const Pixel p = groundPixel();
        EXPECT_NEAR(p.r, c.grey, 2) << c.a << " " << c.intensity;
        EXPECT_EQ(p.r, p.b) << c.a;
    }
}

TEST_F(TextScene, FaceHalfBrightTimesThePatternAtAnyStrength)
{
    installSolids(0, 255, 128);
    const struct {
        float a, intensity;
        int grey;
    } cases[] = {
        {0.0f, 1.0f, 64},    // 255 at half brightness, times 128/255
        {0.3f, 1.0f, 64},    // wherever the layers have turned to
        {0.3f, 2.0f, 128},   // twice the strength: the face at full
        {0.3f, 0.0f, 0},     // no strength: black
    };
    for (const auto& c : cases) {
        sceneFaceText(c.a, c.intensity);
        EXPECT_NEAR(groundPixel().g, c.grey, 2) << c.a << " " << c.intensity;
    }
}

TEST_F(TextScene, DrawOnlyIntoTheCaptureArea)
{
    installSolids(255, 255, 255);
    for (void (*scene)(float, float) : {sceneStrobeText, sceneFaceText}) {
        glClear(GL_COLOR_BUFFER_BIT);
        scene(0.01f, 1.0f);
        EXPECT_EQ(readPixel(600, 300), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(readPixel(520, 100), (Pixel{0, 0, 0, 255}));
        EXPECT_NE(readPixel(500, 250), (Pixel{0, 0, 0, 255}));
    }
}

TEST_F(TextScene, BothEndWithTheWordOfTheBeatInTheMiddle)
{
    // Black pictures under the word: only the word and its panel can light a pixel.
    installSolids(0, 0, 0);
    const struct {
        float a;
        bool lit;
    } moments[] = {
        {1.0f / 16, false},       // on the beat the word has no size and the panel adds black
        {1.5f / 16, true},        // mid-beat: full size
        {2.0f + 9.25f / 16, true},
    };
    for (void (*scene)(float, float) : {sceneStrobeText, sceneFaceText})
        for (const auto& m : moments) {
            scene(m.a, 1.0f);
            const Pixel middle = readPixel(256, 128);
            EXPECT_EQ(middle.g > 100, m.lit) << m.a << " " << middle;
            EXPECT_EQ(groundPixel(), (Pixel{0, 0, 0, 255})) << m.a;
        }
}

// The real pictures of data/ (the tests run in the build folder), loaded once.
static TextPictures realPictures()
{
    static TextPictures real = {};
    if (!real.valot) {
        const Vec3 once = {1.0f, 1.0f, 1.0f};
        real.valot = zintTextureFromJpeg("data/valotpallot3.jpg", nullptr, once, TEX_NOMIPMAP);
        real.face = zintBlurAtlasFromJpeg("data/face_c.jpg", "data/face_a.jpg", 0);
        real.pattern = zintTextureFromJpeg("data/palloteksture.jpg", nullptr, once, TEX_NOMIPMAP);
        real.panel = zintTextureFromJpeg("data/palloteksture2.jpg", nullptr, once, TEX_NOMIPMAP);
        real.raveon = zintTextureFromJpeg("data/raveon64.jpg", nullptr, once, TEX_NOMIPMAP);
        real.ttest = zintTextureFromJpeg("data/ttest1.jpg", nullptr, once, TEX_NOMIPMAP);
    }
    return real;
}

TEST_F(TextScene, WithTheRealPicturesTheWordStandsOutOfAVisibleBackdrop)
{
    TextPictures real = realPictures();
    real.box = meshes.box;
    real.tile = meshes.tile;
    installPictures(real);
    const struct {
        const char* name;
        void (*scene)(float, float);
    } scenes[] = {{"strobe", sceneStrobeText}, {"face", sceneFaceText}};
    // Mid-beat, a quarter in, and just after the beat, where the word has nearly no size.
    const float times[] = {6.0f + 2.5f / 16, 0.75f + 0.25f / 16, 1.0f + 0.02f / 16};
    for (const auto& s : scenes)
        for (float a : times) {
            glClear(GL_COLOR_BUFFER_BIT);
            s.scene(a, 1.0f);
            char name[64];
            snprintf(name, sizeof name, "text-%s-%.4f", s.name, a);
            saveBackBuffer(name);
            const std::vector<Pixel> area = readRegion(0, 0, 512, 256);
            long sum = 0;
            for (const Pixel& p : area)
                sum += p.r + p.g + p.b;
            EXPECT_GT(sum / long(area.size()), 30) << name << ": too dark";
            EXPECT_LT(sum / long(area.size()), 700) << name << ": washed out";
        }
}
