// Sprite quads: the draw list of zintSpriteOrder turned into vertex, colour and texture
// coordinate arrays in the scratch arena, one batch at a time, each batch one indexed draw.
#include "geometry/sprites.h"

#include "app/arena.h"
#include "app/extensions.h"
#include "app/fatal.h"
#include "app/stopwatch.h"
#include "render/state.h"
#include "texture/blur_atlas.h"

#include <cmath>
#include <cstdlib>

// ---- shared between calls --------------------------------------------------------------------

// 0, 1, 2, ... for every batch: grown to the largest batch seen, never shrunk or freed.
static uint32_t* spriteIndices = nullptr;
static int spriteIndexCount = 0;

// The whole texture, in corner order, for sprites that are not blur-level blends.
static const float wholeTile[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
// Stands for the level after the last one: its weight is always 0, so any corners would do.
static const float noTile[8] = {};

// Corner order as the camera sees it: top left, top right, bottom right, bottom left (in
// steps of right and up). Clockwise on screen, hence no culling.
static const float cornerSteps[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};

// ---- one call --------------------------------------------------------------------------------

// Where the call's quads land in window pixels, to leave out those that can reach no pixel
// centre: in a particle cloud seen from afar nearly every sprite is a fraction of a pixel
// wide, and each one the driver takes costs a transformed quad and a set-up triangle pair
// although it adds nothing to the picture.
struct ScreenTest {
    int on;              // 0: every quad is sent (multisampling, smoothing, polygon modes)
    double matrix[16];   // projection times modelview, column-major as GL keeps them
    double viewport[4];  // x, y, width, height
};

// What every batch of a call shares.
struct SpriteCall {
    const Vec3* positions;
    const float* sizes;
    const float* colours;
    const Texture* texture;
    Vec3 right, up;
    float focus, size, brightness;
    int flags;
    uint32_t renderFlags;
    ScreenTest screen;
};

// Per-corner arrays of one batch, from the scratch arena.
struct SpriteArrays {
    float* vertices;   // 3 per corner
    float* colours;    // 4 per corner
    float* texCoords0; // 2 per corner, unit 0
    float* texCoords1; // 2 per corner, unit 1 (blur levels only)
};

static void ensureIndices(int count)
{
    if (spriteIndexCount >= count)
        return;
    std::free(spriteIndices);
    spriteIndices = (uint32_t*)std::malloc(sizeof(uint32_t) * (size_t)count);
    if (!spriteIndices)
        zintFatal("out of memory for the sprite index buffer");
    for (int i = 0; i < count; i++)
        spriteIndices[i] = (uint32_t)i;
    spriteIndexCount = count;
}

int spritesDrawAll = 0;

// How far a corner may lie from where the rasterizer puts it, in pixels: far more than the
// snapping of 4 subpixel bits (GL's least) and single-precision transforms can move it.
static const double cornerSlack = 0.125;

// The test only holds for plain filled single-sample polygons: samples off the pixel centre,
// coverage from smoothing, or outlines may reach a pixel a quad's centres miss.
static ScreenTest screenTest()
{
    ScreenTest test = {};
    if (spritesDrawAll)
        return test;
    GLint sampleBuffers = 0, polygonModes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_SAMPLE_BUFFERS_ARB, &sampleBuffers);
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    if (sampleBuffers > 0 || glIsEnabled(GL_POLYGON_SMOOTH) || polygonModes[0] != GL_FILL ||
        polygonModes[1] != GL_FILL)
        return test;
    float modelview[16], projection[16], viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_VIEWPORT, viewport);
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
                sum += (double)projection[k * 4 + row] * modelview[col * 4 + k];
            test.matrix[col * 4 + row] = sum;
        }
    for (int i = 0; i < 4; i++)
        test.viewport[i] = viewport[i];
    test.on = 1;
    return test;
}

