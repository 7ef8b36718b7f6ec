// bench-growth: the random-walk aggregate from the production's seed, grown with the contact
// grid against the plain scan over every frozen point, which must give the same points bit for
// bit. Goal: at least 20x faster than the scan.
#include "geometry/growth.h"

#include "bench/compare.h"
#include "tests/geometry/plain_growth.h"

#include <cstring>

int main()
{
    const double grid = medianSeconds(9, zintGrowthSeed, [] { zintGrowPoints(); });

    std::vector<Vec3> plain(growthRoom);
    int plainCount = 0;
    const double scan = medianSeconds(3, zintGrowthSeed,
                                      [&] { plainCount = plainGrowth(plain.data(), nullptr); });

    std::printf("%d points\n", growthCount);
    printCompare("growthPoints, contact grid vs scan of every frozen point", grid, scan,
                 growthCount == plainCount &&
                     std::memcmp(growthPoints, plain.data(), plainCount * sizeof(Vec3)) == 0);
    return 0;
}
