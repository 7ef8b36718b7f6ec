// bench-load_all: the whole loading sequence at 640x480 with VSync off on the offscreen driver,
// stretch by stretch, then whole; then the aggregate grown with the contact grid against the
// plain scan over every frozen point. Run from the build folder (it reads data/). Goals on
// two cores: the whole sequence under 1.0 s, the aggregate at least 20x faster than the scan.
#include "direction/loader.h"
#include "direction/loading.h"
#include "geometry/growth.h"

#include "bench/compare.h"
#include "bench/gl_window.h"
#include "tests/geometry/plain_growth.h"

#include <chrono>
#include <cstring>

static double secondsOf(void (*run)())
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// As start-up leaves it: the two steps of the empty bar taken.
static void freshLoadingScreen()
{
    loadingDone = 0;
    loadProgress = 0.2f;
    loadingScreenTexture = nullptr;
}

int main()
{
    if (!benchWindow(640, 480, 512, 256))
        return 1;
    char text[32];

    freshLoadingScreen();
    double sum = 0.0;
    for (int i = 0; i < loadStretchCount; i++) {
        const double seconds = secondsOf(loadStretches[i].run);
        sum += seconds;
        std::printf("%-16s %s\n", loadStretches[i].name, formatSeconds(seconds, text, sizeof text));
    }
    std::printf("%-16s %s (%.0f loading steps)\n", "stretches", formatSeconds(sum, text, sizeof text),
                loadProgress * 10.0f);

    // Every step draws and swaps a frame; what that costs on its own.
    const double step = secondsOf([] {
        for (int i = 0; i < 100; i++)
            zintLoadingStep();
    }) / 100.0;
    std::printf("%-16s %s each\n", "loading step", formatSeconds(step, text, sizeof text));

    freshLoadingScreen();
    const double whole = secondsOf(zintLoadAll);
    std::printf("%-16s %s (goal: under 1.0 s)\n", "zintLoadAll", formatSeconds(whole, text, sizeof text));
    loadingDone = 1;

    const double grid = medianSeconds(5, zintGrowthSeed, [] { zintGrowPoints(); });
    std::vector<Vec3> plain(growthRoom);
    int plainCount = 0;
    const double scan = medianSeconds(1, zintGrowthSeed,
                                      [&] { plainCount = plainGrowth(plain.data(), nullptr); });
    printCompare("aggregate, contact grid vs scan of every frozen point (goal 20x)", grid, scan,
                 growthCount == plainCount &&
                     std::memcmp(growthPoints, plain.data(), plainCount * sizeof(Vec3)) == 0);
    return 0;
}
