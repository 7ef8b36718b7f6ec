// Pictures of the window as PNG files: GL's bottom-up rows go to the writer as they are,
// with a negative row stride.
#include "snapshot.h"

#include "frame.h"
#include "png_writer.h"

#include "app/fatal.h"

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

void renderSnapshot(const char* path, int width, int height)
{
    std::vector<unsigned char> pixels;
    renderReadBack(width, height, &pixels);
    renderWritePng(path, width, height, pixels.data(), -(width * 3));
}
