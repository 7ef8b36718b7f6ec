// Loading only the assets a scene test needs, the way the loading sequence does.
#include "tests/scenes/scene_assets.h"

#include "app/settings.h"
#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/growth.h"
#include "geometry/shadow.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "texture/builders.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

void loadSceneTexture(Texture** slot)
{
    if (*slot)
        return;
    // No loading frames in between the test's own drawing.
    loadingDone = 1;
    for (int i = 0; i < textureManifestCount; i++) {
        const TextureLoad& row = textureManifest[i];
        if (row.slot != slot)
            continue;
        *slot = row.blurAtlas ? zintBlurAtlasFromJpeg(row.colour, row.alpha, row.flags)
                              : zintTextureFromJpeg(row.colour, row.alpha, row.scale, row.flags);
        return;
    }
    ADD_FAILURE() << "no manifest row fills this texture";
}

void loadGrowthCloud()
{
    if (growthPoints)
        return;
    zintGrowthSeed();
    zintGrowPoints(nullptr);
    const Vec3 light = {0.0f, 30.0f, 100.0f};
    growthShading =
        zintShadowFactors(growthPoints, growthCount, growthPoints, growthCount, &light, 0.45f, 0.97f);
}

void loadSceneMeshes()
{
    loadingDone = 1;
    if (!unitBox)
        unitBox = zintMeshBox(1.0f, RENDER_FLAT);
    if (!tubeMesh)
        tubeMesh = zintMeshTube(24, 8, 0);
}

double captureBrightness()
{
    const std::vector<Pixel> pixels =
        readRegion(0, 0, settings.captureWidth, settings.captureHeight);
    double sum = 0.0;
    for (const Pixel& p : pixels)
        sum += p.r + p.g + p.b;
    return sum / (3.0 * (double)pixels.size());
}
