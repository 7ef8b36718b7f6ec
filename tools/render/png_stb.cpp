// PNG files through stb_image_write (Debian's libstb-dev), for systems where libpng has no
// build (Windows). The file is opened here, so that a failure can say why.
#include "png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

static void writeToFile(void* file, void* data, int size)
{
    fwrite(data, 1, (size_t)size, (FILE*)file);
}

bool renderWritePngStb(const char* path, int width, int height, const unsigned char* rgb,
                       int stride, char* why, size_t whySize)
{
    FILE* file = fopen(path, "wb");
    if (!file) {
        snprintf(why, whySize, "%s", strerror(errno));
        return false;
    }
    // stb_image_write walks rows from the pointer it gets by the stride it gets: bottom-up rows
    // start from the last row in memory, which is the top of the picture.
    const unsigned char* top = stride < 0 ? rgb - (ptrdiff_t)(height - 1) * stride : rgb;
    const bool encoded = stbi_write_png_to_func(writeToFile, file, width, height, 3, top, stride);
    const bool written = !ferror(file);
    const int error = errno;
    if (fclose(file) != 0 || !encoded || !written) {
        snprintf(why, whySize, "%s", !encoded ? "the encoder failed" : strerror(error));
        return false;
    }
    return true;
}
