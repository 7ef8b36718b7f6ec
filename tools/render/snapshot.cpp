// Pictures of the window as PNG files: GL's bottom-up rows go to the writer as they are,
// with a negative row stride.
#include "snapshot.h"

#include "frame.h"
#include "options.h"
#include "png_writer.h"

#include "app/fatal.h"
#include "app/settings.h"

#include <cstdio>
#include <vector>

// libpng where the system has it; stb_image_write where it has no build (Windows).
#ifdef GROBULANT_PORTABLE_DECODERS
PngWriter renderPngWriter = renderWritePngStb;
#else
PngWriter renderPngWriter = renderWritePngLibpng;
#endif

void renderWritePng(const char* path, int width, int height, const unsigned char* rgb,
                    int stride)
{
    char why[300];
    if (!renderPngWriter(path, width, height, rgb, stride, why, sizeof why)) {
        char message[600];
        snprintf(message, sizeof message, "%s could not be written: %s", path, why);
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
