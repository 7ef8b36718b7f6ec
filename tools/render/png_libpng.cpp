// PNG files through libpng's simplified writer (Linux), which takes GL's bottom-up rows as
// they are when given a negative row stride.
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>

bool renderWritePngLibpng(const char* path, int width, int height, const unsigned char* rgb,
                          int stride, char* why, size_t whySize)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path, 0, rgb, stride, nullptr))
        return true;
    snprintf(why, whySize, "%s", image.message);
    png_image_free(&image);
    return false;
}
