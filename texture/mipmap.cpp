// One mip level on the CPU. Colour is filtered as squared values (close to linear light) and
// square-rooted again, alpha as stored; texels outside the image count as 0.
//
// The filter of output texel j is centred between source texels 2j and 2j + 1:
// out(j) = sum over t of w[t] * in(2j + 8 - t). Each output sum is formed tap by tap with t
// going down from 15 to 0, the order in which a scatter over the source texels would add
// them, and the loops run across columns, so the compiler can vectorise them without
// changing a single sum's order: the bytes are the same as a plain scalar filter's.
#include "texture/mipmap.h"

#include <cmath>
#include <cstring>

void zintMipWeights(float weights[16])
{
    const float pi = 3.14159265358979f;
    // The sinc's zeros sit 2.2 source texels apart, a little below the half-band cut-off
    // of 2: slightly softer levels, less aliasing.
    const float k = pi / 2.2f;
    float sum = 0.0f;
    for (int i = 0; i < 16; i++) {
        const float x = i - 7.5f;
        const float window = cosf(x * pi / 16.0f);
        const float y = fabsf(x * k);
        const float sinc = y < 0.0001f ? 1.0f : sinf(y) / y;
        weights[i] = window * window * sinc;
        sum += weights[i];
    }
    for (int i = 0; i < 16; i++)
        weights[i] /= sum;
}

// One channel of the RGBA bytes as floats; colour squared. The 256 possible values are
// worked out once, with the same operations, so the result is the same to the bit.
static void channelToFloats(const uint8_t* pixels, int count, int channel, float* out)
{
    float table[256];
    for (int byte = 0; byte < 256; byte++) {
        const float v = byte / 255.0f;
        table[byte] = channel < 3 ? v * v : v;
    }
    for (int i = 0; i < count; i++)
        out[i] = table[pixels[i * 4 + channel]];
}

// Back into the channel's bytes; colour square-rooted, negative lobes end at 0. Clamping
// before the truncation gives the same bytes as clamping the truncated value.
static void floatsToChannel(const float* in, int count, int channel, uint8_t* pixels)
{
    for (int i = 0; i < count; i++) {
        float v = in[i];
        if (channel < 3)
            v = sqrtf(v < 0.0f ? 0.0f : v);
        v *= 255.9f;
        v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
        pixels[i * 4 + channel] = (uint8_t)(int)v;
    }
}

// out[x] = sum over k of weights[k] * sources[k][x], the terms added in k order starting
// from 0. Blocks of 16 columns keep their sums in registers through all taps.
static void weightedSum(const float* const* sources, const float* weights, int count, int n,
                        float* __restrict out)
{
    constexpr int block = 16;
    int x = 0;
    for (; x + block <= n; x += block) {
        float sum[block] = {};
        for (int k = 0; k < count; k++) {
            const float w = weights[k];
            const float* __restrict source = sources[k] + x;
            for (int i = 0; i < block; i++)
                sum[i] += w * source[i];
        }
        memcpy(out + x, sum, sizeof sum);
    }
    for (; x < n; x++) {
        float sum = 0.0f;
        for (int k = 0; k < count; k++)
            sum += weights[k] * sources[k][x];
        out[x] = sum;
    }
}

// Halves the height: width x height rows of in become width x height/2 rows of out. Source
// rows outside the image are left out of the sum.
static void filterColumns(const float* in, int width, int height, const float* weights,
                          float* out)
{
    for (int j = 0; j < height / 2; j++) {
        const float* sources[16];
        float taps[16];
        int count = 0;
        for (int t = 15; t >= 0; t--) {
            const int y = 2 * j + 8 - t;
            if (y < 0 || y >= height)
                continue;
            sources[count] = in + (size_t)y * width;
            taps[count++] = weights[t];
        }
        weightedSum(sources, taps, count, width, out + (size_t)j * width);
    }
}

// Halves the width of one row. split (width + 16 floats) receives the even texels at
// split[4 ..] and the odd ones at split[width/2 + 12 ..], each with four zeros either side,
// so every tap reads a contiguous run (a zero term changes no sum). out may be the row itself.
static void filterRow(const float* in, int width, const float* weights, float* split,
                      float* out)
{
    const int half = width / 2;
    float* even = split;
    float* odd = split + half + 8;
    for (int i = 0; i < 4; i++) {
        even[i] = even[half + 4 + i] = 0.0f;
        odd[i] = odd[half + 4 + i] = 0.0f;
    }
    for (int x = 0; x < half; x++) {
        even[4 + x] = in[2 * x];
        odd[4 + x] = in[2 * x + 1];
    }
    // in(2x + 8 - t) is even[x + 4 - t/2] for even t, odd[x + 3 - (t-1)/2] for odd t.
    const float* sources[16];
    float taps[16];
    for (int t = 15, k = 0; t >= 0; t--, k++) {
        sources[k] = t % 2 == 0 ? even + 8 - t / 2 : odd + 7 - (t - 1) / 2;
        taps[k] = weights[t];
    }
    weightedSum(sources, taps, 16, half, out);
}

void zintMipDownsample(int* width, int* height, uint8_t* pixels, const float weights[16],
                       float* plane, float* padded)
{
    const int w = *width;
    const int h = *height;
    const int newWidth = w > 1 ? w / 2 : 1;
    const int newHeight = h > 1 ? h / 2 : 1;
    for (int channel = 0; channel < 4; channel++) {
        channelToFloats(pixels, w * h, channel, plane);
        const float* rows = plane;
        if (h > 1) {
            filterColumns(plane, w, h, weights, padded);
            rows = padded;
        }
        if (w > 1) {
            // The split row lies past the filtered rows; each output row goes to the plane
            // at or before its source row, which is already consumed.
            float* split = padded + (size_t)w * newHeight;
            for (int y = 0; y < newHeight; y++)
                filterRow(rows + (size_t)y * w, w, weights, split, plane + (size_t)y * newWidth);
            rows = plane;
        }
        // Only this channel's bytes are written, so the later channels still read the source.
        floatsToChannel(rows, newWidth * newHeight, channel, pixels);
    }
    *width = newWidth;
    *height = newHeight;
}
