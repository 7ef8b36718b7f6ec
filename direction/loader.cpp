// The asset loading sequence. The order is fixed: the loading picture comes first so that the
// screen can fade it in while everything else is built, and the aggregate is grown from a
// freshly seeded generator so that it is the same set on every run.
#include "direction/loader.h"

#include "compose/glow.h"
#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/growth.h"
#include "geometry/models.h"
#include "geometry/shadow.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "texture/builders.h"

#include <cstdlib>

// Every record the manifest made, the pictures no scene draws included: all assets live
// until the process ends, and this keeps those few reachable too.
static Texture** manifestTextures = nullptr;

// The aggregate shadows itself under a light above and in front of it.
static const Vec3 growthLight = {0.0f, 30.0f, 100.0f};
static const float growthShadowRadius = 0.45f;
static const float growthShadowFactor = 0.97f;

static void loadingSteps(int count)
{
    for (int i = 0; i < count; i++)
        zintLoadingStep();
}

Texture* zintLoadTextureRow(const TextureLoad& row)
{
    return row.blurAtlas ? zintBlurAtlasFromJpeg(row.colour, row.alpha, row.flags)
                         : zintTextureFromJpeg(row.colour, row.alpha, row.scale, row.flags);
}

// Manifest rows [first, end), each one texture and one loading step.
static void loadManifestRows(int first, int end)
{
    if (!manifestTextures)
        manifestTextures = (Texture**)std::calloc(textureManifestCount, sizeof(Texture*));
    for (int i = first; i < end; i++) {
        const TextureLoad& row = textureManifest[i];
        Texture* texture = zintLoadTextureRow(row);
        if (manifestTextures)
            manifestTextures[i] = texture;
        if (row.slot)
            *row.slot = texture;
    }
}

// ---- the stretches ---------------------------------------------------------------------------

// Its own step is still drawn without it: the picture is assigned once its builder returns.
static void loadLoadingPicture()
{
    loadManifestRows(0, 1);
}

static void loadModels()
{
    zintBuildModels(RENDER_FLAT);
}

static void loadPictures()
{
    loadManifestRows(1, textureManifestCount);
}

// The chain is no loading step of its own; the bar pauses around the targets.
static void loadScreenTextures()
{
    loadingSteps(1);
    grainTexture = zintGrainTexture(256, 256, TEX_NOMIPMAP);
    glowChain = zintBlurChain();
    captureTexture = zintScreenTexture();
    loadingSteps(4);
    loadingSteps(2);
}

static void loadMeshes()
{
    unitTile = zintMeshPlane(1, 1, {1.0f, -1.0f, 1.0f}, RENDER_FLAT);
    unitBox = zintMeshBox(1.0f, RENDER_FLAT);
    tubeMesh = zintMeshTube(24, 8, 0);
    loadingSteps(2);
}

// The longest stretch; the growth steps the bar every 2048 points.
static void loadAggregate()
{
    zintGrowthSeed();
    zintGrowPoints(zintLoadingStep);
}

static void loadShading()
{
    growthShading = zintShadowFactors(growthPoints, growthCount, growthPoints, growthCount,
                                      &growthLight, growthShadowRadius, growthShadowFactor);
    zintLoadingStep();
}

// The last steps bring the bar to its full length.
static void finishLoadingScreen()
{
    loadingSteps(5);
}

const LoadStretch loadStretches[] = {
    {"loading picture", loadLoadingPicture},
    {"models", loadModels},
    {"pictures", loadPictures},
    {"screen textures", loadScreenTextures},
    {"meshes", loadMeshes},
    {"aggregate", loadAggregate},
    {"shading", loadShading},
    {"last steps", finishLoadingScreen},
};
const int loadStretchCount = int(sizeof loadStretches / sizeof loadStretches[0]);

void zintLoadAll()
{
    for (int i = 0; i < loadStretchCount; i++)
        loadStretches[i].run();
}
