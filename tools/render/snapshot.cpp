// Pictures of the window through libpng's simplified writer, which takes GL's bottom-up rows
// as they are when given a negative row stride.
#include "snapshot.h"

#include "frame.h"
#include "options.h"

#include "app/fatal.h"
#include "app/settings.h"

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

Viewport renderPictureArea(const RenderOptions& options)
{
    if (options.letterboxPicture)
        return zintLetterbox();
    return {0, 0, settings.screenWidth, settings.screenHeight};
}

Viewport renderCaptureArea()
{
    return {0, 0, settings.captureWidth, settings.captureHeight};
}

void renderReadArea(Viewport area, std::vector<unsigned char>* rgb)
{
    // Everything from the bottom row up to the area's top, then the rows below it dropped.
    renderReadBack(area.width, area.y + area.height, rgb);
    rgb->erase(rgb->begin(), rgb->begin() + size_t(area.y) * area.width * 3);
}

void renderSnapshot(const char* path, Viewport area)
{
    std::vector<unsigned char> pixels;
    renderReadArea(area, &pixels);
    renderWritePng(path, area.width, area.height, pixels.data(), -(area.width * 3));
}
