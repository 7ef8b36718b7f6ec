// The texture record every image lives in, the texture bits of the shared flag word, the
// CPU-built mip chain upload and the three ways of putting textures on the GL state.
#pragma once
#include <cstdint>

// One image on the card. Never deleted: textures live until the process ends.
struct Texture {
    uint32_t id;     // GL texture name
    float scaleU;    // texture-matrix scale of s: image width / stored width times repeats
    float scaleV;    // the same for t
    float scaleW;    // the same for r
    int width;       // stored width in texels (level 0)
    int height;      // stored height in texels
    uint32_t flags;  // texture bits kept at creation
};

// Texture bits of the shared flag word (render bits in render/state.h).
constexpr uint32_t TEX_NEAREST = 0x1;           // nearest-texel filtering
constexpr uint32_t TEX_CLAMP = 0x2;             // s and t clamp (clampMode) instead of repeat
constexpr uint32_t TEX_SPHEREMAP = 0x4;         // s and t from GL_SPHERE_MAP
constexpr uint32_t TEX_EYELINEAR = 0x8;         // s and t from GL_EYE_LINEAR, default planes
constexpr uint32_t TEX_PLANAR_YZ = 0x10;        // object-linear, s = y, t = z
constexpr uint32_t TEX_NOMIPMAP = 0x20;         // no mipmaps: level 0 only, linear minification
constexpr uint32_t TEX_PLANAR_XZ = 0x80000;     // object-linear, s = x, t = z
constexpr uint32_t TEX_PLANAR_XY = 0x100000;    // object-linear, s = x, t = y
constexpr uint32_t TEX_PLANAR_DIAG = 0x400000;  // object-linear, s = y + z, t = x + z
constexpr uint32_t TEX_TRILINEAR = 0x4000000;   // LINEAR_MIPMAP_LINEAR for mipmapped linear
constexpr uint32_t TEX_REFLECT = 0x8000000;     // sphere map, weakest of the generation bits
constexpr uint32_t TEX_INVERT = 0x10000000;     // creation only: invert a JPEG's colours
// The bits zintTextureParams honours (all of the above but TEX_INVERT).
constexpr uint32_t TEX_BIND_MASK = 0x0C58003F;
// The bits creators that take a caller's flags keep: TEX_NOMIPMAP, TEX_REFLECT, TEX_INVERT.
constexpr uint32_t TEX_CREATE_MASK = 0x18000020;

// Filter, wrap and coordinate generation of flags & TEX_BIND_MASK for the texture bound to
// GL_TEXTURE_2D on the active unit.
void zintTextureParams(uint32_t flags);
// Uploads width x height RGBA bytes (first row = texture row 0) as level 0 of the bound
// texture, then every smaller level down to 1 x 1, filtered on the CPU. pixels is
// overwritten: on return it holds the 1 x 1 level. Sides are powers of two.
void zintTextureUploadMipmaps(int width, int height, uint8_t* pixels);
// Saves / restores unit 1's texture matrix, which the pair and tinted bindings change and
// zintPushState (active unit only) does not save. Leaves unit 0 active.
void zintPushSecondUnitMatrix();
void zintPopSecondUnitMatrix();
// tex on unit 0, modulated by the vertex colour; unit 1 off; texture matrix scaled by the
// record's scales.
void zintTextureBind(const Texture* tex, uint32_t extraFlags);
// tex on units 0 and 1: colour = texel * (primary * a + 1 - a), alpha = texel alpha, with a
// the primary alpha. Unit 1 stays on until the next zintTextureBind.
void zintTextureBindTinted(const Texture* tex, uint32_t extraFlags);
// tex0 on unit 0 (times the primary colour), tex1 on unit 1 added (RENDER_ADD in mode),
// multiplied (RENDER_MUL) or ignored (neither).
void zintTextureBindPair(const Texture* tex0, uint32_t extra0, const Texture* tex1,
                         uint32_t extra1, uint32_t mode);
