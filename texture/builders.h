// The texture builders of the loading sequence: pictures from data/ as ordinary textures or
// blur atlases, and the film grain. Each returns a new record that lives until the process
// ends and counts as one loading step.
#pragma once
#include "render/numeric.h"
#include "texture/texture.h"

#include <cstdint>

// The picture of path in the corner of a power-of-two texture, opaque white elsewhere; alpha
// from alphaPath's red bytes (may be null: alpha 0). Keeps flags & TEX_CREATE_MASK; with
// TEX_INVERT the picture's bytes become 255 - value. scale holds the repeats of s, t and r.
Texture* zintTextureFromJpeg(const char* path, const char* alphaPath, Vec3 scale, uint32_t flags);
// The blur atlas of a square power-of-two picture: twice its size, scales 0.5 so that 0..1
// shows the sharp tile. Keeps flags & TEX_CREATE_MASK (TEX_INVERT has no effect).
Texture* zintBlurAtlasFromJpeg(const char* path, const char* alphaPath, uint32_t flags);
// width x height texels (g, g, g, 12) of random greys from the shared generator, scales 1.
// Keeps flags & TEX_CREATE_MASK.
Texture* zintGrainTexture(int width, int height, uint32_t flags);
