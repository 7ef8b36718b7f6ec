// The glow's two paths at the smallest and the largest screen size. The composite: the
// reference (glowReference) adds one level per pass, exactly as zintScreenQuad adds them; the
// fast path sums as many levels as the texture units take (all of a 512-wide chain, so a
// 1024-wide one of nine levels needs a second pass) and must stay within two steps of the
// reference, leaving every later unit off and its texture matrix as found. The chain: the
// reference blends each level's eight taps one by one; the fast path draws them in one pass
// of a shader that rounds as the blending does, and must give the same texels.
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

        // Marks on every later unit's texture matrix, which the fast path must give back.
        for (int u = 1; u < units; u++) {
            glActiveTextureARB(GL_TEXTURE0_ARB + u);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glScalef(float(u + 1), 1.0f, 1.0f);
        }
        glMatrixMode(GL_MODELVIEW);
        glActiveTextureARB(GL_TEXTURE0_ARB);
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
        for (int u = 1; u < units; u++) {
            glActiveTextureARB(GL_TEXTURE0_ARB + u);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << size.width << " unit " << u;
            float matrix[16];
            glGetFloatv(GL_TEXTURE_MATRIX, matrix);
            EXPECT_EQ(matrix[0], float(u + 1)) << size.width << " unit " << u;
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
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
