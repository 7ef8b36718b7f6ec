// bench-blur_atlas: the CPU side of the most expensive asset, the blur atlas of a 256 x 256
// picture, against a plain implementation of the same steps kept here (a scatter over kernel
// rows, source columns and kernel columns, one channel at a time, as the steps are written
// down); and JPEG decoding through zintLoadJpeg against libjpeg's plain use with its standard
// error handler, in megapixels per second. Both comparisons check the bytes.
// Usage: bench-blur_atlas [atlas-source.jpg [alpha.jpg [decode.jpg]]]; the defaults are the
// generated pictures in the build's data/ (face_c.jpg with face_a.jpg, and a 512 x 512 one).
#include "bench/compare.h"
#include "texture/blur_atlas.h"
#include "texture/bokeh.h"
#include "texture/jpeg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

// ---- the plain implementation ----------------------------------------------------------------

static float plainLinear(unsigned char byte, int channel)
{
    // Squaring stands in for decoding gamma, so that the blur adds up light rather than stored
    // byte values; plainByte takes the root again afterwards.
    float v = (float)byte / 255.0f;
    // Alpha is coverage, not light: it stays linear here and skips the root in plainByte.
    if (channel == 3)
        return v;
    // Lifts highlights before squaring so that bright spots outweigh their surroundings in the
    // blur. White goes from 1.0 to 1 + 20 * 0.15 * 0.15 = 1.45, and its square is about 2.10.
    if (v > 0.85f)
        v = v + 20.0f * (v - 0.85f) * (v - 0.85f);
    return v * v;
}

// Undoes the squaring of plainLinear but not its highlight lift, so values above 1 can arrive here
// and are clamped: unblurred white comes back as 1.45 and ends at 255.
static unsigned char plainByte(float v, int channel)
{
    if (channel < 3)
        v = v > 0.0f ? std::sqrt(v) : 0.0f;
    // The cast truncates, and the scale slightly above 255 keeps a value that was byte / 255 from
    // falling to the byte below: 128 / 255 * 255.9 is 128.45, which gives 128, and 1.0 gives 255.
    const int b = (int)(v * 255.9f);
    return (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
}

// Blurs src into dst, which must be separate buffers: each output row reads source rows above and
// below it, including rows whose output is already written. The radius is a fraction of the width
// passed in, so it covers fewer pixels on a halved picture.
static void plainBokeh(const unsigned char* src, unsigned char* dst, float radius, int width,
                       int height)
{
    const float b = (float)width * radius;
    // The kernel is n x n with its centre at index e + 2. For b = 2.5, e is 2 and n is 8, and the
    // row offsets k run from -4 to 3.
    const int e = (int)b, n = 2 * e + 4;
    std::vector<float> kernel(n * n);
    zintBokehKernel(b, kernel.data());
    // One output row with room for the kernel to overhang both ends: the highest index written is
    // width + n - 2.
    std::vector<float> acc(width + 2 * e + 4);
    for (int i = 0; i < height; i++)
        for (int ch = 0; ch < 4; ch++) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int k = -e - 2; k <= e + 1; k++) {
                const int y = i + k;
                // Kernel rows outside the picture are dropped and the remaining weights are not
                // rescaled, so the outside counts as zero in every channel.
                if (y < 0 || y >= height)
                    continue;
                const float* weights = &kernel[(k + e + 2) * n];
                for (int x = 0; x < width; x++) {
                    const float v = plainLinear(src[((size_t)y * width + x) * 4 + ch], ch);
                    // Scatter: source pixel x spreads over n output columns, shifted right by e +
                    // 2 so that no index is negative. The read below takes the shift off again and
                    // leaves the overhang at both ends unused.
                    for (int j = 0; j < n; j++)
                        acc[x + j] += v * weights[j];
                }
            }
            for (int x = 0; x < width; x++)
                dst[((size_t)i * width + x) * 4 + ch] = plainByte(acc[x + e + 2], ch);
        }
}

