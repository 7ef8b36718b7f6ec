// bench-sprites: one zintSprites call as the particle clouds make it: 16384 sprites with depth
// of field, sorted (flags 2 + 8), alpha-blended without depth test, over a real blur atlas,
// on SDL's offscreen driver. Reported: the call alone (depth keys, sort, quads, draws handed
// to the driver), the call followed by glFinish (llvmpipe's rasterizing included), the depth
// keys and sort alone, and the call's own stopwatch stretches ("zintRadixsort", "wtf": the
// quads, "glDrawElements") read back from its lines, timed by a microsecond clock. Then the
// same cloud at the growth cloud's sprite size, a fraction of a pixel each, and at this size,
// each drawn to the end with the quads that reach no pixel centre left out (ours) and with
// every quad sent (the reference), the pictures compared byte for byte.
// Usage: bench-sprites [repetitions]   (default 41; the median counts)
#include "app/extensions.h"
#include "app/fatal.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "app/window.h"
#include "bench/compare.h"
#include "geometry/sprites.h"
#include "render/camera.h"
#include "render/numeric.h"
#include "render/state.h"
#include "texture/blur_atlas.h"
#include "texture/texture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static const int spriteCount = 16384;

// The stopwatch's clock in microseconds instead of milliseconds: its lines then read in
// milliseconds, with four decimals.
static long microseconds()
{
    using namespace std::chrono;
    return (long)duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch())
        .count();
}

// Seconds per call spent in each stretch, from the stopwatch lines of `calls` calls.
struct Stretches {
    double sort, quads, draws;
};

static Stretches readStretches(FILE* log, int calls)
{
    Stretches sums = {0, 0, 0};
    rewind(log);
    char label[64];
    double ms;
    while (std::fscanf(log, "%63s in %lfs\n", label, &ms) == 2) {
        double* sum = !std::strcmp(label, "zintRadixsort") ? &sums.sort
                      : !std::strcmp(label, "wtf")         ? &sums.quads
                      : !std::strcmp(label, "glDrawElements") ? &sums.draws
                                                              : nullptr;
        if (sum)
            *sum += ms / 1000.0 / calls;
    }
    return sums;
}

