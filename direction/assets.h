// Everything the loading sequence makes for the scenes, overlays and post stage: the manifest
// of every picture load from data/ in its fixed order with the globals the pictures are drawn
// by (a file loaded twice is told apart by its flags), the generated textures and meshes, and
// the aggregate's shading. The models are in geometry/models.h, the aggregate's points in
// geometry/growth.h.
#pragma once
#include "render/numeric.h"
#include "texture/texture.h"

#include <cstdint>

struct BlurChain;
struct Mesh;

// One texture load: a picture (with an optional alpha picture) becomes an ordinary texture,
// or a blur atlas for depth-of-field sprites; the result goes to *slot.
struct TextureLoad {
    const char* colour;
    const char* alpha;  // null: no alpha picture
    Vec3 scale;         // repeats of s, t and r
    uint32_t flags;
    int blurAtlas;      // 1: built with zintBlurAtlasFromJpeg (scale unused)
    Texture** slot;
};

// Every texture load in loading order; row 0 is the loading-screen picture.
extern const TextureLoad textureManifest[];
extern const int textureManifestCount;

// Groups, in manifest order.
extern Texture* credit_images[4];
extern Texture* pair_images[16];  // each pair image twice: plain (TEX_NEAREST), then inverted
extern Texture* alien_images[3];  // the C64, PC and Amiga aliens
extern Texture* photo_images[48];
extern Texture* f_images[6];
extern Texture* ff_images[8];
extern Texture* ani00_images[2];
extern Texture* ani01_images[4];
extern Texture* ani02_images[2];

// Pictures drawn singly, named for their files.
extern Texture* faceAtlas;          // face_c.jpg with face_a.jpg, a blur atlas
extern Texture* cfaceAtlas;         // cface_c.jpg with cface_a.jpg, a blur atlas
extern Texture* palloteksture[4];   // palloteksture.jpg, palloteksture2.jpg … 4
extern Texture* ttest[3];           // ttest1.jpg … ttest3.jpg
extern Texture* valotpallot3;
extern Texture* cylmap3b[3];        // cylmap3b.jpg, cylmap3b2.jpg, cylmap3b3.jpg
extern Texture* hilite;
extern Texture* endscreen;
extern Texture* bgGfx;              // bg-gfx.jpg
extern Texture* l001Layer;          // l_001.jpg with l_001a.jpg, flipped
extern Texture* raveon64;
extern Texture* bbex;               // bbex_c.jpg with bbex_a.jpg, flipped
extern Texture* stars;
extern Texture* recordTexture;      // vinyl_c.jpg with vinyl_a.jpg, flipped
extern Texture* a8zm;               // a8zm.jpg with a8zm_a.jpg, mirrored
extern Texture* spiral2b;

// Made after the pictures.
extern Texture* grainTexture;    // 256 x 256 film grain
extern BlurChain* glowChain;     // the post stage's glow levels
extern Texture* captureTexture;  // the post stage's copy of the capture area
extern Mesh* unitTile;           // the square -0.5..0.5 in x and z, facing +y
extern Mesh* unitBox;            // the cube -1..1
extern Mesh* tubeMesh;           // 24 segments, 8 rings, radius 1, open ends
// One light factor in [0, 1] per point of growthPoints.
extern float* growthShading;

// The file stem a texture was loaded from ("palloteksture3" for data/palloteksture3.jpg), for
// traces and messages; "?" for a texture not in the manifest.
const char* zintTextureName(const Texture* texture);
