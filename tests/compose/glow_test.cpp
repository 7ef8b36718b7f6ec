// Screen targets, captures, the ring and zoom glows and their composite, read back from the
// chain's textures and from a 640 x 480 window, whose capture area is the lower-left 512 x 256
// pixels and whose letterbox is (0, 60, 640, 360).
#include "app/extensions.h"
#include "app/settings.h"
#include "compose/glow.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

class Glow : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A loading frame would draw over what the tests read back.
        loadingDone = 1;
    }
    void TearDown() override
    {
        release();
        GLTest::TearDown();
    }
    // zintScreenTexture and zintBlurChain, freed by release() or when the test ends.
    Texture* screenTexture()
    {
        targets.push_back(zintScreenTexture());
        return targets.back();
    }
    BlurChain* blurChain()
    {
        chains.push_back(zintBlurChain());
        return chains.back();
    }
    // Frees them while the window they were made in is still open.
    void release()
    {
        for (Texture* target : targets)
            zintScreenTextureFree(target);
        for (BlurChain* chain : chains)
            zintBlurChainFree(chain);
        targets.clear();
        chains.clear();
    }
    std::vector<Texture*> targets;
    std::vector<BlurChain*> chains;
};

static const float white[4] = {1, 1, 1, 1};
static const float nothing[4] = {0, 0, 0, 0};

// The rectangle x0..x1, y0..y1 (in -1..1 over the capture area) in an untextured colour.
static void paintCapture(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    zintPushState();
    zintOrthoCamera(RENDER_TOCAPTURE);
    zintRenderMode(RENDER_NODEPTH | RENDER_NOCULL);
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, nearPlane + 0.001f);
    glVertex3f(x1, y0, nearPlane + 0.001f);
    glVertex3f(x1, y1, nearPlane + 0.001f);
    glVertex3f(x0, y1, nearPlane + 0.001f);
    glEnd();
    zintPopState();
}

// The texels of level i of chain, bottom row first.
static std::vector<Pixel> levelTexels(const BlurChain* chain, int i, int* width, int* height)
{
    zintTextureBind(&chain->levels[i], 0);
    return readTextureLevel(0, width, height);
}

// Level i's texel at (u, v) of the captured proportion, both 0..1.
static Pixel levelAt(const BlurChain* chain, int i, float u, float v)
{
    int width = 0, height = 0;
    const std::vector<Pixel> texels = levelTexels(chain, i, &width, &height);
    const int x = int(u * (settings.captureWidth >> i));
    const int y = int(v * (settings.captureHeight >> i));
    return texels[(size_t)y * width + x];
}

static int brightest(const std::vector<Pixel>& pixels)
{
    int most = 0;
    for (const Pixel& p : pixels)
        most = std::max({most, int(p.r), int(p.g), int(p.b)});
    return most;
}

typedef void (*GlowFn)(BlurChain*, int, float, const float*);

static const struct {
    const char* name;
    GlowFn glow;
} glows[] = {
    {"ring", zintRingGlow},
    {"zoom", zintZoomGlow},
};

TEST_F(Glow, ChainHalvesDownToFourTexelsAtEveryCaptureSize)
{
    const struct {
        int size;  // index into screenSizes
        int count;
        int lastWidth, lastHeight;
    } cases[] = {
        {1, 8, 4, 4},  // 800 x 600: 512 x 512
        {2, 9, 4, 2},  // 1024 x 768: 1024 x 512
        {0, 8, 4, 2},  // 640 x 480: 512 x 256; last, so later tests keep this window
    };
    for (const auto& c : cases) {
        release();
        useSize(screenSizes[c.size]);
        const std::string what = std::to_string(screenSizes[c.size].width) + " wide";
        // An ordinary 8/8/8 frame buffer gets targets without alpha.
        EXPECT_EQ(zintScreenTextureFormat(), GL_RGB8) << what;

        loadingDone = 0;
        loadProgress = 0.0f;
        const Texture* target = screenTexture();
        EXPECT_FLOAT_EQ(loadProgress, 0.1f) << what << ": a target is one loading step";
        const BlurChain* chain = blurChain();
        EXPECT_FLOAT_EQ(loadProgress, 0.1f) << what << ": a chain is no loading step";
        loadingDone = 1;

        EXPECT_EQ(target->width, screenSizes[c.size].captureWidth) << what;
        EXPECT_EQ(target->height, screenSizes[c.size].captureHeight) << what;
        EXPECT_EQ(target->flags, TEX_CLAMP | TEX_NOMIPMAP) << what;
        int width = 0, height = 0;
        zintTextureBind(target, 0);
        EXPECT_EQ(brightest(readTextureLevel(0, &width, &height)), 0) << what << ": starts black";

        ASSERT_EQ(chain->count, c.count) << what;
        for (int i = 0; i < chain->count; i++) {
            const Texture& level = chain->levels[i];
            EXPECT_EQ(level.width, screenSizes[c.size].captureWidth >> i) << what << " level " << i;
            EXPECT_EQ(level.height, screenSizes[c.size].captureHeight >> i) << what << " level " << i;
            EXPECT_EQ(level.flags, TEX_NOMIPMAP) << what << " level " << i;
            EXPECT_EQ(level.scaleU, 1.0f) << what << " level " << i;
            EXPECT_EQ(level.scaleV, 1.0f) << what << " level " << i;
            zintTextureBind(&level, 0);
            GLint stored[3] = {};
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &stored[0]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &stored[1]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &stored[2]);
            EXPECT_EQ(stored[0], level.width) << what << " level " << i;
            EXPECT_EQ(stored[1], level.height) << what << " level " << i;
            EXPECT_EQ(stored[2], GL_RGB8) << what << " level " << i;
        }
        const Texture& last = chain->levels[chain->count - 1];
        EXPECT_EQ(last.width, c.lastWidth) << what;
        EXPECT_EQ(last.height, c.lastHeight) << what;
    }
}

