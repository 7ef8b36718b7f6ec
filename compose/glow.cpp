// Screen targets, frame-buffer captures and the glow passes. All blurring happens on the card:
// each level is drawn as eight textured quads into the lower-left corner of the frame buffer
// at half the size of the level above and copied back into its texture, so nothing is ever
// read back to system memory.
#include "compose/glow.h"

#include "app/extensions.h"
#include "app/settings.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/state.h"

#include <cmath>
#include <cstdlib>

// The corners of the viewport quad in the order zintViewportQuad draws them, and the texture
// coordinates that show a whole target on it.
static const float quadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
static const float wholeTarget[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

int zintScreenTextureFormat()
{
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    return red + green + blue >= 32 ? GL_RGBA8 : GL_RGB8;
}

// One level-0 texture of width x height, uploaded from zeros (at least that large). Its
// scales are the same at every level of a chain, since a level holds the capture shrunk by
// as much as its own size is: texture coordinates 0..1 address what a capture fills.
static void makeTarget(Texture* tex, int width, int height, uint32_t flags,
                       const uint8_t* zeros)
{
    tex->width = width;
    tex->height = height;
    tex->flags = flags;
    tex->scaleU = (float)settings.captureWidth / settings.captureTexWidth;
    tex->scaleV = (float)settings.captureHeight / settings.captureTexHeight;
    tex->scaleW = 1.0f;
    glGenTextures(1, &tex->id);
    zintTextureBind(tex, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, zintScreenTextureFormat(), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, zeros);
}

// Zeros for the largest target; lives as long as the targets are made (start-up only).
static uint8_t* zeroPixels()
{
    return (uint8_t*)calloc((size_t)settings.captureTexWidth * settings.captureTexHeight, 4);
}

Texture* zintScreenTexture()
{
    Texture* tex = (Texture*)calloc(1, sizeof(Texture));
    uint8_t* zeros = zeroPixels();
    makeTarget(tex, settings.captureTexWidth, settings.captureTexHeight,
               TEX_CLAMP | TEX_NOMIPMAP, zeros);
    free(zeros);
    zintLoadingStep();
    return tex;
}

BlurChain* zintBlurChain()
{
    BlurChain* chain = (BlurChain*)calloc(1, sizeof(BlurChain));
    uint8_t* zeros = zeroPixels();
    const int maxLevels = (int)(sizeof(chain->levels) / sizeof(chain->levels[0]));
    int i = 0;
    for (; i < maxLevels; i++) {
        const int width = settings.captureTexWidth >> i;
        const int height = settings.captureTexHeight >> i;
        // The smallest level is 4 x 2 or 4 x 4; the record has room for 16 at most.
        if (width + height < 6)
            break;
        makeTarget(&chain->levels[i], width, height, TEX_NOMIPMAP, zeros);
    }
    chain->count = i;
    free(zeros);
    return chain;
}

void zintScreenTextureFree(Texture* tex)
{
    glDeleteTextures(1, &tex->id);
    free(tex);
}

void zintBlurChainFree(BlurChain* chain)
{
    for (int i = 0; i < chain->count; i++)
        glDeleteTextures(1, &chain->levels[i].id);
    free(chain);
}

void zintCapture(const Texture* tex)
{
    zintCaptureRegion(tex, tex->width, tex->height);
}

void zintCaptureRegion(const Texture* tex, int width, int height)
{
    zintTextureBind(tex, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

// Texture coordinates of tap j of a pass that writes level `to`: a ring shifts the whole
// square by (sin a, cos a) * radius texels; a zoom narrows it about the centre.
typedef void (*TapFn)(float out[4][2], int j, float amount, const Texture* to);

static void ringTap(float out[4][2], int j, float radius, const Texture* to)
{
    const float angle = (float)j * (float)M_PI / 4.0f;
    const float du = sinf(angle) * radius / to->width;
    const float dv = cosf(angle) * radius / to->height;
    for (int i = 0; i < 4; i++) {
        out[i][0] = (quadCorners[i][0] + 1.0f) * 0.5f + du;
        out[i][1] = (quadCorners[i][1] + 1.0f) * 0.5f + dv;
    }
}

static void zoomTap(float out[4][2], int j, float spread, const Texture*)
{
    const float half = j == 0 ? 0.5f : 0.5f / ((float)j * spread / 8.0f + 1.0f);
    for (int i = 0; i < 4; i++) {
        out[i][0] = 0.5f + quadCorners[i][0] * half;
        out[i][1] = 0.5f + quadCorners[i][1] * half;
    }
}

// The chain from the current capture area: level 0 copied, then every level the eight taps
// of the one above at half its size.
static void buildChain(BlurChain* chain, int square, float amount, const float* colour,
                       TapFn tap)
{
    zintCaptureRegion(&chain->levels[0], settings.captureWidth, settings.captureHeight);
    zintPushState();
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture* from = &chain->levels[i];
        const Texture* to = &chain->levels[i + 1];
        const int width = settings.captureWidth >> (i + 1);
        const int height = settings.captureHeight >> (i + 1);
        zintOrthoCamera(0);
        glViewport(0, 0, width, height);
        zintTextureBind(from, TEX_CLAMP);
        zintPlainDrawing();
        if (i == 0)
            glColor4f(colour[0] / 8, colour[1] / 8, colour[2] / 8, colour[3] / 8);
        else
            glColor4f(0.125f, 0.125f, 0.125f, 0.125f);
        for (int j = 0; j < 8; j++) {
            // The first tap replaces whatever an earlier pass left in the region.
            if (j == 0) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
            }
            float coordinates[4][2];
            tap(coordinates, j, amount, to);
            zintViewportQuad(coordinates);
        }
        zintCaptureRegion(to, width, height);
        if (square && i == 0) {
            // The region times its own copy: mid-tones darken far more than highlights. The
            // copy lies texel on pixel, where nearest sampling reads what linear would, for less.
            zintTextureBind(to, TEX_NEAREST);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            zintViewportQuad(wholeTarget);
            zintCaptureRegion(to, width, height);
        }
    }
    zintPopState();
}

void zintRingGlow(BlurChain* chain, int square, float radius, const float* colour)
{
    buildChain(chain, square, radius, colour, ringTap);
}

void zintZoomGlow(BlurChain* chain, int square, float spread, const float* colour)
{
    buildChain(chain, square, spread, colour, zoomTap);
}

int glowReference = 0;

// The most levels one composite pass sums: every level of a chain from a 512 x 256 capture.
static const int maxSumUnits = 8;

// How many levels each composite pass sums through the texture units: one for the reference,
// else as many as the driver has units for (one without multitexturing).
static int compositeUnits()
{
    if (glowReference || !glActiveTextureARB)
        return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return units < maxSumUnits ? units : maxSumUnits;
}

// levels[0 .. count-1] on units 0 .. count-1: the first times the primary colour, each later
// one added to the sum before it (saturating); units count .. units-1 off. Every unit's
// texture matrix takes its level's scales. Leaves unit 0 active.
static void bindSum(const Texture* levels, int count, int units)
{
    // Unit 0's binding switches unit 1 off: it goes first.
    zintTextureBind(&levels[0], TEX_CLAMP);
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        if (u >= count) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, levels[u].id);
        zintTextureParams(levels[u].flags | TEX_CLAMP);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(levels[u].scaleU, levels[u].scaleV, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    if (units > 1)
        glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Runs one texture-matrix stack operation on units 1 .. units-1, which zintPushState (the
// active unit only) does not save. Leaves unit 0 active.
static void laterUnitMatrices(int units, void (*operation)())
{
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        operation();
        glMatrixMode(GL_MODELVIEW);
    }
    if (units > 1)
        glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The reference adds one level per pass over the letterbox, each rounded into the frame
// buffer. The fast path sums the levels in the texture combiner first, as many as there are
// units (two before: pairs), and rounds once: one pass instead of eight at 640 x 480, which
// is what the software rasterizer pays for. Both sums saturate; on llvmpipe the filtered
// levels arrive in whole steps and the two paths agree pixel for pixel (bench-glow and the
// schedule's frames compare them), while a driver that filters to fractions may round a step
// apart.
void zintGlowComposite(const BlurChain* chain, uint32_t flags)
{
    const int units = compositeUnits();
    zintPushState();
    zintResetState(black);
    zintOrthoCamera(flags);
    laterUnitMatrices(units, glPushMatrix);
    const float z = nearPlane + 0.001f;
    for (int i = 0; i < chain->count; i += units) {
        const int count = chain->count - i < units ? chain->count - i : units;
        bindSum(&chain->levels[i], count, units);
        zintRenderMode(flags | RENDER_NODEPTH | RENDER_NOCULL | RENDER_ADD);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_POLYGON);
        for (int c = 0; c < 4; c++) {
            for (int u = 0; u < count; u++)
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB + u, wholeTarget[c][0], wholeTarget[c][1]);
            glVertex3f(quadCorners[c][0], quadCorners[c][1], z);
        }
        glEnd();
    }
    laterUnitMatrices(units, glPopMatrix);
    zintPopState();
}