// A white disc on transparent black, made into a 256 x 256 blur atlas with its mip chain.
static Texture makeDiscAtlas()
{
    const int side = 128;
    std::vector<unsigned char> source((size_t)side * side * 4);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            const float dx = (x + 0.5f) / side * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / side * 2.0f - 1.0f;
            const unsigned char v = dx * dx + dy * dy < 0.6f ? 255 : 0;
            unsigned char* p = &source[((size_t)y * side + x) * 4];
            p[0] = p[1] = p[2] = p[3] = v;
        }
    }
    std::vector<unsigned char> atlas((size_t)4 * side * side * 4);
    zintBlurAtlasPixels(source.data(), side, side, atlas.data());
    Texture tex = {0, 0.5f, 0.5f, 0.5f, 2 * side, 2 * side, 0};
    glGenTextures(1, &tex.id);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    zintTextureUploadMipmaps(2 * side, 2 * side, atlas.data());
    return tex;
}

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 41;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    settings.fullscreen = 0;
    if (!zintOpenWindow(0, settings.screenWidth, settings.screenHeight, 32, 16, titleText, 0, 0,
                        nullptr))
        zintFatal("bench-sprites: no GL window");
    zintInitExtensions();
    zintCheckDisplay();
    std::printf("GL renderer: %s\n", (const char*)glGetString(GL_RENDERER));

    // A cloud around the target, as wide as the view, with per-sprite shading.
    randomState = 138;
    std::vector<Vec3> positions(spriteCount);
    std::vector<float> shading(spriteCount);
    for (int i = 0; i < spriteCount; i++) {
        Vec3& p = positions[i];
        do {
            zintVec3Set(&p, zintRandFloat() * 2 - 1, zintRandFloat() * 2 - 1,
                        zintRandFloat() * 2 - 1);
        } while (zintDot(&p, &p) > 1.0f);
        zintVec3Set(&p, p.x * 2.0f, p.y * 2.0f, p.z * 2.0f);
        shading[i] = 0.3f + 0.7f * zintRandFloat();
    }
    const Texture atlas = makeDiscAtlas();
    const CameraEye eye = {0.0f, 0.5f, -5.0f, 60.0f};
    const Vec3 eyePosition = {eye.x, eye.y, eye.z};
    const Vec3 target = {0.0f, 0.0f, 0.0f};
    const int flags = SPRITE_BLUR | SPRITE_SORT;
    const uint32_t renderFlags = RENDER_ALPHA | RENDER_NODEPTH;

    // The stopwatch's lines (two per batch) go to a file, read back for the stretches.
    std::fflush(stderr);
    const int savedStderr = dup(2);
    FILE* log = tmpfile();
    if (!log)
        zintFatal("bench-sprites: no temporary file for the stopwatch lines");
    dup2(fileno(log), 2);
    stopwatchClock = microseconds;

    auto frame = [&] {
        zintResetState(black);
        zintLookAtCamera(eye, target, 0);
        glFinish();
    };
    auto draw = [&] {
        zintSprites(positions.data(), nullptr, shading.data(), spriteCount, &eyePosition,
                    &target, &atlas, 0.1f, 0.03f, 1.0f, flags, renderFlags);
    };
    frame();
    draw(); // the index buffer grows once
    std::fflush(stderr);
    (void)!ftruncate(fileno(log), 0);
    lseek(fileno(log), 0, SEEK_SET);
    const double call = medianSeconds(repeats, frame, draw);
    std::fflush(stderr);
    const Stretches stretches = readStretches(log, repeats);
    const double finished = medianSeconds(repeats, frame, [&] {
        draw();
        glFinish();
    });
    const double order = medianSeconds(repeats, [] {}, [&] {
        zintSpriteOrder(positions.data(), spriteCount, &eyePosition, &target, flags);
    });
    // Ours and the reference at one sprite size, each finished; false if their letterboxes
    // differ.
    auto leftOut = [&](float size, double* ours, double* reference) {
        auto drawn = [&](int all) {
            spritesDrawAll = all;
            zintSprites(positions.data(), nullptr, shading.data(), spriteCount, &eyePosition,
                        &target, &atlas, 0.1f, size, 1.0f, flags, renderFlags);
            glFinish();
            spritesDrawAll = 0;
        };
        medianSecondsInTurns(
            repeats, frame, [&] { drawn(0); }, [&] { drawn(1); }, ours, reference);
        std::vector<unsigned char> pictures[2];
        const Viewport box = zintLetterbox();
        for (int all : {0, 1}) {
            frame();
            drawn(all);
            pictures[all].resize((size_t)box.width * box.height * 4);
            glReadPixels(box.x, box.y, box.width, box.height, GL_RGBA, GL_UNSIGNED_BYTE,
                         pictures[all].data());
        }
        return pictures[0] == pictures[1];
    };
    // A few hundredths of a pixel across, as nearly all of the growth cloud's sprites are.
    const float distantSize = 0.0005f;
    double distantOurs, distantReference, nearOurs, nearReference;
    const bool distantSame = leftOut(distantSize, &distantOurs, &distantReference);
    const bool nearSame = leftOut(0.03f, &nearOurs, &nearReference);
    const GLenum error = glGetError();

    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    fclose(log);

    char a[32], b[32], c[32], d[32];
    std::printf("zintSprites, %d sprites, flags 2+8, %d batches: call %s, with glFinish %s\n",
                spriteCount, (spriteCount + spriteBatchLimit - 1) / spriteBatchLimit,
                formatSeconds(call, a, sizeof a), formatSeconds(finished, b, sizeof b));
    std::printf("depth keys and sort alone (zintSpriteOrder): %s\n",
                formatSeconds(order, c, sizeof c));
    std::printf("stretches per call (mean): zintRadixsort %s, quads (\"wtf\") %s, "
                "glDrawElements %s\n",
                formatSeconds(stretches.sort, a, sizeof a),
                formatSeconds(stretches.quads, b, sizeof b),
                formatSeconds(stretches.draws, d, sizeof d));
    std::printf("GL error after the runs: %s\n", error ? zintGLErrorName(error) : "none");
    printCompare("16384 sprites of a fraction of a pixel, finished", distantOurs,
                 distantReference, distantSame);
    printCompare("16384 sprites of about 2 pixels, finished", nearOurs, nearReference, nearSame);
    zintCloseWindow();
    return error ? 1 : 0;
}