// Whether the interval lo..hi (pixels, finite, widened by the slack) holds no pixel centre
// k + 0.5: the highest centre not above its top lies below its bottom. Beyond 2^52 the
// answer would not be worth the arithmetic: such a quad is drawn.
static bool missesCentres(double lo, double hi)
{
    const double top = hi + cornerSlack - 0.5;
    if (!(std::fabs(top) < 4.5e15))
        return false;
    double k = (double)(long long)top; // floor, without a library call per sprite
    if (k > top)
        k -= 1.0;
    return k < lo - cornerSlack - 0.5;
}

// True only when the quad of four corners (3 floats each) certainly covers no pixel centre:
// every corner in front of the eye, and its window bounds missing every centre column or
// every centre row. Anything in doubt (a corner at or behind the eye, NaN) is drawn.
static bool coversNoPixel(const ScreenTest& test, const float* corners)
{
    if (!test.on)
        return false;
    const double* m = test.matrix;
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int c = 0; c < 4; c++) {
        const double x = corners[c * 3], y = corners[c * 3 + 1], z = corners[c * 3 + 2];
        const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(w > 0.0))
            return false;
        const double half = 0.5 / w;
        for (int axis = 0; axis < 2; axis++) {
            const double clip = m[axis] * x + m[4 + axis] * y + m[8 + axis] * z + m[12 + axis];
            const double window =
                test.viewport[axis] + (clip * half + 0.5) * test.viewport[2 + axis];
            if (window != window)
                return false;
            lo[axis] = window < lo[axis] ? window : lo[axis];
            hi[axis] = window > hi[axis] ? window : hi[axis];
        }
    }
    for (int axis = 0; axis < 2; axis++)
        if (!std::isfinite(hi[axis] - lo[axis]))
            return false;
    return missesCentres(lo[0], hi[0]) || missesCentres(lo[1], hi[1]);
}

// Writes the quads of n draw-list entries; returns how many were written (tiny sprites and
// those that reach no pixel none).
static int writeQuads(const SpriteCall* call, const SortRecord* list, int n, SpriteArrays* out)
{
    const bool blur = (call->flags & SPRITE_BLUR) != 0;
    int quads = 0;
    for (int k = 0; k < n; k++) {
        const int i = list[k].index;
        const float s = call->sizes ? call->size * call->sizes[i] : call->size;
        if (!(s >= 0.0001f)) // a NaN size too
            continue;
        const float c = call->colours ? call->brightness * call->colours[i] : call->brightness;

        // Half side s / sqrt 2: the corners lie s from the centre.
        const float h = s * 0.70710678f;
        const Vec3 r = {call->right.x * h, call->right.y * h, call->right.z * h};
        const Vec3 u = {call->up.x * h, call->up.y * h, call->up.z * h};
        const Vec3 p = call->positions[i];
        float* v = out->vertices + quads * 12;
        for (int corner = 0; corner < 4; corner++) {
            const float a = cornerSteps[corner][0];
            const float b = cornerSteps[corner][1];
            v[corner * 3 + 0] = p.x + a * r.x + b * u.x;
            v[corner * 3 + 1] = p.y + a * r.y + b * u.y;
            v[corner * 3 + 2] = p.z + a * r.z + b * u.z;
        }
        if (coversNoPixel(call->screen, v))
            continue;

        float grey = c;
        float alpha = 1.0f;
        const float* tile0 = wholeTile;
        if (blur) {
            // Blur in levels, clamped to [0, 9]; fmax first, so that a NaN (focus 0 at depth
            // 1) counts as sharp instead of reaching the integer conversion.
            const float z = list[k].key;
            const float amount =
                std::fmin(std::fmax(std::fabs(1.0f - z) / call->focus, 0.0f), 9.0f);
            const int l = (int)amount;
            const float w = 1.0f - (amount - (float)l);
            // Unit 1 mixes A of unit 0's tinted texel with 1 - A of its own: with grey
            // B = c w / A the pixel is c (w level L + (1 - w) level L + 1).
            alpha = 1.0f - c * (1.0f - w);
            // A bright sprite (c > 1) can reach A <= 0, which GL clamps to 0: level L then has
            // no say and B only has to stay finite.
            grey = alpha > 0.0f ? c * w / alpha : 0.0f;
            tile0 = zintBlurAtlasTiles[l];
            const float* tile1 = l + 1 < blurAtlasLevels ? zintBlurAtlasTiles[l + 1] : noTile;
            float* t1 = out->texCoords1 + quads * 8;
            for (int j = 0; j < 8; j++)
                t1[j] = tile1[j];
        }
        float* t0 = out->texCoords0 + quads * 8;
        for (int j = 0; j < 8; j++)
            t0[j] = tile0[j];
        float* col = out->colours + quads * 16;
        for (int corner = 0; corner < 4; corner++) {
            col[corner * 4 + 0] = grey;
            col[corner * 4 + 1] = grey;
            col[corner * 4 + 2] = grey;
            col[corner * 4 + 3] = alpha;
        }
        quads++;
    }
    return quads;
}

