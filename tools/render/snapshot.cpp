// Pictures of the window through libpng's simplified writer, which takes GL's bottom-up rows
// as they are when given a negative row stride.
#include "snapshot.h"

#include "frame.h"

#include "app/fatal.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

void renderWritePng(const char* path, int width, int height, const unsigned char* rgb,
                    int stride)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, rgb, stride, nullptr)) {
        char message[600];
        snprintf(message, sizeof message, "%s could not be written: %s", path, image.message);
        png_image_free(&image);
        zintFatal(message);
    }
}

void renderSnapshot(const char* path, int width, int height)
{
    std::vector<unsigned char> pixels;
    renderReadBack(width, height, &pixels);
    renderWritePng(path, width, height, pixels.data(), -(width * 3));
}