// Halves the picture in place by averaging 2 x 2 blocks. This works from the top left because
// pixel (x, y) is written at y * newWidth + x, never beyond the first pixel of its own block at 4
// * y * newWidth + 2 * x, so no later block is overwritten before it is read.
static void plainHalve(unsigned char* p, int newWidth, int newHeight)
{
    const int w = 2 * newWidth;
    for (int y = 0; y < newHeight; y++)
        for (int x = 0; x < newWidth; x++)
            for (int ch = 0; ch < 4; ch++) {
                // The stored bytes are averaged as they are, without plainLinear, and the fraction
                // is cut off: 1 + 2 + 2 + 2 gives 1.75, stored as 1.
                const int sum = p[((2 * y) * w + 2 * x) * 4 + ch] +
                                p[((2 * y) * w + 2 * x + 1) * 4 + ch] +
                                p[((2 * y + 1) * w + 2 * x) * 4 + ch] +
                                p[((2 * y + 1) * w + 2 * x + 1) * 4 + ch];
                p[(y * newWidth + x) * 4 + ch] = (unsigned char)(int)((float)sum * 0.25f);
            }
}

static void plainAtlas(const unsigned char* picture, int w, int h, unsigned char* atlas)
{
    // A copy, because the halving below overwrites its source and the caller's picture is used
    // again in the next round.
    std::vector<unsigned char> source(picture, picture + (size_t)w * h * 4);
    std::vector<unsigned char> work((size_t)w * h * 4);
    // The atlas is 2w x 2h pixels of four bytes. Clearing it gives places that no tile covers a
    // fixed value, which the byte comparison in main needs.
    memset(atlas, 0, (size_t)w * h * 16);
    int cw = w, ch = h;
    for (int level = 0; level < blurAtlasLevels; level++) {
        if (level == 0)
            work = source;
        else
            plainBokeh(source.data(), work.data(), zintBlurAtlasRadius(level), cw, ch);
        // Tile positions are fractions of the atlas size, so they turn into pixels with the full
        // 2w and 2h even after cw and ch have shrunk.
        const int column = (int)((float)(2 * w) * zintBlurAtlasTiles[level][0]);
        const int row = (int)((float)(2 * h) * zintBlurAtlasTiles[level][1]);
        for (int y = 0; y < ch; y++)
            memcpy(&atlas[((size_t)(row + y) * 2 * w + column) * 4], &work[(size_t)y * cw * 4],
                   (size_t)cw * 4);
        // Each level blurs the unblurred source, not the level before it. A 256-wide picture is
        // used at 256 for levels 0 to 2, at 128 for levels 3 to 5 and at 64 after that; the
        // buffers keep their first size and only their front is used.
        if (level == 2 || level == 5) {
            plainHalve(source.data(), cw / 2, ch / 2);
            cw /= 2;
            ch /= 2;
        }
    }
}

// libjpeg as plainly as it can be used: standard error handler, one scanline from its pool.
static unsigned char* plainDecode(const char* path, int* width, int* height)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s not found\n", path);
        exit(1);
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // Set before the create call, which can already report errors through it. The standard handler
    // ends the process on a fatal error, so no return codes are checked below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const int rowBytes = cinfo.output_width * cinfo.output_components;
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, rowBytes, 1);
    // Allocated with malloc, outside libjpeg's pools, so it outlives the destroy call; the caller
    // frees it. The row buffer goes with the image pool.
    unsigned char* image = (unsigned char*)malloc((size_t)cinfo.output_height * cinfo.output_width * 3);
    unsigned char* to = image;
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, line, 1);
        memcpy(to, line[0], (size_t)cinfo.output_width * 3);
        to += cinfo.output_width * 3;
    }
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return image;
}

// ---- timing ----------------------------------------------------------------------------------

