// Screen-aligned drawing: image layers zoomed, stretched, rotated and panned (or moved) about
// the image centre, plain screen quads for captured frames, and warp grids whose texture
// coordinates a function computes per vertex. Each brackets its work with zintPushState /
// zintPopState and draws at nearPlane + 0.001, inside the screen camera's near plane.
#pragma once
#include "render/numeric.h"
#include "texture/texture.h"

#include <cstdint>

// Texture coordinate (s, t, r) of a grid vertex (x, y across the viewport in 0..1, z the
// layer depth) at phase; origin is always (0, 0, 0); extra is the caller's, passed through.
typedef Vec3* (*GridWarpFn)(Vec3* out, float phase, const Vec3* vertex, const Vec3* origin,
                            float extra, float amplitude);

// A layer laid over the letterbox in a shader pass instead of drawn (zintGlowCompositeWithLayers):
// tex (bound with its own flags and texFlags) at (s, t) = rows * (x, y, 1) of the letterbox
// position (x, y from 0 at the lower left to 1), times colour (clamped to 0..1 as a GL colour
// is), blended as blend says: RENDER_ADD, RENDER_SCREEN or RENDER_ALPHA.
struct LateLayer {
    const Texture* tex;
    uint32_t texFlags;
    float rows[2][3];
    float colour[4];
    uint32_t blend;
};

// The -1..1 quad at nearPlane + 0.001, counter-clockwise from the lower left, with the
// texture coordinates of its four corners: fills the viewport under the screen camera.
void zintViewportQuad(const float coordinates[4][2]);
// Lighting, fog, depth test, culling and S/T generation off: what drawing a texture flat over
// the viewport must not have.
void zintPlainDrawing();
// A full-screen quad (overfilling the viewport by 4/3 vertically), the image upright, its
// texture coordinates rotated by angle degrees about the centre, scaled by stretch / zoom and
// panned. Colour (1, 1, 1, alpha) with RENDER_ALPHA, else alpha in all four channels.
void zintImageLayer(const Texture* tex, float panS, float panT, float zoom, float stretchS,
                    float stretchT, float angle, float alpha, uint32_t flags);
// What zintImageLayer with these arguments lays over the letterbox, as a LateLayer; 0 when
// flags draw into the capture area or ask for more than no depth, no culling and one blending
// a LateLayer has (then the layer is drawn).
int zintImageLayerAsLate(LateLayer* out, const Texture* tex, float panS, float panT, float zoom,
                         float stretchS, float stretchT, float angle, float alpha, uint32_t flags);
// zintImageLayer with the quad moved on screen by (moveX, moveY) instead of a pan.
void zintPlacedLayer(const Texture* tex, float moveX, float moveY, float zoom, float stretchS,
                     float stretchT, float angle, float alpha, uint32_t flags);
// tex over the viewport through its own scales, not flipped (captures are bottom-up);
// blending from the flags' blend bits, colour intensity in all four channels.
void zintScreenQuad(const Texture* tex, float intensity, uint32_t flags);
// tex through a columns x rows grid over the viewport, coordinates from warp.
void zintWarpLayer(const Texture* tex, int columns, int rows, float phase, GridWarpFn warp,
                   float extra, float amplitude, uint32_t flags);
// Ripple of the central 0.1..0.9 square of the texture, by at most 0.04 * amplitude.
Vec3* warpWobble(Vec3* out, float phase, const Vec3* vertex, const Vec3* origin, float extra,
                 float amplitude);
// warpWobble drifting along s by half a unit per unit of phase.
Vec3* warpWobbleScroll(Vec3* out, float phase, const Vec3* vertex, const Vec3* origin,
                       float extra, float amplitude);