TEST_F(Glow, CaptureCopiesTheLowerLeftCornerAndARegionOnlyItself)
{
    const Texture* target = screenTexture();
    // Quadrants of distinct colours, so a flipped or shifted copy shows.
    paintCapture(-1, -1, 0, 0, 1, 0, 0);
    paintCapture(0, -1, 1, 0, 0, 1, 0);
    paintCapture(-1, 0, 0, 1, 0, 0, 1);
    paintCapture(0, 0, 1, 1, 1, 1, 0);
    zintCapture(target);
    int width = 0, height = 0;
    zintTextureBind(target, 0);
    std::vector<Pixel> texels = readTextureLevel(0, &width, &height);
    ASSERT_EQ(width, 512);
    EXPECT_EQ(texels, readRegion(0, 0, 512, 256));

    // A region leaves the rest of the target as it was.
    paintCapture(-1, -1, 1, 1, 1, 1, 1);
    zintCaptureRegion(target, 16, 8);
    zintTextureBind(target, 0);
    const std::vector<Pixel> after = readTextureLevel(0, &width, &height);
    EXPECT_EQ(after[0], (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(after[7 * 512 + 15], (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(after[8 * 512 + 15], texels[8 * 512 + 15]) << "above the region";
    EXPECT_EQ(after[7 * 512 + 16], texels[7 * 512 + 16]) << "right of the region";
}

TEST_F(Glow, BlackCaptureStaysBlack)
{
    BlurChain* chain = blurChain();
    for (const auto& g : glows) {
        // Stale white everywhere, the capture area black.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        paintCapture(-1, -1, 1, 1, 0, 0, 0);
        g.glow(chain, 1, 1.0f, white);
        for (int i = 0; i < chain->count; i++) {
            int width = 0, height = 0;
            EXPECT_EQ(brightest(levelTexels(chain, i, &width, &height)), 0)
                << g.name << " level " << i;
        }
        zintGlowComposite(chain, 0);
        EXPECT_EQ(brightest(readRegion(0, 0, 640, 480)), 0) << g.name << " composite";
    }
}

TEST_F(Glow, ZeroColourLeavesOnlyTheSharpLevel)
{
    BlurChain* chain = blurChain();
    // Left half red, right half green: any blurred level mixes them near the border.
    const struct {
        const float* colour;
        bool glowing;
    } cases[] = {{nothing, false}, {white, true}};
    for (const auto& g : glows) {
        for (const auto& c : cases) {
            const std::string what = std::string(g.name) + (c.glowing ? " white" : " zero");
            paintCapture(-1, -1, 0, 1, 0.6f, 0, 0);
            paintCapture(0, -1, 1, 1, 0, 0.6f, 0);
            g.glow(chain, 1, 1.0f, c.colour);
            if (!c.glowing) {
                for (int i = 1; i < chain->count; i++) {
                    int width = 0, height = 0;
                    EXPECT_EQ(brightest(levelTexels(chain, i, &width, &height)), 0)
                        << what << " level " << i;
                }
            }
            zintGlowComposite(chain, 0);
            // 12 capture pixels left of the border, scaled into the letterbox.
            const Pixel nearBorder = readPixel(305, 240);
            const Pixel farLeft = readPixel(40, 240);
            if (c.glowing) {
                EXPECT_GT(nearBorder.g, 0) << what << ": the glow carries green over";
                EXPECT_GT(farLeft.r, 153) << what << ": the glow adds to the sharp copy";
            } else {
                EXPECT_EQ(nearBorder, (Pixel{153, 0, 0, 255})) << what;
                EXPECT_EQ(farLeft, (Pixel{153, 0, 0, 255})) << what;
                EXPECT_EQ(readPixel(600, 240), (Pixel{0, 153, 0, 255})) << what;
            }
            // Letterbox bars stay black, intermediate images included.
            EXPECT_EQ(brightest(readRegion(0, 0, 640, 60)), 0) << what << " lower bar";
        }
    }
}

TEST_F(Glow, SquaringDarkensMidGreyInTheFirstLevel)
{
    BlurChain* chain = blurChain();
    const float halfRed[4] = {0.5f, 1, 1, 1};
    const struct {
        int square;
        const float* colour;
        int red, green;
    } cases[] = {
        {1, white, 64, 64},     // 0.5 squared
        {0, white, 128, 128},   // unsquared: the ring of a flat area is the area
        {1, halfRed, 16, 64},   // tinted first, then squared
    };
    for (const auto& g : glows) {
        for (const auto& c : cases) {
            paintCapture(-1, -1, 1, 1, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
            g.glow(chain, c.square, 1.0f, c.colour);
            const Pixel centre = levelAt(chain, 1, 0.5f, 0.5f);
            EXPECT_NEAR(centre.r, c.red, 2) << g.name << " square " << c.square;
            EXPECT_NEAR(centre.g, c.green, 2) << g.name << " square " << c.square;
            // Deeper levels blur a flat area into itself.
            EXPECT_NEAR(levelAt(chain, 3, 0.5f, 0.5f).g, c.green, 3) << g.name;
        }
    }
}

TEST_F(Glow, FirstTapReplacesTheRegion)
{
    BlurChain* chain = blurChain();
    // White only in the lower-left quarter of the capture: exactly the region level 1 is
    // drawn into, and the region of level 2 is the white lower-left of level 1. A first tap
    // that added instead of replacing would leave those stale pixels in the upper right.
    paintCapture(-1, -1, 0, 0, 1, 1, 1);
    zintRingGlow(chain, 1, 1.0f, white);
    for (int i = 1; i <= 3; i++) {
        EXPECT_GT(levelAt(chain, i, 0.2f, 0.2f).g, 240) << "level " << i << " lower left";
        EXPECT_LT(levelAt(chain, i, 0.8f, 0.8f).g, 2) << "level " << i << " upper right";
    }
}

TEST_F(Glow, ZoomGlowMagnifiesAboutTheCentre)
{
    BlurChain* chain = blurChain();
    // A band at u 0.6..0.65, full height. Tap j magnifies by 1 + j / 8, spreading the band
    // outwards up to u 0.78, never towards the centre and never across it.
    const struct {
        float u;
        int minimum, maximum;
        const char* where;
    } probes[] = {
        {0.70f, 128, 192, "outside the band, where taps 3 to 7 land"},
        {0.62f, 48, 96, "on the band: taps 0 and 1"},
        {0.57f, 0, 2, "between the centre and the band"},
        {0.80f, 0, 2, "beyond the strongest tap"},
        {0.30f, 0, 2, "the mirror side"},
    };
    paintCapture(0.2f, -1, 0.3f, 1, 1, 1, 1);
    zintZoomGlow(chain, 0, 1.0f, white);
    for (const auto& p : probes) {
        const Pixel texel = levelAt(chain, 1, p.u, 0.5f);
        EXPECT_GE(texel.g, p.minimum) << p.where;
        EXPECT_LE(texel.g, p.maximum) << p.where;
    }
    // The ring glow of the same band only widens it by a texel.
    paintCapture(-1, -1, 1, 1, 0, 0, 0);
    paintCapture(0.2f, -1, 0.3f, 1, 1, 1, 1);
    zintRingGlow(chain, 0, 1.0f, white);
    EXPECT_LT(levelAt(chain, 1, 0.70f, 0.5f).g, 2);
}

// The largest difference between a level's texels and their mirror images left to right
// (across = 1) or top to bottom (across = 0).
static int mirrorDifference(const BlurChain* chain, int i, int across)
{
    int width = 0, height = 0;
    const std::vector<Pixel> texels = levelTexels(chain, i, &width, &height);
    int most = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Pixel& a = texels[(size_t)y * width + x];
            const Pixel& b = across ? texels[(size_t)y * width + (width - 1 - x)]
                                    : texels[(size_t)(height - 1 - y) * width + x];
            most = std::max({most, abs(a.r - b.r), abs(a.g - b.g), abs(a.b - b.b)});
        }
    }
    return most;
}

TEST_F(Glow, BothGlowsSpreadEvenlyToEverySide)
{
    BlurChain* chain = blurChain();
    // A white square in the middle of the capture (capture pixels 192..319 by 96..159). The
    // ring's eight taps go all round and the zoom's taps grow about the centre, so every level
    // is its own mirror image both ways: a tap angle that covers half a circle, or a flipped
    // offset, smears the square to one side.
    for (const auto& g : glows) {
        paintCapture(-1, -1, 1, 1, 0, 0, 0);
        paintCapture(-0.25f, -0.25f, 0.25f, 0.25f, 1, 1, 1);
        g.glow(chain, 1, 1.0f, white);
        for (int i = 1; i < chain->count; i++) {
            int width = 0, height = 0;
            EXPECT_GT(brightest(levelTexels(chain, i, &width, &height)), 16)
                << g.name << " level " << i;
            EXPECT_LE(mirrorDifference(chain, i, 1), 2) << g.name << " level " << i << " left to right";
            EXPECT_LE(mirrorDifference(chain, i, 0), 2) << g.name << " level " << i << " top to bottom";
        }
    }
}

// A test card: white disc, colour bars, a grey ramp and thin lines.
static void paintTestCard()
{
    paintCapture(-1, -1, 1, 1, 0, 0, 0);
    const float bars[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    for (int i = 0; i < 6; i++)
        paintCapture(-0.9f + 0.3f * i, -0.9f, -0.65f + 0.3f * i, -0.4f, bars[i][0], bars[i][1],
                     bars[i][2]);
    for (int i = 0; i < 8; i++) {
        const float grey = (i + 1) / 8.0f;
        paintCapture(-0.9f + 0.225f * i, -0.3f, -0.7f + 0.225f * i, -0.1f, grey, grey, grey);
    }
    for (int i = 0; i < 5; i++)
        paintCapture(0.3f + 0.12f * i, 0.1f, 0.31f + 0.12f * i, 0.9f, 1, 1, 1);
    zintPushState();
    zintOrthoCamera(RENDER_TOCAPTURE);
    zintRenderMode(RENDER_NODEPTH | RENDER_NOCULL);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POLYGON);
    for (int i = 0; i < 48; i++) {
        const float a = i * 2.0f * (float)M_PI / 48;
        glVertex3f(-0.45f + 0.2f * cosf(a), 0.5f + 0.4f * sinf(a), nearPlane + 0.001f);
    }
    glEnd();
    zintPopState();
}

TEST_F(Glow, PicturesOfBothGlowsAtAFewColours)
{
    BlurChain* chain = blurChain();
    const float warm[4] = {1.0f, 0.7f, 0.4f, 1.0f};
    const float dim[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const struct {
        const char* name;
        const float* colour;
    } colours[] = {{"white", white}, {"warm", warm}, {"dim", dim}};
    paintTestCard();
    saveBackBuffer("glow-card");
    for (const auto& g : glows) {
        for (const auto& c : colours) {
            paintTestCard();
            g.glow(chain, 1, 1.0f, c.colour);
            zintGlowComposite(chain, 0);
            saveBackBuffer(std::string("glow-") + g.name + "-" + c.name);
            EXPECT_GT(brightest(readRegion(0, 60, 640, 360)), 200) << g.name << " " << c.name;
        }
    }
}

// The composite's reference: every level its own additive pass, as the levels are defined.
static std::vector<Pixel> compositeLevelByLevel(const BlurChain* chain)
{
    zintResetState(black);
    for (int i = 0; i < chain->count; i++)
        zintScreenQuad(&chain->levels[i], 1.0f, RENDER_ADD | TEX_CLAMP);
    return readRegion(0, 0, 640, 480);
}

TEST_F(Glow, CompositeMatchesLevelByLevelSumAndLeavesTheSecondUnitAsFound)
{
    // The texture units' sum, which a driver without shaders draws.
    glowShaders = 0;
    BlurChain* chain = blurChain();
    glowShaders = 1;
    const int full = chain->count;
    // Odd and even level counts: the levels go in pairs, an odd one last on its own.
    for (int count : {full, full - 1, 1}) {
        paintTestCard();
        zintRingGlow(chain, 0, 2.0f, white);
        chain->count = count;
        const std::vector<Pixel> expected = compositeLevelByLevel(chain);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(3.0f, 3.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        zintGlowComposite(chain, 0);
        EXPECT_TRUE(readRegion(0, 0, 640, 480) == expected) << count << " levels";
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << count << " levels";
        float matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        EXPECT_EQ(matrix[0], 3.0f) << count << " levels";
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    chain->count = full;
}
