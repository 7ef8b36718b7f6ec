// Loading only the assets a scene test needs, the way the loading sequence does.
#include "tests/scenes/scene_assets.h"

#include "app/settings.h"
#include "direction/assets.h"
#include "direction/loader.h"
#include "direction/loading.h"
#include "geometry/growth.h"
#include "geometry/models.h"
#include "geometry/shadow.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"
#include "texture/builders.h"

#include <gtest/gtest.h>

// Fills global asset slots on demand, so a test can ask for what it draws without caring what
// earlier tests loaded. Pictures are found by the address of their slot in the manifest, where the
// first matching row wins; meshes, grain and cloud are built directly. A filled slot is left
// alone, so assets are shared by the whole program. The loaders that build textures or meshes need
// the GL window first.
void loadPictures(std::initializer_list<Texture**> slots)
{
    // No loading frames in between the test's own drawing.
    loadingDone = 1;
    for (Texture** slot : slots) {
        if (*slot)
            continue;
        const TextureLoad* row = nullptr;
        for (int i = 0; i < textureManifestCount && !row; i++)
            if (textureManifest[i].slot == slot)
                row = &textureManifest[i];
        // A failed ASSERT leaves only this function: the remaining slots stay empty and the caller
        // carries on.
        ASSERT_NE(row, nullptr) << "no manifest row fills this slot";
        *slot = zintLoadTextureRow(*row);
    }
}

void loadSceneMeshes()
{
    loadingDone = 1;
    if (!unitBox)
        unitBox = zintMeshBox(1.0f, RENDER_FLAT);
    if (!unitTile)
        unitTile = zintMeshPlane(1, 1, {1.0f, -1.0f, 1.0f}, RENDER_FLAT);
    if (!tubeMesh)
        tubeMesh = zintMeshTube(24, 8, 0);
    if (!modelMeshes[0])
        zintBuildModel(1, RENDER_FLAT);
}

// Every slot of the global array that starts at first.
static void loadPictureArray(Texture** first, int count)
{
    // Passes the element's own address, since the manifest lookup compares slot addresses, not
    // pictures.
    for (int i = 0; i < count; i++)
        loadPictures({first + i});
}

void loadArenaAssets()
{
    loadPictureArray(photo_images, 48);
    loadPictureArray(f_images, 6);
    loadPictureArray(ff_images, 8);
    loadPictureArray(ani00_images, 2);
    loadPictureArray(alien_images, 3);
    loadPictureArray(palloteksture, 4);
    loadPictureArray(cylmap3b, 3);
    loadPictureArray(ttest, 3);
    loadPictures({&hilite, &valotpallot3, &stars, &raveon64});
    loadSceneMeshes();
    // Starts at 2 because loadSceneMeshes has seen to model 1; model n is kept at index n - 1.
    for (int number = 2; number <= MODEL_COUNT; number++)
        if (!modelMeshes[number - 1])
            zintBuildModel(number, RENDER_FLAT);
}

void loadGrain()
{
    loadingDone = 1;
    if (!grainTexture)
        grainTexture = zintGrainTexture(256, 256, TEX_NOMIPMAP);
}

void loadGrowthCloud()
{
    if (growthPoints)
        return;
    // Seeding comes before growing, and growing before shading, which reads the finished points
    // and their count.
    zintGrowthSeed();
    zintGrowPoints(nullptr);
    // The loading sequence's light, radius and factor.
    const Vec3 light = {0.0f, 30.0f, 100.0f};
    growthShading =
        zintShadowFactors(growthPoints, growthCount, growthPoints, growthCount, &light, 0.45f, 0.97f);
}

double captureBrightness()
{
    const std::vector<Pixel> pixels =
        readRegion(0, 0, settings.captureWidth, settings.captureHeight);
    double sum = 0.0;
    for (const Pixel& p : pixels)
        sum += p.r + p.g + p.b;
    // The mean lies between 0 and 255: a pixel of 30, 60, 90 counts as 60. The capture area must
    // not be empty, as its size is the divisor.
    return sum / (3.0 * (double)pixels.size());
}
