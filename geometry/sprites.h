// The sprite renderer: up to spriteLimit camera-facing textured squares in one call, optionally
// sorted back to front, drawn in batches from vertex arrays, and with SPRITE_BLUR blended per
// sprite between two neighbouring blur levels of a blur atlas by their distance from focus.
// The flags, the limit and the depth records live in geometry/radixsort.h.
#pragma once
#include "geometry/radixsort.h"
#include "render/numeric.h"
#include "texture/texture.h"

#include <cstdint>

// Most sprites one batch (one glDrawElements) takes.
constexpr int spriteBatchLimit = 1024;

// Nonzero: zintSprites sends every quad, also those that certainly reach no pixel centre (the
// reference the tests and bench-sprites compare the picture against); 0, the production's:
// such quads are left out, as sprites under 0.0001 are.
extern int spritesDrawAll;

// Draws count sprites centred on positions (model space of the current modelview, whose rows
// give the camera's right and up axes). Each one's corners lie size * sizes[i] from its centre
// (sprites under 0.0001 are skipped, and those whose quad covers no pixel centre), its grey
// is brightness * colours[i]; sizes and colours may be null (factor 1). Depth is measured
// along eye -> target, 1 at the target. With SPRITE_BLUR the texture is a blur atlas and focus
// is the depth distance of one blur level.
// renderFlags is the render preset (culling always off), its texture bits go to the binding.
// Leaves GL state, matrices and the scratch arena as it found them, the current colour
// undefined. Fatal "dumbass" for a count outside 0..spriteLimit, before anything is drawn.
void zintSprites(const Vec3* positions, const float* sizes, const float* colours, int count,
                 const Vec3* eye, const Vec3* target, const Texture* texture, float focus,
                 float size, float brightness, int flags, uint32_t renderFlags);
