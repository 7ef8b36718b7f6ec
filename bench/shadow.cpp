// bench-shadow: zintShadowFactors on the production's aggregate (16384 points and a few more,
// shadowing itself under the light at (0, 30, 100), radius 0.45, factor 0.97) against the
// all-pairs leaf test over the same rays, which must give the same factors bit for bit.
#include "geometry/growth.h"
#include "geometry/shadow.h"

#include "bench/compare.h"

#include <cstdlib>
#include <cstring>

int main()
{
    zintGrowthSeed();
    zintGrowPoints();
    const int n = growthCount;
    const Vec3 light = {0.0f, 30.0f, 100.0f};

    float* ours = nullptr;
    const double split = medianSeconds(
        7, [&] { std::free(ours); },
        [&] { ours = zintShadowFactors(growthPoints, n, growthPoints, n, &light, 0.45f, 0.97f); });

    std::vector<ShadowRay> rays(n);
    std::vector<float> all(n);
    const double pairs = medianSeconds(
        3, [&] { std::fill(all.begin(), all.end(), 1.0f); },
        [&] {
            zintShadowRays(growthPoints, n, &light, rays.data());
            zintShadowLeaf(rays.data(), n, rays.data(), n, all.data(), 0.45f, 0.97f);
            for (float& v : all)
                v = zintClamp01(v);
        });

    int shadowed = 0;
    for (int i = 0; i < n; i++)
        shadowed += ours[i] < 1.0f;
    std::printf("%d points, %d of them shadowed\n", n, shadowed);
    printCompare("zintShadowFactors vs all-pairs leaf test, the aggregate", split, pairs,
                 std::memcmp(ours, all.data(), n * sizeof(float)) == 0);
    std::free(ours);
    return 0;
}
