// Bokeh blur. Each output pixel sums the aperture's weights over the source pixels around it,
// RGBA at once in one vector of four floats, eight output pixels at a time held in registers.
// Every output value receives its terms in the same order as the plain scatter over kernel
// rows, source columns and kernel columns would add them (kernel row ascending, source column
// ascending); the extra terms from the zero border add exactly nothing and the taps of zero
// weight are left out, so the bytes come out identical to that plain form, only several times
// faster.
#include "texture/bokeh.h"

#include "app/arena.h"
#include "render/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Four floats in one SSE register: R, G, B, A of one pixel.
typedef float Float4 __attribute__((vector_size(16)));

// Output pixels summed together, each in its own register.
constexpr int blockPixels = 8;

// Directions of the aperture's five edges, in radians.
static const float apertureAngles[5] = {2.5f, 3.76f, 5.02f, 6.28f, 7.54f};

// ---- light -----------------------------------------------------------------------------------

// Byte to linear light, with highlights boosted so that bright spots bloom into discs:
// white weighs 2.1025.
static float linearColour(int byte)
{
    float v = (float)byte / 255.0f;
    if (v > 0.85f)
        v = v + 20.0f * (v - 0.85f) * (v - 0.85f);
    return v * v;
}

struct LightTables {
    float colour[256];
    float alpha[256];
};

static LightTables makeLightTables()
{
    LightTables t;
    for (int i = 0; i < 256; i++) {
        t.colour[i] = linearColour(i);
        t.alpha[i] = (float)i / 255.0f;
    }
    return t;
}

static const LightTables light = makeLightTables();

static unsigned char toByte(float v)
{
    const float scaled = v * 255.9f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return (unsigned char)(int)scaled;
}

static unsigned char colourByte(float v)
{
    return toByte(v > 0.0f ? std::sqrt(v) : 0.0f);
}

// ---- kernel ----------------------------------------------------------------------------------

// b kept where trunc(b) is defined and the sizes stay positive: a negative or NaN blur is none,
// an absurdly wide one fails for want of scratch memory instead of overflowing.
static float saneBlur(float b)
{
    return b > 0.0f ? std::min(b, 1e6f) : 0.0f;
}

int zintBokehKernelSide(float b)
{
    return 2 * (int)saneBlur(b) + 4;
}

void zintBokehKernel(float b, float* kernel)
{
    b = saneBlur(b);
    const int e = (int)b;
    const int n = zintBokehKernelSide(b);
    float sine[5], cosine[5];
    for (int a = 0; a < 5; a++) {
        sine[a] = std::sin(apertureAngles[a]);
        cosine[a] = std::cos(apertureAngles[a]);
    }
    float sum = 0.0f;
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            // The sample grid sits off the centre, so no tap falls exactly on an edge.
            const float t = (float)(c - (e + 2)) + 0.23f;
            const float u = (float)(r - (e + 2)) + 0.17f;
            float d = sine[0] * t + cosine[0] * u;
            for (int a = 1; a < 5; a++) {
                const float da = sine[a] * t + cosine[a] * u;
                if (da > d)
                    d = da;
            }
            const float distance = 1.1f * d;
            // Inside the pentagon (soft by half a pixel), weighted up towards the rim.
            const float weight = zintClamp01(2.0f * (b - distance)) * (b + 3.0f * distance);
            kernel[r * n + c] = weight;
            sum += weight;
        }
    }
    if (!(sum > 0.0f)) {
        // Too small to cover any tap: keep the image as it is rather than divide by zero.
        memset(kernel, 0, sizeof(float) * n * n);
        kernel[(e + 2) * n + e + 2] = 1.0f;
        return;
    }
    for (int i = 0; i < n * n; i++)
        kernel[i] /= sum;
}

// ---- blur ------------------------------------------------------------------------------------

// One source row in linear light into `to`, which has zeros on both sides.
static void linearRow(const unsigned char* from, Float4* to, int width)
{
    for (int x = 0; x < width; x++, from += 4)
        to[x] = Float4{light.colour[from[0]], light.colour[from[1]], light.colour[from[2]],
                       light.alpha[from[3]]};
}

