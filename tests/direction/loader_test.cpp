// The loading sequence on a real GL context, run once from the build folder where data/ is:
// how many loading steps it takes, that every asset global is filled, and that a missing
// picture stops it with the file's name.
#include "app/settings.h"
#include "compose/glow.h"
#include "direction/assets.h"
#include "direction/loader.h"
#include "direction/loading.h"
#include "geometry/growth.h"
#include "geometry/models.h"
#include "tests/direction/load_once.h"
#include "tests/support/clean_end.h"
#include "tests/support/gl_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

// The loading steps of start-up and of the sequence, stretch by stretch.
struct StepCount {
    const char* what;
    int steps;
};
static const StepCount expectedSteps[] = {
    {"start-up: the empty bar", 2},
    {"the loading picture", 1},
    {"twelve models", 12},
    {"the other 123 manifest rows", 123},
    {"a pause", 1},
    {"grain", 1},
    {"capture target (the chain is none)", 1},
    {"four, then two pauses", 6},
    {"tile, box and tube", 3},
    {"two pauses", 2},
    // Every multiple of 2048 up to 16384 is reached by a walker's own point with the
    // production's seed, none by a bridge.
    {"inside the growth", 8},
    {"after the shading", 1},
    {"the end of the bar", 5},
};

class Loader : public GLTest {};

TEST_F(Loader, LoadAllTakesEveryStepAndFillsEveryAsset)
{
    int total = 0;
    for (const StepCount& s : expectedSteps)
        total += s.steps;
    ASSERT_EQ(total, 166) << "about 165 steps in all";

    // Shared with the whole-production test; from start-up's two steps on.
    loadAllOnce();
    EXPECT_EQ(std::lround(loadedProgress() * 10.0f), total);

    std::set<const Texture*> textures;
    for (int i = 0; i < textureManifestCount; i++) {
        const TextureLoad& row = textureManifest[i];
        if (!row.slot)
            continue;
        ASSERT_NE(*row.slot, nullptr) << "row " << i + 1 << " " << row.colour;
        EXPECT_TRUE(textures.insert(*row.slot).second) << "row " << i + 1 << " shares a record";
        EXPECT_TRUE(glIsTexture((*row.slot)->id)) << row.colour;
    }
    EXPECT_EQ(loadingScreenTexture, textureManifest[0].slot ? *textureManifest[0].slot : nullptr);
    ASSERT_NE(grainTexture, nullptr);
    EXPECT_EQ(grainTexture->width, 256);
    ASSERT_NE(glowChain, nullptr);
    EXPECT_EQ(glowChain->count, 8);
    ASSERT_NE(captureTexture, nullptr);
    EXPECT_EQ(captureTexture->width, settings.captureTexWidth);
    for (int n = 0; n < MODEL_COUNT; n++)
        EXPECT_NE(modelMeshes[n], nullptr) << "model " << n + 1;
    ASSERT_NE(unitTile, nullptr);
    EXPECT_EQ(unitTile->faceCount, 2);
    ASSERT_NE(unitBox, nullptr);
    EXPECT_EQ(unitBox->faceCount, 12);
    ASSERT_NE(tubeMesh, nullptr);
    EXPECT_EQ(tubeMesh->vertexCount, 225);

    ASSERT_NE(growthPoints, nullptr);
    EXPECT_GE(growthCount, growthTarget);
    EXPECT_LE(growthCount, growthRoom);
    ASSERT_NE(growthShading, nullptr);
    int shadowed = 0;
    for (int i = 0; i < growthCount; i++) {
        ASSERT_GE(growthShading[i], 0.0f) << i;
        ASSERT_LE(growthShading[i], 1.0f) << i;
        shadowed += growthShading[i] < 1.0f;
    }
    // The aggregate is dense enough to shade much of itself, but not all of it.
    EXPECT_GT(shadowed, growthCount / 10);
    EXPECT_LT(shadowed, growthCount);
    loadingDone = 1;
}

// data/ with every file of the build's but one.
static std::string dataWithout(const char* missing)
{
    char pattern[] = "/tmp/loader_test_XXXXXX";
    if (!mkdtemp(pattern))
        return "";
    const std::filesystem::path data = std::filesystem::path(pattern) / "data";
    std::filesystem::create_directory(data);
    for (const auto& entry : std::filesystem::directory_iterator(GROBULANT_BUILD_DIR "/data"))
        if ("data/" + entry.path().filename().string() != missing)
            std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
    return pattern;
}

class LoaderDeathTest : public GLTest {};

// A picture no scene draws is still required.
TEST_F(LoaderDeathTest, AMissingPictureEndsLoadingWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = dataWithout("data/light.jpg");
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(
        {
            if (chdir(folder.c_str()) != 0)
                exit(3);
            zintLoadAll();
            exit(2);
        },
        testing::ExitedWithCode(1), endsCleanlyWith("data/light\\.jpg not found"));
    std::filesystem::remove_all(folder);
}
