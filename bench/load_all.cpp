// bench-load_all: the whole loading sequence at 640x480 with VSync off on the offscreen driver,
// stretch by stretch, then whole; then the aggregate grown with the contact grid against the
// plain scan over every frozen point. Run from the build folder (it reads data/). Goals on
// two cores: the whole sequence under 1.0 s, the aggregate at least 20x faster than the scan.
#include "direction/loader.h"
#include "direction/loading.h"
#include "geometry/growth.h"
#include "geometry/models.h"

#include "bench/compare.h"
#include "bench/gl_window.h"
#include "tests/geometry/plain_growth.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

// Processor time of the whole process (llvmpipe's threads included) in seconds: on a machine
// shared with other work the wall clock mostly measures the others.
static double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + 1e-9 * now.tv_nsec;
}

// Wall and processor time of one call.
struct Timing {
    double wall, cpu;
};

static Timing timeOf(void (*run)())
{
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {wall, cpuSeconds() - cpu};
}

// "<name> <wall> (processor <cpu>)<suffix>".
static void printTiming(const char* name, Timing t, const char* suffix)
{
    char wall[32], cpu[32];
    std::printf("%-16s %s (processor %s)%s\n", name, formatSeconds(t.wall, wall, sizeof wall),
                formatSeconds(t.cpu, cpu, sizeof cpu), suffix);
}

// As start-up leaves it: the two steps of the empty bar taken.
static void freshLoadingScreen()
{
    loadingDone = 0;
    loadProgress = 0.2f;
    loadingScreenTexture = nullptr;
}

// FNV-1a over bytes, continuing from hash.
static uint64_t fnv(uint64_t hash, const void* bytes, size_t size)
{
    const unsigned char* p = (const unsigned char*)bytes;
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

// What loading made, as two hashes to compare across builds: every level of every texture
// object GL holds (texture names are handed out in loading order), and each model drawn alone
// into the same viewport. A faster loader must print the same two.
static void printDigests()
{
    uint64_t textures = 1469598103934665603ull;
    std::vector<unsigned char> bytes;
    int textureCount = 0;
    for (GLuint name = 1; name < 4096; name++) {
        if (!glIsTexture(name))
            continue;
        textureCount++;
        glBindTexture(GL_TEXTURE_2D, name);
        for (int level = 0;; level++) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0)
                break;
            bytes.resize((size_t)w * h * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
            textures = fnv(fnv(textures, &level, sizeof level), bytes.data(), bytes.size());
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    uint64_t models = 1469598103934665603ull;
    bytes.resize((size_t)640 * 480 * 4);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2.25, 2.25, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 1, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    for (int n = 0; n < MODEL_COUNT; n++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(modelMeshes[n]->list);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        models = fnv(models, bytes.data(), bytes.size());
    }
    std::printf("digest: %d textures %016llx, models %016llx, GL error %#x\n", textureCount,
                (unsigned long long)textures, (unsigned long long)models, glGetError());
}

// With --load-only: one zintLoadAll and the digests, for profilers (callgrind, perf).
int main(int argc, char** argv)
{
    if (!benchWindow(640, 480, 512, 256))
        return 1;
    const bool loadOnly = argc > 1 && std::strcmp(argv[1], "--load-only") == 0;
    if (!loadOnly) {
        freshLoadingScreen();
        Timing sum = {0.0, 0.0};
        for (int i = 0; i < loadStretchCount; i++) {
            const Timing t = timeOf(loadStretches[i].run);
            sum.wall += t.wall;
            sum.cpu += t.cpu;
            printTiming(loadStretches[i].name, t, "");
        }
        char steps[48];
        std::snprintf(steps, sizeof steps, " (%.0f loading steps)", loadProgress * 10.0f);
        printTiming("stretches", sum, steps);

        // Every step draws and swaps a frame; what that costs on its own.
        Timing step = timeOf([] {
            for (int i = 0; i < 100; i++)
                zintLoadingStep();
        });
        step.wall /= 100.0;
        step.cpu /= 100.0;
        printTiming("loading step", step, " each");
    }

    freshLoadingScreen();
    printTiming("zintLoadAll", timeOf(zintLoadAll), " (goal: under 1.0 s)");
    loadingDone = 1;
    printDigests();
    if (loadOnly)
        return 0;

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
