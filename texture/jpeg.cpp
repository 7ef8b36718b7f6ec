// JPEG decoding through libjpeg's 6b interface, and the RGBA buffers built from decoded files.
// libjpeg reports errors by calling back into us; the callback jumps back into decodeGuarded,
// the one function that catches it, and the file is reported through zintFatal after libjpeg
// has been torn down, so a bad picture ends the run with a reason and leaks nothing.
#include "texture/jpeg.h"

#include "app/fatal.h"
#include "render/numeric.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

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

// ---- decoding --------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

// Everything one decode touches, kept outside the guarded function's frame so that nothing
// the longjmp skips over holds state.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    FILE* file;
    bool stored;           // RGBX rows into the corner of a power-of-two buffer, else tight RGB
    unsigned char* pixels; // the result; freed by the caller when the decode fails
    int width, height;
    int storedWidth, storedHeight;
    char reason[JMSG_LENGTH_MAX + 128];
};

// The power-of-two side a picture side is stored in. zintNextPow2 answers 0 for 1, which
// would make a one-pixel-wide picture an empty buffer written past its end.
static int storedSide(int side)
{
    return side < 2 ? 1 : zintNextPow2(side);
}

static void jpegErrorExit(j_common_ptr cinfo)
{
    longjmp(((JpegError*)cinfo->err)->back, 1);
}

// libjpeg's warnings are all about damaged data (premature end of file, extraneous bytes, bad
// Huffman codes); it would patch over them with grey, so they end the decode like errors.
// Trace messages (level >= 0) are dropped.
static void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        jpegErrorExit(cinfo);
}

// The libjpeg calls of one decode. Returns false with `reason` set for what we refuse
// ourselves; libjpeg's own errors jump out of it.
static bool decodeSteps(JpegDecode* d)
{
    jpeg_decompress_struct* cinfo = &d->cinfo;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, d->file);
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        snprintf(d->reason, sizeof d->reason,
                 "is a CMYK JPEG; only colour and greyscale pictures can be used");
        return false;
    }
    // Checked on the header alone: nothing large has been allocated yet.
    if (cinfo->image_width > (JDIMENSION)maxJpegSide ||
        cinfo->image_height > (JDIMENSION)maxJpegSide) {
        snprintf(d->reason, sizeof d->reason, "is %ux%u pixels; at most %d on a side can be used",
                 (unsigned)cinfo->image_width, (unsigned)cinfo->image_height, maxJpegSide);
        return false;
    }
    // libjpeg-turbo's RGBX output runs the same colour conversion as RGB, only with a fourth
    // byte per pixel, so a texture is decoded straight into its buffer.
    cinfo->out_color_space = d->stored ? JCS_EXT_RGBX : JCS_RGB;
    jpeg_start_decompress(cinfo);
    const int components = d->stored ? 4 : 3;
    if (cinfo->output_components != components) {
        snprintf(d->reason, sizeof d->reason, "decodes to %d components instead of RGB",
                 cinfo->output_components);
        return false;
    }
    const int width = (int)cinfo->output_width, height = (int)cinfo->output_height;
    d->storedWidth = d->stored ? storedSide(width) : width;
    d->storedHeight = d->stored ? storedSide(height) : height;
    const size_t rowBytes = (size_t)d->storedWidth * components;
    const size_t bytes = rowBytes * d->storedHeight;
    d->pixels = (unsigned char*)malloc(bytes);
    if (!d->pixels) {
        snprintf(d->reason, sizeof d->reason, "does not fit in memory");
        return false;
    }
    // Opaque white outside the picture.
    if (d->stored) {
        for (int y = 0; y < height; y++)
            memset(d->pixels + rowBytes * y + (size_t)width * 4, 255, rowBytes - (size_t)width * 4);
        memset(d->pixels + rowBytes * height, 255, bytes - rowBytes * height);
    }
    // Several rows a call: libjpeg then upsamples into them without its one-row spare buffer.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[16];
        const int first = (int)cinfo->output_scanline;
        const int count = height - first < 16 ? height - first : 16;
        for (int i = 0; i < count; i++)
            rows[i] = d->pixels + rowBytes * (first + i);
        // A stdio source never suspends; a short read could only mean a stuck decoder.
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) {
            snprintf(d->reason, sizeof d->reason, "ends before its last row");
            return false;
        }
    }
    d->width = (int)cinfo->output_width;
    d->height = (int)cinfo->output_height;
    jpeg_finish_decompress(cinfo);
    return true;
}

// The one place libjpeg's errors land. NOTE: keep it this small: a longjmp may not skip
// anything with a destructor, and the state it leaves lives in *d, not in this frame.
static bool decodeGuarded(JpegDecode* d)
{
    if (setjmp(d->err.back)) {
        char text[JMSG_LENGTH_MAX];
        d->err.mgr.format_message((j_common_ptr)&d->cinfo, text);
        snprintf(d->reason, sizeof d->reason, "is not a readable JPEG (%s)", text);
        return false;
    }
    return decodeSteps(d);
}

// Decodes path as RGB rows, or with stored as RGBX rows into the corner of a power-of-two
// buffer of storedWidth x storedHeight (may be null when not stored).
static unsigned char* decodeFile(const char* path, bool stored, int* width, int* height,
                                 int* storedWidth, int* storedHeight)
{
    JpegDecode d;
    memset(&d, 0, sizeof d);
    d.stored = stored;
    d.file = fopen(path, "rb");
    if (!d.file)
        fatalAbout(path, "not found");
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = jpegErrorExit;
    d.err.mgr.emit_message = jpegEmitMessage;
    const bool ok = decodeGuarded(&d);
    jpeg_destroy_decompress(&d.cinfo);
    fclose(d.file);
    if (!ok) {
        free(d.pixels);
        fatalAbout(path, d.reason);
    }
    *width = d.width;
    *height = d.height;
    if (storedWidth) {
        *storedWidth = d.storedWidth;
        *storedHeight = d.storedHeight;
    }
    return d.pixels;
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