static double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Fastest of `rounds` calls of each, taken in turns so that a burst of other work on the
// shared machine slows both alike; in seconds.
template <typename Ours, typename Reference>
static void fastestInTurns(int rounds, Ours ours, Reference reference, double* oursTime,
                           double* referenceTime)
{
    *oursTime = *referenceTime = 1e30;
    // Other work can only add time, so the minimum is the steadiest estimate of the real cost.
    for (int i = 0; i < rounds; i++) {
        double start = nowSeconds();
        ours();
        *oursTime = std::min(*oursTime, nowSeconds() - start);
        start = nowSeconds();
        reference();
        *referenceTime = std::min(*referenceTime, nowSeconds() - start);
    }
}

int main(int argc, char** argv)
{
    const std::string data = std::string(GROBULANT_BUILD_DIR) + "/data/";
    const std::string sourcePath = argc > 1 ? argv[1] : data + "face_c.jpg";
    const std::string alphaPath = argc > 2 ? argv[2] : data + "face_a.jpg";
    const std::string decodePath = argc > 3 ? argv[3] : data + "bg-gfx.jpg";

    // Blur atlas from the decoded picture: the part that zintBlurAtlasFromJpeg adds to decoding.
    int w, h;
    unsigned char* picture = zintLoadJpegRgba(sourcePath.c_str(), alphaPath.c_str(), &w, &h);
    if (!zintBlurAtlasSourceFits(w, h)) {
        fprintf(stderr, "%s is %dx%d; an atlas source must be square with power-of-two sides\n",
                sourcePath.c_str(), w, h);
        return 1;
    }
    const size_t atlasBytes = (size_t)w * h * 16;
    std::vector<unsigned char> ours(atlasBytes), reference(atlasBytes), source;
    double oursTime, referenceTime;
    fastestInTurns(
        5,
        [&] {
            // Filled afresh in each round because the call gets a writable pointer. The copy is
            // timed, as is the one plainAtlas makes for itself.
            source.assign(picture, picture + (size_t)w * h * 4);
            zintBlurAtlasPixels(source.data(), w, h, ours.data());
        },
        [&] { plainAtlas(picture, w, h, reference.data()); }, &oursTime, &referenceTime);
    printf("blur atlas of %s (%dx%d, alpha from %s): atlas %dx%d\n", sourcePath.c_str(), w, h,
           alphaPath.c_str(), 2 * w, 2 * h);
    char what[256];
    snprintf(what, sizeof what, "blur atlas pixels %dx%d", w, h);
    printCompare(what, oursTime, referenceTime, ours == reference);
    free(picture);

    // Decoding.
    int dw = 0, dh = 0, rw = 0, rh = 0;
    unsigned char* decoded = zintLoadJpeg(decodePath.c_str(), &dw, &dh);
    unsigned char* plain = plainDecode(decodePath.c_str(), &rw, &rh);
    // The sizes are compared first, so that memcmp runs only when both buffers hold dw * dh * 3
    // bytes.
    const bool same = dw == rw && dh == rh && memcmp(decoded, plain, (size_t)dw * dh * 3) == 0;
    free(decoded);
    free(plain);
    double decodeTime, plainTime;
    fastestInTurns(
        20,
        [&] {
            int x, y;
            // Opening, reading and freeing are timed along with decoding, on both sides alike.
            free(zintLoadJpeg(decodePath.c_str(), &x, &y));
        },
        [&] {
            int x, y;
            free(plainDecode(decodePath.c_str(), &x, &y));
        },
        &decodeTime, &plainTime);
    // A 512 x 512 picture is about 0.262 megapixels, so a fastest decode of 2 ms would print as
    // about 131 megapixels/s.
    const double megapixels = (double)dw * dh / 1e6;
    printf("jpeg decode of %s (%dx%d): ours %.1f megapixels/s, reference %.1f megapixels/s\n",
           decodePath.c_str(), dw, dh, megapixels / decodeTime, megapixels / plainTime);
    snprintf(what, sizeof what, "jpeg decode %dx%d", dw, dh);
    printCompare(what, decodeTime, plainTime, same);
    return 0;
}
