// Only the manifest rows the arena scenes need, so that the suite does not pay for the rest.
#include "tests/scenes/arena_assets.h"

#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/models.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "texture/builders.h"

// The globals (first slot and count) whose pictures the arena, its stars and its words show.
static const struct {
    Texture** first;
    int count;
} wanted[] = {
    {photo_images, 48}, {f_images, 6},   {ff_images, 8}, {ani00_images, 2}, {alien_images, 3},
    {palloteksture, 4}, {cylmap3b, 3},   {&hilite, 1},   {&valotpallot3, 1}, {&stars, 1},
    {&raveon64, 1},     {ttest, 3},
};

static bool isWanted(Texture** slot)
{
    for (const auto& w : wanted)
        if (slot >= w.first && slot < w.first + w.count)
            return true;
    return false;
}

void loadArenaAssets()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    loadingDone = 1;  // no loading-screen frames
    for (int i = 0; i < textureManifestCount; i++) {
        const TextureLoad& row = textureManifest[i];
        if (row.slot && !row.blurAtlas && isWanted(row.slot))
            *row.slot = zintTextureFromJpeg(row.colour, row.alpha, row.scale, row.flags);
    }
    zintBuildModels(RENDER_FLAT);
    unitTile = zintMeshPlane(1, 1, {1, -1, 1}, RENDER_FLAT);
    unitBox = zintMeshBox(1.0f, RENDER_FLAT);
}
