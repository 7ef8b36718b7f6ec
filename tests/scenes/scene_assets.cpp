// Builds scene assets from the texture manifest, without the loading screen drawing frames.
#include "tests/scenes/scene_assets.h"

#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/models.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "texture/builders.h"

#include <gtest/gtest.h>

// The manifest row that fills slot; null if none does.
static const TextureLoad* rowFor(Texture** slot)
{
    for (int i = 0; i < textureManifestCount; i++)
        if (textureManifest[i].slot == slot)
            return &textureManifest[i];
    return nullptr;
}

void loadPictures(std::initializer_list<Texture**> slots)
{
    loadingDone = 1;
    for (Texture** slot : slots) {
        if (*slot)
            continue;
        const TextureLoad* row = rowFor(slot);
        ASSERT_NE(row, nullptr) << "no manifest row fills this slot";
        *slot = row->blurAtlas ? zintBlurAtlasFromJpeg(row->colour, row->alpha, row->flags)
                               : zintTextureFromJpeg(row->colour, row->alpha, row->scale, row->flags);
    }
}

void loadTunnelMeshes()
{
    loadingDone = 1;
    if (!tubeMesh)
        tubeMesh = zintMeshTube(24, 8, 0);
    if (!modelMeshes[0])
        zintBuildModel(1, RENDER_FLAT);
}

void loadGrain()
{
    loadingDone = 1;
    if (!grainTexture)
        grainTexture = zintGrainTexture(256, 256, TEX_NOMIPMAP);
}
