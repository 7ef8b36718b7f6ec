// bench-glow: the ring and zoom glows with their composite at the three capture sizes, and the
// cost of the whole chain against its first level alone (the blurring halves the area at every
// level, so the whole chain should cost little more than the first); then the composite, which
// sums the levels through the texture units, against its reference, one pass per level: time
// and whether the window's pixels come out the same; and the ring glow, each level's eight taps
// in one pass where the driver runs GLSL, against eight blended taps a level: time and whether
// every level's texels come out the same; then the late stage's three screen layers and a
// grain-like one, laid in the composite's pass (the screens as one at level 1's size), against
// the composite with the layers drawn one by one.
#include "compose/glow.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/state.h"

#include "bench/compare.h"
#include "bench/gl_window.h"

#include <cstdlib>
#include <vector>

static const float white[4] = {1, 1, 1, 1};

// A mipmapped 256 x 256 picture of colour ramps crossed by a checker, like the late stage's
// backgrounds; with grain, random grey at alpha 12 instead, like the grain.
static Texture benchPicture(bool grain)
{
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            uint8_t* p = &pixels[(size_t(y) * 256 + x) * 4];
            const uint8_t grey = uint8_t(std::rand() & 255);
            const bool dark = ((x / 16) + (y / 16)) % 2;
            p[0] = grain ? grey : uint8_t(x);
            p[1] = grain ? grey : uint8_t(y);
            p[2] = grain ? grey : uint8_t(dark ? 40 : 220);
            p[3] = grain ? 12 : 255;
        }
    Texture tex = {0, 1, 1, 1, 256, 256, 0};
    glGenTextures(1, &tex.id);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    zintTextureUploadMipmaps(256, 256, pixels.data());
    return tex;
}

