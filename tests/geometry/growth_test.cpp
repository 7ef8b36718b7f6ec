// The random-walk aggregate: its seed, its size, the walkers' steps, the loading hook, and the
// grid-indexed growth against the plain scan over every frozen point.
#include "geometry/growth.h"

#include "app/arena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/geometry/plain_growth.h"

static int hookCalls = 0;
static void countHook()
{
    hookCalls++;
}

TEST(Growth, SeedingLeavesTheGeneratorAtItsKnownState)
{
    randomState = 42;
    zintGrowthSeed();
    EXPECT_EQ(randomState, 0x33A852A3u);
}

// The grid must find, for every walker position, the same first frozen point as the scan;
// a few generator states besides the production's give it more contacts to get wrong.
TEST(Growth, GridGrowsExactlyWhatTheScanGrows)
{
    struct Case {
        const char* what;
        uint32_t state;
    };
    const Case cases[] = {
        {"the production's seed", 0x33A852A3u}, {"state 1", 1u}, {"state 0xDEADBEEF", 0xDEADBEEFu}};
    for (const Case& c : cases) {
        randomState = c.state;
        std::vector<Vec3> plain(growthRoom);
        std::vector<PointKind> kinds(growthRoom);
        const int plainCount = plainGrowth(plain.data(), kinds.data());
        const uint32_t plainState = randomState;

        randomState = c.state;
        hookCalls = 0;
        const size_t arenaBefore = tempmallocAvailable();
        zintGrowPoints(countHook);
        EXPECT_EQ(tempmallocAvailable(), arenaBefore) << c.what;

        ASSERT_EQ(growthCount, plainCount) << c.what;
        EXPECT_EQ(randomState, plainState) << c.what;
        EXPECT_EQ(std::memcmp(growthPoints, plain.data(), plainCount * sizeof(Vec3)), 0) << c.what;

        // The hook runs when a walker's point (not a bridge point) makes the count a multiple
        // of 2048.
        int steps = 0;
        for (int i = 0; i < plainCount; i++)
            steps += (i + 1) % 2048 == 0 && kinds[i] != POINT_BRIDGE;
        EXPECT_EQ(hookCalls, steps) << c.what;

        int contacts = 0;
        for (int i = 0; i < plainCount; i++)
            contacts += kinds[i] == POINT_START;
        EXPECT_GT(contacts, 20) << c.what;
    }
}

TEST(Growth, ProductionAggregateFitsItsRoomAndWalksInSteadySteps)
{
    std::vector<PointKind> kinds(growthRoom);
    std::vector<Vec3> reference(growthRoom);
    zintGrowthSeed();
    plainGrowth(reference.data(), kinds.data());
    zintGrowthSeed();
    zintGrowPoints();

    EXPECT_GE(growthCount, growthTarget);
    EXPECT_LE(growthCount, growthRoom);
    int steps = 0;
    for (int i = 1; i < growthCount; i++) {
        const Vec3& a = growthPoints[i - 1];
        const Vec3& b = growthPoints[i];
        const float d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                  (b.z - a.z) * (b.z - a.z));
        // The first walker's start is never stored, so its first step follows the seed point.
        if (kinds[i] == POINT_STEP && kinds[i - 1] != POINT_SEED) {
            EXPECT_NEAR(d, 0.075f, 1e-5f) << i;
            steps++;
        }
        if (kinds[i] == POINT_START) {
            EXPECT_NEAR(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), 12.0f, 1e-4f) << i;
        }
    }
    EXPECT_GT(steps, growthCount / 2);
}
