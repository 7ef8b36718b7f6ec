// Blur atlas assembly on the CPU: the picture, blurred ever more strongly, into its tiles.
// Levels 0-2 keep the full size, 3-5 half, 6-9 a quarter: a wide blur loses nothing at a lower
// resolution, and the smaller tiles make room for all ten in twice the picture's size.
#include "texture/blur_atlas.h"

#include "app/fatal.h"
#include "texture/bokeh.h"
#include "texture/jpeg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Rows of (s0, t0), (s1, t0), (s1, t1), (s0, t1); the tiles cover the atlas without gaps.
const float zintBlurAtlasTiles[blurAtlasLevels][8] = {
    {0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f},
    {0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f},
    {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f},
    {0.5f, 0.5f, 0.75f, 0.5f, 0.75f, 0.75f, 0.5f, 0.75f},
    {0.75f, 0.5f, 1.0f, 0.5f, 1.0f, 0.75f, 0.75f, 0.75f},
    {0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 1.0f, 0.5f, 1.0f},
    {0.75f, 0.75f, 0.875f, 0.75f, 0.875f, 0.875f, 0.75f, 0.875f},
    {0.875f, 0.75f, 1.0f, 0.75f, 1.0f, 0.875f, 0.875f, 0.875f},
    {0.75f, 0.875f, 0.875f, 0.875f, 0.875f, 1.0f, 0.75f, 1.0f},
    {0.875f, 0.875f, 1.0f, 0.875f, 1.0f, 1.0f, 0.875f, 1.0f},
};

float zintBlurAtlasRadius(int level)
{
    if (level <= 0)
        return 0.0f;
    // Grows a little faster than linearly, so the far levels spread apart.
    return std::pow((float)(level + 1) / 11.0f, 1.5f) * 0.1f;
}

bool zintBlurAtlasSourceFits(int width, int height)
{
    return width == height && width > 0 && (width & (width - 1)) == 0;
}

void zintHalveImage(unsigned char* pixels, int newWidth, int newHeight)
{
    const size_t rowBytes = (size_t)newWidth * 8;
    unsigned char* to = pixels;
    // Written in place: each output byte lies at or before the first source byte it reads.
    for (int y = 0; y < newHeight; y++) {
        const unsigned char* top = pixels + 2 * y * rowBytes;
        const unsigned char* bottom = top + rowBytes;
        for (int x = 0; x < newWidth; x++, top += 8, bottom += 8)
            for (int c = 0; c < 4; c++)
                *to++ = (unsigned char)((top[c] + top[c + 4] + bottom[c] + bottom[c + 4]) >> 2);
    }
}

void zintBlurAtlasPixels(unsigned char* source, int width, int height, unsigned char* atlas)
{
    const int atlasWidth = 2 * width;
    const size_t atlasStride = (size_t)atlasWidth * 4;
    memset(atlas, 0, atlasStride * 2 * height);
    int w = width, h = height;
    for (int level = 0; level < blurAtlasLevels; level++) {
        const int column = (int)((float)atlasWidth * zintBlurAtlasTiles[level][0]);
        const int row = (int)((float)(2 * height) * zintBlurAtlasTiles[level][1]);
        unsigned char* tile = atlas + row * atlasStride + (size_t)column * 4;
        if (level == 0) {
            for (int y = 0; y < h; y++)
                memcpy(tile + y * atlasStride, source + (size_t)y * w * 4, (size_t)w * 4);
        } else {
            zintBokehBlurInto(source, tile, (int)atlasStride, zintBlurAtlasRadius(level), w, h);
        }
        if (level == 2 || level == 5) {
            w /= 2;
            h /= 2;
            zintHalveImage(source, w, h);
        }
    }
}

unsigned char* zintLoadBlurAtlasPixels(const char* path, const char* alphaPath, int* atlasWidth,
                                       int* atlasHeight)
{
    int w, h;
    unsigned char* source = zintLoadJpegRgba(path, alphaPath, &w, &h);
    if (!zintBlurAtlasSourceFits(w, h)) {
        free(source);
        char message[1536];
        snprintf(message, sizeof message,
                 "%s is %dx%d; a blur atlas needs a square picture with power-of-two sides",
                 path, w, h);
        zintFatal(message);
    }
    unsigned char* atlas = zintPictureAlloc((size_t)w * h * 16, path);
    zintBlurAtlasPixels(source, w, h, atlas);
    free(source);
    *atlasWidth = 2 * w;
    *atlasHeight = 2 * h;
    return atlas;
}