static void storePixel(Float4 v, unsigned char* to)
{
    to[0] = colourByte(v[0]);
    to[1] = colourByte(v[1]);
    to[2] = colourByte(v[2]);
    to[3] = toByte(v[3]);
}

// The kernel columns of one kernel row outside which every weight is 0 (first > last when
// the whole row is). A zero weight adds exactly nothing, so those taps are skipped: the
// pentagon leaves about half of its square empty.
struct TapSpan {
    int first, last;
};

// Output pixels x .. x + count - 1 of one row. rows[k] is the padded source row at kernel row
// k (null outside the image), padded so that output x, kernel column j reads rows[k][x + n-1-j].
template <int count>
static void blurPixels(const Float4* const* rows, const float* kernel, const TapSpan* spans,
                       int n, int x, unsigned char* to)
{
    Float4 sum[count];
    for (int m = 0; m < count; m++)
        sum[m] = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < n; k++) {
        if (!rows[k])
            continue;
        const float* weights = kernel + k * n;
        const Float4* row = rows[k] + x;
        // Kernel columns from the last to the first: source columns in ascending order.
        for (int j = spans[k].last, o = n - 1 - j; j >= spans[k].first; j--, o++) {
            const float weight = weights[j];
            const Float4 w = {weight, weight, weight, weight};
#pragma GCC unroll 8
            for (int m = 0; m < count; m++)
                sum[m] += row[o + m] * w;
        }
    }
    for (int m = 0; m < count; m++)
        storePixel(sum[m], to + 4 * m);
}

// Scratch bytes; a request beyond what the arena's size argument can say is passed on as the
// largest one, so it fails with the arena's message instead of wrapping round to a small one.
static void* scratch(size_t bytes)
{
    return tempmalloc(bytes > UINT32_MAX ? UINT32_MAX : (uint32_t)bytes);
}

void zintBokehBlurInto(const unsigned char* src, unsigned char* dst, int dstStride, float radius,
                       int width, int height)
{
    const float b = saneBlur((float)width * radius);
    const int e = (int)b;
    const int n = zintBokehKernelSide(b);
    const int padded = width + n - 1; // e + 1 zeros on the left, e + 2 on the right

    float* kernel = (float*)scratch(sizeof(float) * n * n);
    zintBokehKernel(b, kernel);
    TapSpan* spans = (TapSpan*)scratch(sizeof(TapSpan) * n);
    for (int k = 0; k < n; k++) {
        spans[k] = {n, -1};
        for (int j = 0; j < n; j++)
            if (kernel[k * n + j] != 0.0f) {
                spans[k].first = std::min(spans[k].first, j);
                spans[k].last = j;
            }
    }
    // The n source rows one output row reads, converted once each: row y lives in slot y % n.
    Float4* ring = (Float4*)scratch(sizeof(Float4) * padded * n);
    memset(ring, 0, sizeof(Float4) * padded * n);
    const Float4** rows = (const Float4**)scratch(sizeof(Float4*) * n);

    int converted = 0;
    for (int i = 0; i < height; i++) {
        // Kernel row k reads source row i + k - (e + 2).
        for (int k = 0; k < n; k++) {
            const int y = i + k - (e + 2);
            rows[k] = (y >= 0 && y < height) ? ring + (size_t)(y % n) * padded : nullptr;
        }
        for (; converted < height && converted <= i + e + 1; converted++)
            linearRow(src + (size_t)converted * width * 4,
                      ring + (size_t)(converted % n) * padded + e + 1, width);

        unsigned char* out = dst + (size_t)i * dstStride;
        int x = 0;
        for (; x + blockPixels <= width; x += blockPixels)
            blurPixels<blockPixels>(rows, kernel, spans, n, x, out + 4 * x);
        for (; x < width; x++)
            blurPixels<1>(rows, kernel, spans, n, x, out + 4 * x);
    }
    tmpfree(kernel);
}

void zintBokehBlur(const unsigned char* src, unsigned char* dst, float radius, int width,
                   int height)
{
    zintBokehBlurInto(src, dst, width * 4, radius, width, height);
}
