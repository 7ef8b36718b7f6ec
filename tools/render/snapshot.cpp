// Pictures of the window through libpng's simplified writer, which takes GL's bottom-up rows
// as they are when given a negative row stride.
#include "snapshot.h"

#include "app/fatal.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

void renderSnapshot(const char* path, int width, int height)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, pixels.data(), -(width * 3), nullptr)) {
        char message[600];
        snprintf(message, sizeof message, "%s could not be written: %s", path, image.message);
        png_image_free(&image);
        zintFatal(message);
    }
}
