// Image layers, placed layers, screen quads and warp grids.
#include "compose/layers.h"

#include "app/arena.h"
#include "app/extensions.h"
#include "render/camera.h"
#include "render/state.h"

#include "platform/gl.h"

#include <cmath>

// The -1..1 quad, counter-clockwise from the lower left, with the texture coordinates each
// kind of layer gives its corners.
static const float quadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Pictures are stored top row first: t runs downwards to show them upright.
static const float flippedCoordinates[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
// Frame-buffer captures are already bottom-up.
static const float plainCoordinates[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void zintViewportQuad(const float coordinates[4][2])
{
    const float z = nearPlane + 0.001f;
    glBegin(GL_POLYGON);
    for (int i = 0; i < 4; i++) {
        glTexCoord2f(coordinates[i][0], coordinates[i][1]);
        glVertex3f(quadCorners[i][0], quadCorners[i][1], z);
    }
    glEnd();
}

// Whether a layer of colour strength `strength` leaves the frame buffer as it was: its colour
// is zero, the blending it gets adds, screens or blends in a zero, and it writes no stencil.
// Both callers switch the depth test off (so no depth either) and bind through
// zintTextureBind (so no second unit adds to the zero). They still set every state the
// drawing would have: only the rasterizing goes.
static bool layerAddsNothing(float strength, uint32_t flags)
{
    if (!(strength <= 0.0f) || (flags & RENDER_STENCIL))
        return false;
    const uint32_t blendBits = RENDER_ADD | RENDER_INVMUL | RENDER_MUL | RENDER_ALPHA |
                               RENDER_SCREEN;
    // The first blend bit decides, in zintBlendMode's order; a multiply would blacken.
    const uint32_t blend = flags & blendBits & (~(flags & blendBits) + 1);
    if (blend == 0 || blend == RENDER_MUL)
        return false;
    // A stencil test an earlier drawing left on could still replace stencil values.
    return !glIsEnabled(GL_STENCIL_TEST);
}

// The common body of the image and placed layers: the modelview and texture matrices differ
// only by where the move (on screen) or the pan (in the texture) goes.
static void drawLayer(const Texture* tex, float moveX, float moveY, float panS, float panT,
                      float zoom, float stretchS, float stretchT, float angle, float alpha,
                      uint32_t flags)
{
    zintPushState();
    zintRenderMode(flags);
    zintTextureBind(tex, flags);
    zintOverlayMode(flags);
    // The quad overfills the viewport by 4/3 vertically: a 4:3 picture keeps its shape in
    // the 16:9 letterbox, losing an eighth at the top and at the bottom.
    glScalef(1.0f, 1.3333334f, 1.0f);
    glTranslatef(moveX, moveY, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(panS, panT, 0.0f);
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(stretchS / zoom, stretchT / zoom, 1.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    if (flags & RENDER_ALPHA)
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    else
        glColor4f(alpha, alpha, alpha, alpha);
    if (!layerAddsNothing(alpha, flags))
        zintViewportQuad(flippedCoordinates);
    zintPopState();
}

void zintImageLayer(const Texture* tex, float panS, float panT, float zoom, float stretchS,
                    float stretchT, float angle, float alpha, uint32_t flags)
{
    drawLayer(tex, 0.0f, 0.0f, panS, panT, zoom, stretchS, stretchT, angle, alpha, flags);
}

int zintImageLayerAsLate(LateLayer* out, const Texture* tex, float panS, float panT, float zoom,
                         float stretchS, float stretchT, float angle, float alpha, uint32_t flags)
{
    const uint32_t render = flags & ~TEX_BIND_MASK & ~(RENDER_NODEPTH | RENDER_NOCULL);
    if (render != RENDER_ADD && render != RENDER_SCREEN && render != RENDER_ALPHA)
        return 0;
    out->tex = tex;
    out->texFlags = flags;
    out->blend = render;
    for (int c = 0; c < 4; c++)
        out->colour[c] = render == RENDER_ALPHA && c < 3 ? 1.0f : alpha;
    // The quad's corner (x, y) in -1..1 lies at letterbox position ((x + 1) / 2, (4/3 y + 1) / 2)
    // and has the flipped coordinates ((x + 1) / 2, (1 - y) / 2): at position (px, py) those
    // are (px, 0.875 - 0.75 py). The texture matrix then pans, scales and turns them about the
    // centre, as drawLayer's does.
    const double radians = double(angle) * M_PI / 180.0;
    const float c = float(cos(radians)), s = float(sin(radians));
    const float a = stretchS / zoom, b = stretchT / zoom;
    out->rows[0][0] = a * c;
    out->rows[0][1] = 0.75f * a * s;
    out->rows[0][2] = panS + 0.5f + a * (-0.5f * c - 0.375f * s);
    out->rows[1][0] = b * s;
    out->rows[1][1] = -0.75f * b * c;
    out->rows[1][2] = panT + 0.5f + b * (-0.5f * s + 0.375f * c);
    return 1;
}

void zintPlacedLayer(const Texture* tex, float moveX, float moveY, float zoom, float stretchS,
                     float stretchT, float angle, float alpha, uint32_t flags)
{
    drawLayer(tex, moveX, moveY, 0.0f, 0.0f, zoom, stretchS, stretchT, angle, alpha, flags);
}

void zintPlainDrawing()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void zintScreenQuad(const Texture* tex, float intensity, uint32_t flags)
{
    zintPushState();
    zintBlendMode(flags);
    zintOrthoCamera(flags);
    zintTextureBind(tex, flags);
    zintPlainDrawing();
    glColor4f(intensity, intensity, intensity, intensity);
    if (!layerAddsNothing(intensity, flags))
        zintViewportQuad(plainCoordinates);
    zintPopState();
}

void zintWarpLayer(const Texture* tex, int columns, int rows, float phase, GridWarpFn warp,
                   float extra, float amplitude, uint32_t flags)
{
    const int vertices = (columns + 1) * (rows + 1);
    const int indexCount = columns * rows * 4;
    Vec3* positions = (Vec3*)tempmalloc(sizeof(Vec3) * vertices);
    Vec3* coordinates = (Vec3*)tempmalloc(sizeof(Vec3) * vertices);
    uint32_t* indices = (uint32_t*)tempmalloc(sizeof(uint32_t) * indexCount);
    zintPushState();

    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i <= rows; i++) {
        for (int j = 0; j <= columns; j++) {
            const int v = i * (columns + 1) + j;
            zintVec3Set(&positions[v], (float)j / columns, (float)i / rows, nearPlane + 0.001f);
            warp(&coordinates[v], phase, &positions[v], &origin, extra, amplitude);
        }
    }
    uint32_t* index = indices;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            const uint32_t corner = i * (columns + 1) + j;
            *index++ = corner;
            *index++ = corner + 1;
            *index++ = corner + columns + 2;
            *index++ = corner + columns + 1;
        }
    }

    zintViewport(flags);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    zintRenderMode(flags);
    zintTextureBind(tex, flags);
    zintPlainDrawing();
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glTexCoordPointer(3, GL_FLOAT, 0, coordinates);
    glDrawElements(GL_QUADS, indexCount, GL_UNSIGNED_INT, indices);
    // The arrays point into scratch memory that is about to be reused: nothing may draw
    // from them by accident later.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    zintPopState();
    tmpfree(positions);
}

// The ripple both warp functions share; drift moves s along with the phase.
static Vec3* wobble(Vec3* out, float phase, const Vec3* vertex, float amplitude, float drift)
{
    const float x = vertex->x;
    const float y = vertex->y;
    const float t = phase;
    const float s = 0.8f * x + 0.1f + drift +
                    0.04f * amplitude * sinf(2.0f * sinf(4.1982f * t - 8.182f * x) + 8.172f * y +
                                             3.929f * t);
    const float u = 0.8f * y + 0.1f +
                    0.04f * amplitude * sinf(3.0f * sinf(3.8129f * t - 5.812f * y) + 9.071f * x +
                                             5.381f * t);
    return zintVec3Set(out, s, u, vertex->z);
}

Vec3* warpWobble(Vec3* out, float phase, const Vec3* vertex, const Vec3* origin, float extra,
                 float amplitude)
{
    return wobble(out, phase, vertex, amplitude, 0.0f);
}

Vec3* warpWobbleScroll(Vec3* out, float phase, const Vec3* vertex, const Vec3* origin,
                       float extra, float amplitude)
{
    return wobble(out, phase, vertex, amplitude, 0.5f * phase);
}
