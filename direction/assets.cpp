// The texture manifest: every picture load of the loading sequence, in its fixed order, and
// the globals the loading sequence fills.
#include "direction/assets.h"

#include "direction/loading.h"

#include <cstring>

// Binds picture files to the globals the scenes draw with: each manifest row pairs file names and
// load options with the address of a global, so loading code can walk the table without knowing
// any picture by name. The globals start null. loadManifestRows stores each finished texture
// through its row's slot, while the later loading stretches assign the generated textures, meshes
// and shading directly. zintTextureName walks the same table backwards, from a texture pointer to
// the stem of its file. It can therefore only name what a filled slot currently holds.
Texture* credit_images[4];
// Pair k occupies entries 2k (plain) and 2k + 1 (inverted): pr64.jpg is pair 1, so it fills
// entries 2 and 3. Both halves share a file, so zintTextureName gives the same stem for either.
// The zm32 and raveon64 pairs are loaded the same way but have no entry here.
Texture* pair_images[16];
Texture* alien_images[3];
Texture* photo_images[48];
// In this group and the four below it, entry i holds the file numbered i + 1, so f_images[2] is
// f_003.jpg and ani01_images[3] is ani01_04.jpg.
Texture* f_images[6];
Texture* ff_images[8];
Texture* ani00_images[2];
Texture* ani01_images[4];
Texture* ani02_images[2];

// Traces show this as "face_c", because the stem is taken from the colour file and the alpha file
// is ignored. The other textures with a separate _c picture read the same way, such as "bbex_c"
// for bbex.
Texture* faceAtlas;
Texture* cfaceAtlas;
// The first file carries no number, so entry 0 is palloteksture.jpg and entry 1 is
// palloteksture2.jpg. cylmap3b follows the same pattern, whereas ttest is numbered from its first
// file.
Texture* palloteksture[4];
Texture* ttest[3];
Texture* valotpallot3;
Texture* cylmap3b[3];
Texture* hilite;
Texture* endscreen;
Texture* bgGfx;
// A separate texture from photo_images[46], though both read l_001.jpg: this one adds the alpha
// picture, the flipped scale and TEX_NOMIPMAP. A trace prints "l_001" for either.
Texture* l001Layer;
// Only the TEX_NOMIPMAP load of raveon64.jpg lands here; the two nearest-sampled loads of the same
// file have null slots.
Texture* raveon64;
Texture* bbex;
Texture* stars;
Texture* recordTexture;
Texture* a8zm;
// Filled from spiral2b.jpg; spiral.jpg is a different row, whose slot is null.
Texture* spiral2b;

// From here down nothing comes from a manifest row, so zintTextureName answers "?" for this
// texture and for captureTexture.
Texture* grainTexture;
// The executor hands this chain to every glow call, and demoExecuteFrom also asks it whether late
// layers can join the composite's pass. It is null until loadScreenTextures has run, so loading
// comes before any plan that glows.
BlurChain* glowChain;
Texture* captureTexture;
Mesh* unitTile;
Mesh* unitBox;
Mesh* tubeMesh;
// Entry i belongs to growthPoints[i]. It is computed from the finished point set, so loadAggregate
// has to run before loadShading, and reordering the points afterwards would pair them with the
// wrong light factors.
float* growthShading;

// Scales: the loading picture and the pictures with alpha that layers show upright are stored
// flipped in t; a8zm is mirrored in s.
static const Vec3 kPlain = {1, 1, 1};
// A repeat count of -1 still shows the picture once but runs the coordinate the other way. Each
// row takes its own copy of the scale, so changing this value affects all the rows that name it:
// the loading picture, l_001 with alpha, bbex and the record.
static const Vec3 kFlipped = {1, -1, 1};
// Used by the a8zm row alone.
static const Vec3 kMirrored = {-1, 1, 1};
// The pair images and their look-alikes load twice: nearest-sampled, then also inverted.
static const uint32_t kPlainPair = TEX_NEAREST;
// Differs from the plain flags by one bit, so both halves of a pair are sampled alike. The
// inverted row directly follows its plain row, which keeps the even and odd order of pair_images.
static const uint32_t kInvertedPair = TEX_NEAREST | TEX_INVERT;

