// bench-mipmaps: the CPU part of zintTextureUploadMipmaps (every level of a 512 x 512 RGBA
// texture down to 1 x 1) against a straightforward scalar implementation of the same filter,
// kept here: channel by channel, each source row and column scattered into its 16 slots of
// an accumulation buffer, as the filter is usually described. Both run in this process on the
// same picture; every level is compared byte for byte.
// Usage: bench-mipmaps [repetitions]   (default 15; the fastest run of each counts)
#include "app/arena.h"
#include "bench/compare.h"
#include "render/numeric.h"
#include "texture/mipmap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static const int side = 512;

// All levels of one chain, concatenated.
typedef std::vector<uint8_t> Chain;

// A picture with smooth gradients, hard edges and noise: every path of the filter matters.
static std::vector<uint8_t> makePicture()
{
    std::vector<uint8_t> pixels((size_t)side * side * 4);
    randomState = 12345;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            uint8_t* p = &pixels[((size_t)y * side + x) * 4];
            p[0] = (uint8_t)(127.5 + 127.5 * std::sin(x * 0.05 + y * 0.02));
            p[1] = ((x / 32 + y / 32) % 2) ? 230 : 20;
            p[2] = (uint8_t)(zintRand15() & 255);
            p[3] = (uint8_t)((x * y) >> 10);
        }
    }
    return pixels;
}

// ---- reference ---------------------------------------------------------------------------

// One level, literally: kept scalar so that it stands for the plain loop the filter replaces.
__attribute__((optimize("no-tree-vectorize"))) static void referenceLevel(
    int* width, int* height, uint8_t* pixels, const float* weights, float* plane, float* padded)
{
    const int w = *width;
    const int h = *height;
    const int newWidth = w > 1 ? w / 2 : 1;
    const int newHeight = h > 1 ? h / 2 : 1;
    for (int channel = 0; channel < 4; channel++) {
        for (int i = 0; i < w * h; i++) {
            const float v = pixels[i * 4 + channel] / 255.0f;
            plane[i] = channel < 3 ? v * v : v;
        }
        int rows = h;
        if (h > 1) {
            for (int i = 0; i < (h + 16) * w; i++)
                padded[i] = 0.0f;
            for (int y = 0; y < h; y++)
                for (int t = 0; t < 16; t++)
                    for (int x = 0; x < w; x++)
                        padded[(y + t) * w + x] += weights[t] * plane[y * w + x];
            rows = h / 2;
            for (int j = 0; j < rows; j++)
                for (int x = 0; x < w; x++)
                    plane[j * w + x] = padded[(2 * j + 8) * w + x];
        }
        if (w > 1) {
            for (int y = 0; y < rows; y++) {
                float* slots = padded;
                for (int i = 0; i < w + 16; i++)
                    slots[i] = 0.0f;
                for (int x = 0; x < w; x++)
                    for (int t = 0; t < 16; t++)
                        slots[x + t] += weights[t] * plane[y * w + x];
                for (int x = 0; x < w / 2; x++)
                    plane[y * (w / 2) + x] = slots[2 * x + 8];
            }
        }
        for (int i = 0; i < newWidth * newHeight; i++) {
            float v = plane[i];
            if (channel < 3)
                v = v < 0.0f ? 0.0f : std::sqrt(v);
            int byte = (int)(v * 255.9f);
            pixels[i * 4 + channel] = (uint8_t)(byte < 0 ? 0 : byte > 255 ? 255 : byte);
        }
    }
    *width = newWidth;
    *height = newHeight;
}

// ---- the two chains ------------------------------------------------------------------------

typedef void (*LevelFunction)(int*, int*, uint8_t*, const float*, float*, float*);

// Every level after level 0, appended to chain; the seconds it took.
static double buildChain(LevelFunction level, const std::vector<uint8_t>& picture, Chain* chain)
{
    std::vector<uint8_t> pixels = picture;
    chain->clear();
    float weights[16];
    const auto start = std::chrono::steady_clock::now();
    zintMipWeights(weights);
    float* plane = (float*)tempmalloc(sizeof(float) * side * side);
    float* padded = (float*)tempmalloc(sizeof(float) * (side + 16) * (side + 16));
    int width = side;
    int height = side;
    double copying = 0.0;
    while (width > 1 || height > 1) {
        level(&width, &height, pixels.data(), weights, plane, padded);
        // Where the upload would hand the level to GL: kept, but not timed.
        const auto copyStart = std::chrono::steady_clock::now();
        chain->insert(chain->end(), pixels.begin(), pixels.begin() + (size_t)width * height * 4);
        copying += std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count();
    }
    tmpfree(plane);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - copying;
}

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const std::vector<uint8_t> picture = makePicture();
    Chain ours, reference;
    double oursBest = 1e9, referenceBest = 1e9;
    bool identical = true;
    for (int i = 0; i < repetitions; i++) {
        // Alternating, so that both see the same state of a shared machine.
        oursBest = std::min(oursBest, buildChain(zintMipDownsample, picture, &ours));
        referenceBest = std::min(referenceBest, buildChain(referenceLevel, picture, &reference));
        identical = identical && ours == reference;
    }
    size_t differing = 0;
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); i++)
        differing += ours[i] != reference[i];
    printf("mip chain of a %dx%d RGBA texture, CPU part, %d levels below level 0, best of %d\n",
           side, side, (int)std::log2(side), repetitions);
    printf("ours      %8.2f ms\n", oursBest * 1e3);
    printf("reference %8.2f ms\n", referenceBest * 1e3);
    printf("bytes compared: %zu, differing: %zu\n", ours.size(), differing);
    char what[32];
    snprintf(what, sizeof what, "mip chain %dx%d", side, side);
    printCompare(what, oursBest, referenceBest, identical && ours.size() == reference.size());
    return identical ? 0 : 1;
}
