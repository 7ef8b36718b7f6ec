// JPEG pictures: the decoder's refusals turned into a fatal message naming the file, the
// buffers the decoders fill, and the RGBA buffers built from decoded files.
#include "texture/jpeg.h"

#include "texture/jpeg_decoders.h"

#include "app/fatal.h"
#include "render/numeric.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- fatal paths -----------------------------------------------------------------------------

// Ends the run with "<path> <what>".
[[noreturn]] static void fatalAbout(const char* path, const char* what)
{
    char message[1536];
    snprintf(message, sizeof message, "%s %s", path, what);
    zintFatal(message);
}

unsigned char* zintPictureAlloc(size_t bytes, const char* path)
{
    unsigned char* p = (unsigned char*)malloc(bytes);
    if (!p)
        fatalAbout(path, "does not fit in memory");
    return p;
}

// ---- the decoder -------------------------------------------------------------------------------

// libjpeg where the system has it; stb_image where it has no build (the Windows one).
#ifdef GROBULANT_PORTABLE_DECODERS
JpegDecoder jpegDecoder = jpegDecodeStb;
#else
JpegDecoder jpegDecoder = jpegDecodeLibjpeg;
#endif

// The power-of-two side a picture side is stored in. zintNextPow2 answers 0 for 1, which
// would make a one-pixel-wide picture an empty buffer written past its end.
static int storedSide(int side)
{
    return side < 2 ? 1 : zintNextPow2(side);
}

bool jpegAcceptHeader(JpegImage* image, int width, int height, bool cmyk)
{
    if (cmyk) {
        snprintf(image->reason, sizeof image->reason,
                 "is a CMYK JPEG; only colour and greyscale pictures can be used");
        return false;
    }
    if (width > maxJpegSide || height > maxJpegSide) {
        snprintf(image->reason, sizeof image->reason,
                 "is %dx%d pixels; at most %d on a side can be used", width, height, maxJpegSide);
        return false;
    }
    return true;
}

int jpegPixelBytes(const JpegImage* image)
{
    return image->stored ? 4 : 3;
}

size_t jpegRowBytes(const JpegImage* image)
{
    return (size_t)image->storedWidth * jpegPixelBytes(image);
}

bool jpegAllocate(JpegImage* image, int width, int height)
{
    image->width = width;
    image->height = height;
    image->storedWidth = image->stored ? storedSide(width) : width;
    image->storedHeight = image->stored ? storedSide(height) : height;
    const size_t rowBytes = jpegRowBytes(image);
    const size_t bytes = rowBytes * image->storedHeight;
    image->pixels = (unsigned char*)malloc(bytes);
    if (!image->pixels) {
        snprintf(image->reason, sizeof image->reason, "does not fit in memory");
        return false;
    }
    // Opaque white outside the picture.
    if (image->stored) {
        for (int y = 0; y < height; y++)
            memset(image->pixels + rowBytes * y + (size_t)width * 4, 255,
                   rowBytes - (size_t)width * 4);
        memset(image->pixels + rowBytes * height, 255, bytes - rowBytes * height);
    }
    return true;
}

// Decodes path as RGB rows, or with stored as RGBX rows into the corner of a power-of-two
// buffer of storedWidth x storedHeight (may be null when not stored).
static unsigned char* decodeFile(const char* path, bool stored, int* width, int* height,
                                 int* storedWidth, int* storedHeight)
{
    JpegImage image;
    memset(&image, 0, sizeof image);
    image.stored = stored;
    FILE* file = fopen(path, "rb");
    if (!file)
        fatalAbout(path, "not found");
    const bool ok = jpegDecoder(file, &image);
    fclose(file);
    if (!ok) {
        free(image.pixels);
        fatalAbout(path, image.reason);
    }
    *width = image.width;
    *height = image.height;
    if (storedWidth) {
        *storedWidth = image.storedWidth;
        *storedHeight = image.storedHeight;
    }
    return image.pixels;
}

unsigned char* zintLoadJpeg(const char* path, int* width, int* height)
{
    return decodeFile(path, false, width, height, nullptr, nullptr);
}

// ---- RGBA images and texture buffers ---------------------------------------------------------

// Ends the run unless the alpha image (if any) has the colour image's size; both buffers
// are freed first.
static void refuseOtherSizedAlpha(const char* path, const char* alphaPath, unsigned char* alpha,
                                  int alphaWidth, int alphaHeight, unsigned char* colour, int w,
                                  int h)
{
    if (!alpha || (alphaWidth == w && alphaHeight == h))
        return;
    char what[1280];
    snprintf(what, sizeof what,
             "is %dx%d but its colour image %s is %dx%d; an alpha image must have the size "
             "of its colour image",
             alphaWidth, alphaHeight, path, w, h);
    free(alpha);
    free(colour);
    fatalAbout(alphaPath, what);
}

unsigned char* zintLoadJpegRgba(const char* path, const char* alphaPath, int* width, int* height)
{
    int alphaWidth = 0, alphaHeight = 0, w, h;
    unsigned char* alpha = alphaPath ? zintLoadJpeg(alphaPath, &alphaWidth, &alphaHeight) : nullptr;
    unsigned char* rgb = zintLoadJpeg(path, &w, &h);
    refuseOtherSizedAlpha(path, alphaPath, alpha, alphaWidth, alphaHeight, rgb, w, h);
    const size_t count = (size_t)w * h;
    unsigned char* rgba = zintPictureAlloc(count * 4, path);
    for (size_t i = 0; i < count; i++) {
        rgba[4 * i + 0] = rgb[3 * i + 0];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = alpha ? alpha[3 * i] : 0;
    }
    free(alpha);
    free(rgb);
    *width = w;
    *height = h;
    return rgba;
}

unsigned char* zintLoadTexturePixels(const char* path, const char* alphaPath, bool invert,
                                     int* width, int* height, int* storedWidth,
                                     int* storedHeight)
{
    int alphaWidth = 0, alphaHeight = 0, w, h, sw, sh;
    unsigned char* alpha = alphaPath ? zintLoadJpeg(alphaPath, &alphaWidth, &alphaHeight) : nullptr;
    unsigned char* pixels = decodeFile(path, true, &w, &h, &sw, &sh);
    refuseOtherSizedAlpha(path, alphaPath, alpha, alphaWidth, alphaHeight, pixels, w, h);
    // The fourth byte becomes the alpha image's red (0 without one); the white outside stays.
    const unsigned char flip = invert ? 255 : 0;
    for (int y = 0; y < h; y++) {
        unsigned char* row = pixels + (size_t)y * sw * 4;
        const unsigned char* alphaRow = alpha ? alpha + (size_t)y * w * 3 : nullptr;
        for (int x = 0; x < w; x++) {
            row[4 * x + 3] = alphaRow ? alphaRow[3 * x] : 0;
            if (flip)
                for (int c = 0; c < 4; c++)
                    row[4 * x + c] ^= flip; // 255 - v is v with every bit flipped
        }
    }
    free(alpha);
    *width = w;
    *height = h;
    *storedWidth = sw;
    *storedHeight = sh;
    return pixels;
}