// Rows whose slot is null are loaded (and count as loading steps) but never drawn.
const TextureLoad textureManifest[] = {
    // colour file              alpha file             scale      flags           atlas, kept as
    {"data/loaderscreen.jpg",    nullptr,               kFlipped,  0,              0, &loadingScreenTexture},
    {"data/cred_brask.jpg",      nullptr,               kPlain,    0,              0, &credit_images[0]},
    {"data/cred_fomble.jpg",     nullptr,               kPlain,    0,              0, &credit_images[1]},
    {"data/cred_krovatni.jpg",   nullptr,               kPlain,    0,              0, &credit_images[2]},
    {"data/cred_dweem.jpg",      nullptr,               kPlain,    0,              0, &credit_images[3]},
    {"data/spiral.jpg",          nullptr,               kPlain,    0,              0, nullptr},
    {"data/face_c.jpg",          "data/face_a.jpg",     kPlain,    0,              1, &faceAtlas},
    {"data/cface_c.jpg",         "data/cface_a.jpg",    kPlain,    0,              1, &cfaceAtlas},
    {"data/palloteksture.jpg",   nullptr,               kPlain,    TEX_NOMIPMAP,   0, &palloteksture[0]},
    {"data/palloteksture2.jpg",  nullptr,               kPlain,    TEX_NOMIPMAP,   0, &palloteksture[1]},
    {"data/palloteksture3.jpg",  nullptr,               kPlain,    TEX_NOMIPMAP,   0, &palloteksture[2]},
    {"data/palloteksture4.jpg",  nullptr,               kPlain,    TEX_NOMIPMAP,   0, &palloteksture[3]},
    {"data/light.jpg",           nullptr,               kPlain,    0,              0, nullptr},
    {"data/ttest1.jpg",          nullptr,               kPlain,    TEX_NOMIPMAP,   0, &ttest[0]},
    {"data/ttest2.jpg",          nullptr,               kPlain,    TEX_NOMIPMAP,   0, &ttest[1]},
    {"data/ttest3.jpg",          nullptr,               kPlain,    TEX_NOMIPMAP,   0, &ttest[2]},
    {"data/valotpallot3.jpg",    nullptr,               kPlain,    TEX_NOMIPMAP,   0, &valotpallot3},
    {"data/vinot.jpg",           nullptr,               kPlain,    TEX_NOMIPMAP,   0, nullptr},
    {"data/cylmap3b.jpg",        nullptr,               kPlain,    TEX_NOMIPMAP,   0, &cylmap3b[0]},
    {"data/cylmap3b2.jpg",       nullptr,               kPlain,    TEX_NOMIPMAP,   0, &cylmap3b[1]},
    {"data/cylmap3b3.jpg",       nullptr,               kPlain,    TEX_NOMIPMAP,   0, &cylmap3b[2]},
    {"data/hilite.jpg",          nullptr,               kPlain,    TEX_NOMIPMAP,   0, &hilite},
    {"data/endscreen.jpg",       nullptr,               kPlain,    TEX_NOMIPMAP,   0, &endscreen},
    {"data/alienc64.jpg",        nullptr,               kPlain,    TEX_NOMIPMAP,   0, &alien_images[0]},
    {"data/alienpc.jpg",         nullptr,               kPlain,    TEX_NOMIPMAP,   0, &alien_images[1]},
    {"data/alienamiga.jpg",      nullptr,               kPlain,    TEX_NOMIPMAP,   0, &alien_images[2]},
    {"data/bg-gfx.jpg",          nullptr,               kPlain,    TEX_NOMIPMAP,   0, &bgGfx},
    {"data/l_001.jpg",           "data/l_001a.jpg",     kFlipped,  TEX_NOMIPMAP,   0, &l001Layer},
    {"data/raveon64.jpg",        nullptr,               kPlain,    TEX_NOMIPMAP,   0, &raveon64},
    {"data/bbex_c.jpg",          "data/bbex_a.jpg",     kFlipped,  TEX_NOMIPMAP,   0, &bbex},
    {"data/stars.jpg",           nullptr,               kPlain,    0,              0, &stars},
    {"data/vinyl_c.jpg",         "data/vinyl_a.jpg",    kFlipped,  TEX_NOMIPMAP,   0, &recordTexture},
    {"data/a8zm.jpg",            "data/a8zm_a.jpg",     kMirrored, TEX_NOMIPMAP,   0, &a8zm},
    {"data/zm32.jpg",            nullptr,               kPlain,    kPlainPair,     0, nullptr},
    {"data/zm32.jpg",            nullptr,               kPlain,    kInvertedPair,  0, nullptr},
    {"data/mk64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[0]},
    {"data/mk64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[1]},
    {"data/pr64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[2]},
    {"data/pr64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[3]},
    {"data/ti64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[4]},
    {"data/ti64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[5]},
    {"data/fo64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[6]},
    {"data/fo64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[7]},
    {"data/zm64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[8]},
    {"data/zm64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[9]},
    {"data/2005_64.jpg",         nullptr,               kPlain,    kPlainPair,     0, &pair_images[10]},
    {"data/2005_64.jpg",         nullptr,               kPlain,    kInvertedPair,  0, &pair_images[11]},
    {"data/br64.jpg",            nullptr,               kPlain,    kPlainPair,     0, &pair_images[12]},
    {"data/br64.jpg",            nullptr,               kPlain,    kInvertedPair,  0, &pair_images[13]},
    {"data/plur64.jpg",          nullptr,               kPlain,    kPlainPair,     0, &pair_images[14]},
    {"data/plur64.jpg",          nullptr,               kPlain,    kInvertedPair,  0, &pair_images[15]},
    {"data/raveon64.jpg",        nullptr,               kPlain,    kPlainPair,     0, nullptr},
    {"data/raveon64.jpg",        nullptr,               kPlain,    kInvertedPair,  0, nullptr},
    {"data/spiral2b.jpg",        nullptr,               kPlain,    0,              0, &spiral2b},
    {"data/j_004.jpg",           nullptr,               kPlain,    0,              0, &photo_images[0]},
    {"data/d_027.jpg",           nullptr,               kPlain,    0,              0, &photo_images[1]},
    {"data/j_002.jpg",           nullptr,               kPlain,    0,              0, &photo_images[2]},
    {"data/j_010.jpg",           nullptr,               kPlain,    0,              0, &photo_images[3]},
    {"data/j_014.jpg",           nullptr,               kPlain,    0,              0, &photo_images[4]},
    {"data/j_011.jpg",           nullptr,               kPlain,    0,              0, &photo_images[5]},
    {"data/j_022.jpg",           nullptr,               kPlain,    0,              0, &photo_images[6]},
    {"data/j_007.jpg",           nullptr,               kPlain,    0,              0, &photo_images[7]},
    {"data/j_009.jpg",           nullptr,               kPlain,    0,              0, &photo_images[8]},
    {"data/d_025.jpg",           nullptr,               kPlain,    0,              0, &photo_images[9]},
    {"data/j_001.jpg",           nullptr,               kPlain,    0,              0, &photo_images[10]},
    {"data/j_012.jpg",           nullptr,               kPlain,    0,              0, &photo_images[11]},
    {"data/j_013.jpg",           nullptr,               kPlain,    0,              0, &photo_images[12]},
    {"data/j_008.jpg",           nullptr,               kPlain,    0,              0, &photo_images[13]},
    {"data/j_031.jpg",           nullptr,               kPlain,    0,              0, &photo_images[14]},
    {"data/j_016.jpg",           nullptr,               kPlain,    0,              0, &photo_images[15]},
    {"data/j_017.jpg",           nullptr,               kPlain,    0,              0, &photo_images[16]},
    {"data/j_018.jpg",           nullptr,               kPlain,    0,              0, &photo_images[17]},
    {"data/j_019.jpg",           nullptr,               kPlain,    0,              0, &photo_images[18]},
    {"data/j_020.jpg",           nullptr,               kPlain,    0,              0, &photo_images[19]},
    {"data/j_021.jpg",           nullptr,               kPlain,    0,              0, &photo_images[20]},
    {"data/j_006.jpg",           nullptr,               kPlain,    0,              0, &photo_images[21]},
    {"data/j_023.jpg",           nullptr,               kPlain,    0,              0, &photo_images[22]},
    {"data/d_022.jpg",           nullptr,               kPlain,    0,              0, &photo_images[23]},
    {"data/d_023.jpg",           nullptr,               kPlain,    0,              0, &photo_images[24]},
    {"data/j_026.jpg",           nullptr,               kPlain,    0,              0, &photo_images[25]},
    {"data/j_027.jpg",           nullptr,               kPlain,    0,              0, &photo_images[26]},
    {"data/j_028.jpg",           nullptr,               kPlain,    0,              0, &photo_images[27]},
    {"data/j_029.jpg",           nullptr,               kPlain,    0,              0, &photo_images[28]},
    {"data/j_030.jpg",           nullptr,               kPlain,    0,              0, &photo_images[29]},
    {"data/j_015.jpg",           nullptr,               kPlain,    0,              0, &photo_images[30]},
    {"data/j_032.jpg",           nullptr,               kPlain,    0,              0, &photo_images[31]},
    {"data/j_033.jpg",           nullptr,               kPlain,    0,              0, &photo_images[32]},
    {"data/j_034.jpg",           nullptr,               kPlain,    0,              0, &photo_images[33]},
    {"data/j_035.jpg",           nullptr,               kPlain,    0,              0, &photo_images[34]},
    {"data/j_036.jpg",           nullptr,               kPlain,    0,              0, &photo_images[35]},
    {"data/d_001.jpg",           nullptr,               kPlain,    0,              0, &photo_images[36]},
    {"data/d_005.jpg",           nullptr,               kPlain,    0,              0, &photo_images[37]},
    {"data/d_006.jpg",           nullptr,               kPlain,    0,              0, &photo_images[38]},
    {"data/d_007.jpg",           nullptr,               kPlain,    0,              0, &photo_images[39]},
    {"data/d_008.jpg",           nullptr,               kPlain,    0,              0, &photo_images[40]},
    {"data/d_015.jpg",           nullptr,               kPlain,    0,              0, &photo_images[41]},
    {"data/d_016.jpg",           nullptr,               kPlain,    0,              0, &photo_images[42]},
    {"data/d_017.jpg",           nullptr,               kPlain,    0,              0, &photo_images[43]},
    {"data/d_018.jpg",           nullptr,               kPlain,    0,              0, &photo_images[44]},
    {"data/d_019.jpg",           nullptr,               kPlain,    0,              0, &photo_images[45]},
    {"data/l_001.jpg",           nullptr,               kPlain,    0,              0, &photo_images[46]},
    {"data/l_015.jpg",           nullptr,               kPlain,    0,              0, &photo_images[47]},
    {"data/f_001.jpg",           nullptr,               kPlain,    0,              0, &f_images[0]},
    {"data/f_002.jpg",           nullptr,               kPlain,    0,              0, &f_images[1]},
    {"data/f_003.jpg",           nullptr,               kPlain,    0,              0, &f_images[2]},
    {"data/f_004.jpg",           nullptr,               kPlain,    0,              0, &f_images[3]},
    {"data/f_005.jpg",           nullptr,               kPlain,    0,              0, &f_images[4]},
    {"data/f_006.jpg",           nullptr,               kPlain,    0,              0, &f_images[5]},
    {"data/ff_001.jpg",          nullptr,               kPlain,    0,              0, &ff_images[0]},
    {"data/ff_002.jpg",          nullptr,               kPlain,    0,              0, &ff_images[1]},
    {"data/ff_003.jpg",          nullptr,               kPlain,    0,              0, &ff_images[2]},
    {"data/ff_004.jpg",          nullptr,               kPlain,    0,              0, &ff_images[3]},
    {"data/ff_005.jpg",          nullptr,               kPlain,    0,              0, &ff_images[4]},
    {"data/ff_006.jpg",          nullptr,               kPlain,    0,              0, &ff_images[5]},
    {"data/ff_007.jpg",          nullptr,               kPlain,    0,              0, &ff_images[6]},
    {"data/ff_008.jpg",          nullptr,               kPlain,    0,              0, &ff_images[7]},
    {"data/ani00_01.jpg",        nullptr,               kPlain,    0,              0, &ani00_images[0]},
    {"data/ani00_02.jpg",        nullptr,               kPlain,    0,              0, &ani00_images[1]},
    {"data/ani01_01.jpg",        nullptr,               kPlain,    0,              0, &ani01_images[0]},
    {"data/ani01_02.jpg",        nullptr,               kPlain,    0,              0, &ani01_images[1]},
    {"data/ani01_03.jpg",        nullptr,               kPlain,    0,              0, &ani01_images[2]},
    {"data/ani01_04.jpg",        nullptr,               kPlain,    0,              0, &ani01_images[3]},
    {"data/ani02_01.jpg",        nullptr,               kPlain,    0,              0, &ani02_images[0]},
    {"data/ani02_02.jpg",        nullptr,               kPlain,    0,              0, &ani02_images[1]},
};
// Taken from the table itself, so a new row is picked up by loadPictures, by the array that keeps
// every record and by the stem cache below. It also adds a loading step: the bar ends 0.025 units
// longer and the steps after it draw the loading picture brighter. Row 0 must stay the loading
// picture, since loadLoadingPicture loads just that row.
const int textureManifestCount = int(sizeof textureManifest / sizeof textureManifest[0]);

// Searches the slots for the pointer and returns the stem of that row's colour file, so
// data/2005_64.jpg gives "2005_64". The string belongs to this function and stays valid until the
// process ends; callers must not free it.
const char* zintTextureName(const Texture* texture)
{
    // The stem is kept per row so that a name costs no allocation while tracing every frame.
    static char stems[sizeof textureManifest / sizeof textureManifest[0]][32];
    // No two rows share a slot, so a loaded texture matches one row at most. The index also
    // selects the row's place in the stem cache.
    for (int i = 0; i < textureManifestCount; i++) {
        const TextureLoad& row = textureManifest[i];
        // The order of the tests matters. A null texture is turned away first, as it would
        // otherwise equal any slot not yet filled, and the slot's own address is checked before it
        // is read through.
        if (!texture || !row.slot || *row.slot != texture)
            continue;
        // Static storage starts as zeros, so an empty first character means this row's stem has
        // not been built yet. Later calls for the same texture skip straight to the return.
        if (!stems[i][0]) {
            // The last slash is the one wanted, so any depth of folders is dropped.
            const char* start = strrchr(row.colour, '/');
            // A path without a slash is already a bare file name and is used whole.
            start = start ? start + 1 : row.colour;
            // Counts up to the first full stop after the folder, or to the end of the string if
            // there is none: "bg-gfx.jpg" gives 6.
            size_t length = strcspn(start, ".");
            // Caps the stem at 31 characters, keeping the last byte of the 32 for the terminator.
            // The longest stem in the table, "palloteksture2", has 14, so nothing is cut at
            // present.
            if (length >= sizeof stems[i])
                length = sizeof stems[i] - 1;
            // No terminator is copied. The bytes after the stem are still zero from static
            // initialisation, and the cap above guarantees at least one of them.
            memcpy(stems[i], start, length);
        }
        return stems[i];
    }
    // Reached for a null texture, for one made outside the manifest, for a row with a null slot,
    // and for a texture whose slot has since been given another.
    return "?";
}