// The call's preset and binding, set once for all its batches: every batch draws under the
// same state, and setting it again per batch made the rasterizer check it again each time.
static void beginSprites(const SpriteCall* call)
{
    zintPushState();
    zintRenderMode(call->renderFlags | RENDER_NOCULL);
    glDisable(GL_LIGHTING);
    if (call->flags & SPRITE_BLUR) {
        // The tinted binding resets unit 1's texture matrix, which zintPushState (active unit
        // only) does not save.
        zintPushSecondUnitMatrix();
        zintTextureBindTinted(call->texture, call->renderFlags);
    } else {
        zintTextureBind(call->texture, call->renderFlags);
    }
}

// Gives back what beginSprites changed.
static void endSprites(const SpriteCall* call)
{
    if (call->flags & SPRITE_BLUR)
        zintPopSecondUnitMatrix();
    zintPopState();
}

// Sends the quads written for one batch with one indexed draw, under the state beginSprites
// set.
static void drawQuads(const SpriteCall* call, const SpriteArrays* arrays, int quads)
{
    const bool blur = (call->flags & SPRITE_BLUR) != 0;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, arrays->vertices);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, arrays->colours);
    if (blur) {
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, arrays->texCoords1);
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, arrays->texCoords0);
    StopwatchNode* watch = zintStopwatchStart("glDrawElements");
    glDrawElements(GL_QUADS, quads * 4, GL_UNSIGNED_INT, spriteIndices);
    zintStopwatchStop(watch);
    glPopClientAttrib();
}

static void drawBatch(const SpriteCall* call, const SortRecord* list, int n,
                      SpriteArrays* arrays)
{
    StopwatchNode* watch = zintStopwatchStart("wtf");
    const int quads = writeQuads(call, list, n, arrays);
    zintStopwatchStop(watch);
    ensureIndices(4 * n);
    drawQuads(call, arrays, quads);
}

void zintSprites(const Vec3* positions, const float* sizes, const float* colours, int count,
                 const Vec3* eye, const Vec3* target, const Texture* texture, float focus,
                 float size, float brightness, int flags, uint32_t renderFlags)
{
    // Refuses a bad count before anything is written.
    const int kept = zintSpriteOrder(positions, count, eye, target, flags);
    if (kept == 0)
        return;

    // The first two rows of the modelview: the camera's axes in model space.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    SpriteCall call = {positions, sizes, colours, texture, {m[0], m[4], m[8]},
                       {m[1], m[5], m[9]}, focus, size, brightness, flags, renderFlags,
                       screenTest()};
    zintNormalize(&call.right);
    zintNormalize(&call.up);

    const int batch = kept < spriteBatchLimit ? kept : spriteBatchLimit;
    SpriteArrays arrays;
    arrays.vertices = (float*)tempmalloc(sizeof(float) * 12 * batch);
    arrays.colours = (float*)tempmalloc(sizeof(float) * 16 * batch);
    arrays.texCoords0 = (float*)tempmalloc(sizeof(float) * 8 * batch);
    arrays.texCoords1 = (float*)tempmalloc(sizeof(float) * 8 * batch);
    beginSprites(&call);
    for (int first = 0; first < kept; first += spriteBatchLimit) {
        const int n = kept - first < spriteBatchLimit ? kept - first : spriteBatchLimit;
        drawBatch(&call, sortScratch + first, n, &arrays);
    }
    endSprites(&call);
    tmpfree(arrays.vertices);
}