static std::vector<unsigned char> windowPixels()
{
    std::vector<unsigned char> pixels(size_t(settings.screenWidth) * settings.screenHeight * 4);
    glReadPixels(0, 0, settings.screenWidth, settings.screenHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

// The late stage's calls at t = 3.2 in the schedule's form, on bench pictures.
static void compareLateLayers(const BlurChain* chain, int width, int height)
{
    Texture picture = benchPicture(false), grain = benchPicture(true);
    const struct {
        const Texture* tex;
        float panS, panT, stretchS, stretchT, angle, alpha;
        uint32_t flags;
    } layers[] = {
        {&picture, 0.38f, 0.3f, 0.27f, 0.08f, 1123.2f, 0.31f, 0x40142},
        {&picture, -0.3f, -0.21f, 0.11f, 0.29f, 748.8f, 0.22f, 0x40142},
        {&picture, -0.21f, 0.37f, 0.48f, 0.17f, 936.0f, 0.27f, 0x40142},
        {&grain, 0.4f, 0.7f, float(width) / 256.0f, 0.75f * float(height) / 256.0f, 0.0f, 1.0f,
         0x2140},
    };
    LateLayer late[4];
    for (int i = 0; i < 4; i++) {
        const auto& l = layers[i];
        zintImageLayerAsLate(&late[i], l.tex, l.panS, l.panT, 1.0f, l.stretchS, l.stretchT,
                             l.angle, l.alpha, l.flags);
    }
    auto inThePass = [&] {
        zintGlowCompositeWithLayers(chain, 0, late, 4);
        glFinish();
    };
    auto oneByOne = [&] {
        zintGlowComposite(chain, 0);
        for (const auto& l : layers)
            zintImageLayer(l.tex, l.panS, l.panT, 1.0f, l.stretchS, l.stretchT, l.angle, l.alpha,
                           l.flags);
        glFinish();
    };
    inThePass();
    const std::vector<unsigned char> ours = windowPixels();
    oneByOne();
    const bool identical = ours == windowPixels();
    double oursSeconds, oneByOneSeconds;
    medianSecondsInTurns(15, [] {}, inThePass, oneByOne, &oursSeconds, &oneByOneSeconds);
    char what[80];
    std::snprintf(what, sizeof what, "late layers at %dx%d, %s", width, height,
                  chain->screensTarget ? "the screens laid as one" : "in the composite's pass");
    printCompare(what, oursSeconds, oneByOneSeconds, identical);
    if (!chain->screensTarget)
        return;
    // The same record without its screens target: every screen layer sampled in the pass.
    BlurChain apart = *chain;
    apart.screensTarget = 0;
    auto eachInThePass = [&] {
        zintGlowCompositeWithLayers(&apart, 0, late, 4);
        glFinish();
    };
    eachInThePass();
    const bool same = ours == windowPixels();
    double eachSeconds;
    medianSecondsInTurns(15, [] {}, inThePass, eachInThePass, &oursSeconds, &eachSeconds);
    std::snprintf(what, sizeof what, "late layers at %dx%d, screens as one against each", width,
                  height);
    printCompare(what, oursSeconds, eachSeconds, same);
    glDeleteTextures(1, &picture.id);
    glDeleteTextures(1, &grain.id);
}

// The whole window after one composite of chain, the reference's or the fast one.
static std::vector<unsigned char> compositePixels(const BlurChain* chain, int reference)
{
    glowReference = reference;
    zintGlowComposite(chain, 0);
    glowReference = 0;
    std::vector<unsigned char> pixels(size_t(settings.screenWidth) * settings.screenHeight * 4);
    glReadPixels(0, 0, settings.screenWidth, settings.screenHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

// Every texel of every level of chain, level after level.
static std::vector<unsigned char> chainTexels(const BlurChain* chain)
{
    std::vector<unsigned char> texels;
    for (int i = 0; i < chain->count; i++) {
        const Texture& level = chain->levels[i];
        std::vector<unsigned char> one((size_t)level.width * level.height * 4);
        glBindTexture(GL_TEXTURE_2D, level.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, one.data());
        texels.insert(texels.end(), one.begin(), one.end());
    }
    return texels;
}

// Something to blur: the capture area cleared to grey with a bright square.
static void paintCapture()
{
    glViewport(0, 0, settings.captureWidth, settings.captureHeight);
    glScissor(0, 0, settings.captureWidth, settings.captureHeight);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.3f, 0.3f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(settings.captureWidth / 4, settings.captureHeight / 4, settings.captureWidth / 4,
              settings.captureHeight / 4);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

int main()
{
    static const struct {
        int width, height, captureWidth, captureHeight;
    } sizes[] = {{640, 480, 512, 256}, {800, 600, 512, 512}, {1024, 768, 1024, 512}};
    for (const auto& size : sizes) {
        if (!benchWindow(size.width, size.height, size.captureWidth, size.captureHeight))
            return 1;
        loadingDone = 1;
        zintResetState(black);
        BlurChain* chain = zintBlurChain();
        BlurChain firstLevel = *chain;
        firstLevel.count = 2;
        char a[32], b[32], c[32], d[32];
        const double ring = medianSeconds(
            15, paintCapture, [&] { zintRingGlow(chain, 1, 1.0f, white); glFinish(); });
        const double ringFirst = medianSeconds(
            15, paintCapture, [&] { zintRingGlow(&firstLevel, 1, 1.0f, white); glFinish(); });
        const double zoom = medianSeconds(
            15, paintCapture, [&] { zintZoomGlow(chain, 1, 1.0f, white); glFinish(); });
        const double composite = medianSeconds(
            15, [] {}, [&] { zintGlowComposite(chain, 0); glFinish(); });
        std::printf("capture %dx%d, %d levels: ring glow %s (first level alone %s, %.2fx), "
                    "zoom glow %s, composite %s\n",
                    size.captureWidth, size.captureHeight, chain->count,
                    formatSeconds(ring, a, sizeof a), formatSeconds(ringFirst, b, sizeof b),
                    ring / ringFirst, formatSeconds(zoom, c, sizeof c),
                    formatSeconds(composite, d, sizeof d));
        std::fflush(stdout);

        // A blurred chain with every level in use, as a frame leaves it.
        paintCapture();
        zintRingGlow(chain, 1, 1.0f, white);
        const bool identical = compositePixels(chain, 0) == compositePixels(chain, 1);
        const double reference = medianSeconds(15, [] {}, [&] {
            glowReference = 1;
            zintGlowComposite(chain, 0);
            glFinish();
            glowReference = 0;
        });
        char what[64];
        std::snprintf(what, sizeof what, "glow composite at %dx%d", size.width, size.height);
        printCompare(what, composite, reference, identical);

        auto ringGlow = [&](int plain) {
            glowReference = plain;
            zintRingGlow(chain, 1, 1.0f, white);
            glFinish();
            glowReference = 0;
        };
        auto ringTexels = [&](int plain) {
            paintCapture();
            ringGlow(plain);
            return chainTexels(chain);
        };
        const bool sameLevels = ringTexels(0) == ringTexels(1);
        double ringOurs, ringReference;
        medianSecondsInTurns(
            15, paintCapture, [&] { ringGlow(0); }, [&] { ringGlow(1); }, &ringOurs,
            &ringReference);
        std::snprintf(what, sizeof what, "ring glow at %dx%d, taps %s", size.width, size.height,
                      zintGlowTapsAtOnce(chain) ? "in one pass" : "one by one (no GLSL 1.30)");
        printCompare(what, ringOurs, ringReference, sameLevels);
        if (zintGlowLaysLayers(chain))
            compareLateLayers(chain, size.width, size.height);
    }
    zintCloseWindow();
    return 0;
}
