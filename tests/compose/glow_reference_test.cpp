// The glow's two paths at the smallest and the largest screen size. The composite: the
// reference (glowReference) adds one level per pass, exactly as zintScreenQuad adds them; the
// fast path sums as many levels as the texture units take (all of a 512-wide chain, so a
// 1024-wide one of nine levels needs a second pass) and must stay within two steps of the
// reference, leaving every later unit off and its texture matrix as found. The chain: the
// reference blends each level's eight taps one by one; the fast path draws them in one pass
// of a shader that rounds as the blending does, straight into the levels, and must give the
// same texels.
#include "app/extensions.h"
#include "app/settings.h"
#include "compose/glow.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <cstdlib>
#include <vector>

static const float warm[4] = {1.0f, 0.9f, 0.5f, 1.0f};

// Hard-edged bars of three colours over a dark capture area: every level of the blurred chain
// then holds fractions of a step that linear filtering must carry.
static void paintBars()
{
    glViewport(0, 0, settings.captureWidth, settings.captureHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, settings.captureWidth, settings.captureHeight);
    glClearColor(0.1f, 0.05f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const float bars[3][3] = {{1.0f, 0.2f, 0.1f}, {0.3f, 1.0f, 0.4f}, {0.7f, 0.7f, 1.0f}};
    for (int i = 0; i < 3; i++) {
        glScissor(settings.captureWidth * (2 * i + 1) / 8, settings.captureHeight / 5,
                  settings.captureWidth / 13, settings.captureHeight / 2);
        glClearColor(bars[i][0], bars[i][1], bars[i][2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

static std::vector<Pixel> wholeWindow()
{
    return readRegion(0, 0, settings.screenWidth, settings.screenHeight);
}

static int largestDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    int most = 0;
    for (size_t i = 0; i < a.size(); i++)
        for (int d : {a[i].r - b[i].r, a[i].g - b[i].g, a[i].b - b[i].b})
            most = std::max(most, std::abs(d));
    return most;
}

// Marks on every later unit's texture matrix, which a composite must give back.
static void markLaterUnits(int units)
{
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(float(u + 1), 1.0f, 1.0f);
    }
    glMatrixMode(GL_MODELVIEW);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Every later unit off, its matrix as markLaterUnits left it; the marks are taken off.
static void expectLaterUnitsAsMarked(int units, int width)
{
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << width << " unit " << u;
        float matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        EXPECT_EQ(matrix[0], float(u + 1)) << width << " unit " << u;
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

class GlowReference : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadingDone = 1;
    }
    void TearDown() override
    {
        glowReference = 0;
        GLTest::TearDown();
    }
};

TEST_F(GlowReference, BothPathsAgreeAtEverySizeAndLeaveTheLaterUnitsAsFound)
{
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // 640 x 480 sums its eight levels in one pass, 1024 x 768 its nine in two.
    for (const ScreenSize& size : {screenSizes[0], screenSizes[2]}) {
        useSize(size);
        // The texture units' sum, which a driver without shaders draws.
        glowShaders = 0;
        BlurChain* chain = zintBlurChain();
        glowShaders = 1;
        paintBars();
        zintRingGlow(chain, 1, 1.0f, warm);

        zintResetState(black);
        for (int i = 0; i < chain->count; i++)
            zintScreenQuad(&chain->levels[i], 1.0f, RENDER_ADD | TEX_CLAMP);
        const std::vector<Pixel> levelByLevel = wholeWindow();

        glowReference = 1;
        zintGlowComposite(chain, 0);
        EXPECT_TRUE(wholeWindow() == levelByLevel) << size.width << " reference";

        markLaterUnits(units);
        glowReference = 0;
        zintGlowComposite(chain, 0);
        const std::vector<Pixel> fast = wholeWindow();
        EXPECT_LE(largestDifference(fast, levelByLevel), 2) << size.width;
        // The blurred levels show: the composite is more than its sharp level alone.
        const int count = chain->count;
        chain->count = 1;
        zintGlowComposite(chain, 0);
        chain->count = count;
        EXPECT_GT(largestDifference(fast, wholeWindow()), 20) << size.width;
        expectLaterUnitsAsMarked(units, size.width);
        zintBlurChainFree(chain);
    }
}

// Every texel of every level of chain, level after level.
static std::vector<Pixel> chainTexels(const BlurChain* chain)
{
    std::vector<Pixel> texels;
    for (int i = 0; i < chain->count; i++) {
        glBindTexture(GL_TEXTURE_2D, chain->levels[i].id);
        int width = 0, height = 0;
        const std::vector<Pixel> level = readTextureLevel(0, &width, &height);
        texels.insert(texels.end(), level.begin(), level.end());
    }
    return texels;
}

TEST_F(GlowReference, TapsInOnePassBuildTheSameLevelsAsTapsOneByOne)
{
    // Mesa runs GLSL 1.30: the fast path must be the one taken, or the test shows nothing.
    const struct {
        const char* what;
        void (*glow)(BlurChain*, int, float, const float*);
        int square;
        float amount;
    } glows[] = {
        {"ring, squared", zintRingGlow, 1, 1.5f},
        {"zoom", zintZoomGlow, 0, 0.7f},
    };
    for (const ScreenSize& size : {screenSizes[0], screenSizes[2]}) {
        useSize(size);
        BlurChain* chain = zintBlurChain();
        ASSERT_TRUE(zintGlowTapsAtOnce(chain)) << (const char*)glGetString(GL_SHADING_LANGUAGE_VERSION);
        // Mesa has framebuffer objects: the one-pass taps draw straight into the levels.
        ASSERT_NE(chain->levelTargets[1], 0u);
        for (const auto& g : glows) {
            SCOPED_TRACE(testing::Message() << g.what << " at " << size.width);
            std::vector<Pixel> levels[2];
            for (int plain : {0, 1}) {
                zintResetState(black);
                paintBars();
                glowReference = plain;
                g.glow(chain, g.square, g.amount, warm);
                glowReference = 0;
                levels[plain] = chainTexels(chain);
            }
            EXPECT_EQ(largestDifference(levels[0], levels[1]), 0);
            // The smallest level is still lit: the taps reached every level.
            const Texture& last = chain->levels[chain->count - 1];
            const size_t lastTexels = (size_t)last.width * last.height;
            int brightest = 0;
            for (size_t i = levels[0].size() - lastTexels; i < levels[0].size(); i++)
                brightest = std::max(brightest, (int)levels[0][i].r);
            EXPECT_GT(brightest, 10);
        }
        zintBlurChainFree(chain);
    }
}

// The composite where the driver runs shaders: level 0 and the deeper levels' sum at level 1's
// size, two samples a pixel. Only the deeper levels' second filtering differs from adding the
// levels one pass each, which hard-edged bars show most.
TEST_F(GlowReference, SummedCompositeStaysNearTheLevelByLevelSum)
{
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    for (const ScreenSize& size : {screenSizes[0], screenSizes[2]}) {
        SCOPED_TRACE(size.width);
        useSize(size);
        BlurChain* chain = zintBlurChain();
        ASSERT_TRUE(zintGlowLaysLayers(chain));
        ASSERT_NE(chain->sumTarget, 0u);
        paintBars();
        zintRingGlow(chain, 1, 1.0f, warm);
        glowReference = 1;
        zintGlowComposite(chain, 0);
        glowReference = 0;
        const std::vector<Pixel> levelByLevel = wholeWindow();
        markLaterUnits(units);
        zintGlowComposite(chain, 0);
        const std::vector<Pixel> summed = wholeWindow();
        EXPECT_GE(picturePsnr(levelByLevel, summed), 45.0);
        EXPECT_LE(largestDifference(levelByLevel, summed), 20);
        // Without the deepest level the sum falls short by more than the filtering's noise.
        zintResetState(black);
        for (int i = 0; i + 1 < chain->count; i++)
            zintScreenQuad(&chain->levels[i], 1.0f, RENDER_ADD | TEX_CLAMP);
        EXPECT_GT(picturePsnr(summed, levelByLevel), picturePsnr(summed, wholeWindow()) + 3.0);
        expectLaterUnitsAsMarked(units, size.width);
        zintBlurChainFree(chain);
    }
}

// A picture with detail at every scale: colour ramps crossed by a checker of 8-texel squares.
static std::vector<Pixel> layerPicture(int side)
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const bool dark = ((x / 8) + (y / 8)) % 2;
            pixels.push_back({uint8_t(x * 255 / side), uint8_t(y * 255 / side),
                              uint8_t(dark ? 40 : 220), uint8_t(dark ? 90 : 200)});
        }
    return pixels;
}

TEST_F(GlowReference, LateLayersInTheCompositesPassMatchTheLayersDrawnOneByOne)
{
    BlurChain* chain = zintBlurChain();
    ASSERT_TRUE(zintGlowLaysLayers(chain));
    Texture picture = makeTexture(64, 64, layerPicture(64), TEX_NOMIPMAP);
    Texture repeating = makeTexture(64, 64, layerPicture(64), TEX_NOMIPMAP);
    // Panned, zoomed, stretched and turned; clamped and repeating; the three blendings. A
    // texture has one wrap and filter: the repeating layer has a texture of its own.
    const struct {
        const Texture* tex;
        float panS, panT, zoom, stretchS, stretchT, angle, alpha;
        uint32_t flags;
    } layers[] = {
        {&picture, 0.3f, -0.2f, 1.5f, 0.8f, 1.2f, 37.0f, 0.6f, 0x542},
        {&picture, -0.1f, 0.25f, 0.7f, 0.3f, 0.45f, 351.0f * 3.3f, 0.8f, 0x40142},
        {&repeating, 0.0f, 0.1f, 1.0f, 2.0f, 1.5f, -80.0f, 0.5f, 0x2140},
    };
    const int count = int(sizeof layers / sizeof layers[0]);
    LateLayer late[count];
    for (int i = 0; i < count; i++) {
        const auto& l = layers[i];
        ASSERT_TRUE(zintImageLayerAsLate(&late[i], l.tex, l.panS, l.panT, l.zoom, l.stretchS,
                                         l.stretchT, l.angle, l.alpha, l.flags));
    }
    paintBars();
    zintRingGlow(chain, 1, 1.0f, warm);
    zintGlowComposite(chain, 0);
    const std::vector<Pixel> compositeAlone = wholeWindow();
    for (const auto& l : layers)
        zintImageLayer(l.tex, l.panS, l.panT, l.zoom, l.stretchS, l.stretchT, l.angle, l.alpha,
                       l.flags);
    const std::vector<Pixel> oneByOne = wholeWindow();
    zintResetState(black);
    ASSERT_TRUE(zintGlowCompositeWithLayers(chain, 0, late, count));
    const std::vector<Pixel> inOnePass = wholeWindow();
    saveBackBuffer("late_layers_in_one_pass");
    EXPECT_LE(largestDifference(oneByOne, inOnePass), 3);
    EXPECT_GE(picturePsnr(oneByOne, inOnePass), 50.0);
    // The layers show: the pass is far from the composite alone.
    EXPECT_LT(picturePsnr(compositeAlone, inOnePass), 25.0);
    // Each layer in its place: the pass without the last differs by far more.
    zintResetState(black);
    zintGlowCompositeWithLayers(chain, 0, late, count - 1);
    EXPECT_GT(largestDifference(oneByOne, wholeWindow()), 30);
    // One texture under two wraps cannot be sampled in one pass: nothing is drawn.
    late[2].tex = &picture;
    const std::vector<Pixel> before = wholeWindow();
    EXPECT_EQ(zintGlowCompositeWithLayers(chain, 0, late, count), 0);
    EXPECT_TRUE(wholeWindow() == before);
    glDeleteTextures(1, &picture.id);
    glDeleteTextures(1, &repeating.id);
    zintBlurChainFree(chain);
}

TEST_F(GlowReference, OnlyLetterboxLayersOfOneBlendingGoIntoThePass)
{
    Texture picture = makeTexture(4, 4, layerPicture(4), TEX_NOMIPMAP);
    LateLayer layer;
    const struct {
        uint32_t flags;
        int laid;
        uint32_t blend;
    } cases[] = {
        {0x542, 1, RENDER_ADD},       {0x40142, 1, RENDER_SCREEN}, {0x2140, 1, RENDER_ALPHA},
        {0x400, 1, RENDER_ADD},       {0x4542, 0, 0},  // the capture area
        {0x1142, 0, 0},                                // multiplied
        {0x200542, 0, 0},                              // writes the stencil
        {0x0142, 0, 0},                                // opaque
        {0x2542, 0, 0},                                // two blendings
        {0x0542 | RENDER_FLAT, 0, 0},
    };
    for (const auto& c : cases) {
        const int laid = zintImageLayerAsLate(&layer, &picture, 0, 0, 1, 1, 1, 0, 1, c.flags);
        EXPECT_EQ(laid, c.laid) << std::hex << c.flags;
        if (laid) {
            EXPECT_EQ(layer.blend, c.blend) << std::hex << c.flags;
        }
    }
    glDeleteTextures(1, &picture.id);
}

TEST_F(GlowReference, AChainWithoutShadersLaysNothing)
{
    glowShaders = 0;
    BlurChain* chain = zintBlurChain();
    glowShaders = 1;
    EXPECT_FALSE(zintGlowLaysLayers(chain));
    EXPECT_FALSE(zintGlowTapsAtOnce(chain));
    paintBars();
    const std::vector<Pixel> before = wholeWindow();
    EXPECT_EQ(zintGlowCompositeWithLayers(chain, 0, nullptr, 0), 0);
    EXPECT_TRUE(wholeWindow() == before);
    zintBlurChainFree(chain);
    // The reference draws the layers one by one too.
    chain = zintBlurChain();
    glowReference = 1;
    EXPECT_FALSE(zintGlowLaysLayers(chain));
    glowReference = 0;
    EXPECT_TRUE(zintGlowLaysLayers(chain));
    zintBlurChainFree(chain);
}

// A run of screen layers is laid as one, drawn at level 1's size: the product of what each
// keeps changes slowly where the layers are magnified pictures, as the late stage's are.
TEST_F(GlowReference, ARunOfScreenLayersLaidAsOneStaysNearThemOneByOne)
{
    BlurChain* chain = zintBlurChain();
    ASSERT_NE(chain->screensTarget, 0u);
    Texture picture = makeTexture(64, 64, layerPicture(64), TEX_NOMIPMAP);
    const struct {
        float panS, panT, stretchS, stretchT, angle, alpha;
    } screens[] = {
        {0.38f, 0.3f, 0.27f, 0.18f, 1123.2f, 0.6f},
        {-0.3f, -0.21f, 0.21f, 0.29f, 748.8f, 0.5f},
        {-0.21f, 0.37f, 0.38f, 0.17f, 936.0f, 0.7f},
    };
    LateLayer late[3];
    for (int i = 0; i < 3; i++) {
        const auto& l = screens[i];
        ASSERT_TRUE(zintImageLayerAsLate(&late[i], &picture, l.panS, l.panT, 1.0f, l.stretchS,
                                         l.stretchT, l.angle, l.alpha, 0x40142));
    }
    paintBars();
    zintRingGlow(chain, 1, 1.0f, warm);
    zintGlowComposite(chain, 0);
    const std::vector<Pixel> compositeAlone = wholeWindow();
    for (const auto& l : screens)
        zintImageLayer(&picture, l.panS, l.panT, 1.0f, l.stretchS, l.stretchT, l.angle, l.alpha,
                       0x40142);
    const std::vector<Pixel> oneByOne = wholeWindow();
    zintResetState(black);
    ASSERT_TRUE(zintGlowCompositeWithLayers(chain, 0, late, 3));
    const std::vector<Pixel> asOne = wholeWindow();
    saveBackBuffer("screens_laid_as_one");
    EXPECT_GE(picturePsnr(oneByOne, asOne), 40.0);
    EXPECT_LT(picturePsnr(compositeAlone, asOne), 25.0);
    // Each screen in the pass (the record without its screens target) is nearer still: what
    // laying them as one adds is the coarser sampling alone.
    BlurChain apart = *chain;
    apart.screensTarget = 0;
    zintResetState(black);
    ASSERT_TRUE(zintGlowCompositeWithLayers(&apart, 0, late, 3));
    const std::vector<Pixel> each = wholeWindow();
    EXPECT_GE(picturePsnr(oneByOne, each), 50.0);
    EXPECT_FALSE(each == asOne);
    glDeleteTextures(1, &picture.id);
    zintBlurChainFree(chain);
}
