// JPEG decoding through libjpeg's 6b interface (Linux). libjpeg reports errors by calling back
// into us; the callback jumps back into decodeGuarded, the one function that catches it, and
// libjpeg is torn down before the caller reports the file, so a bad picture leaks nothing.
#include "texture/jpeg_decoders.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

// Everything one decode touches, kept outside the guarded function's frame so that nothing
// the longjmp skips over holds state.
struct LibjpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    FILE* file;
    JpegImage* image;
};

static void jpegErrorExit(j_common_ptr cinfo)
{
    longjmp(((JpegError*)cinfo->err)->back, 1);
}

// libjpeg's warnings but two are about damaged data (premature end of file, extraneous bytes,
// bad Huffman codes); it would patch over them with grey, so they end the decode like errors.
// The two say that a marker's version or colour transform is unknown, and the picture decodes
// as well without (stb_image never looks at them; found by fuzz-jpeg-diff). Trace messages
// (level >= 0) are dropped.
static void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    const int code = cinfo->err->msg_code;
    if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM)
        jpegErrorExit(cinfo);
}

// The libjpeg calls of one decode. Returns false with the reason set for what we refuse
// ourselves; libjpeg's own errors jump out of it.
static bool decodeSteps(LibjpegDecode* d)
{
    jpeg_decompress_struct* cinfo = &d->cinfo;
    JpegImage* image = d->image;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, d->file);
    jpeg_read_header(cinfo, TRUE);
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    // A JPEG side is 16 bits, so it fits an int.
    if (!jpegAcceptHeader(image, (int)cinfo->image_width, (int)cinfo->image_height, cmyk))
        return false;
    // libjpeg-turbo's RGBX output runs the same colour conversion as RGB, only with a fourth
    // byte per pixel, so a texture is decoded straight into its buffer.
    cinfo->out_color_space = image->stored ? JCS_EXT_RGBX : JCS_RGB;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != jpegPixelBytes(image)) {
        snprintf(image->reason, sizeof image->reason, "decodes to %d components instead of RGB",
                 cinfo->output_components);
        return false;
    }
    const int height = (int)cinfo->output_height;
    if (!jpegAllocate(image, (int)cinfo->output_width, height))
        return false;
    const size_t rowBytes = jpegRowBytes(image);
    // Several rows a call: libjpeg then upsamples into them without its one-row spare buffer.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[16];
        const int first = (int)cinfo->output_scanline;
        const int count = height - first < 16 ? height - first : 16;
        for (int i = 0; i < count; i++)
            rows[i] = image->pixels + rowBytes * (first + i);
        // A stdio source never suspends; a short read could only mean a stuck decoder.
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) {
            snprintf(image->reason, sizeof image->reason, "ends before its last row");
            return false;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// The one place libjpeg's errors land. NOTE: keep it this small: a longjmp may not skip
// anything with a destructor, and the state it leaves lives in *d, not in this frame.
static bool decodeGuarded(LibjpegDecode* d)
{
    if (setjmp(d->err.back)) {
        char text[JMSG_LENGTH_MAX];
        d->err.mgr.format_message((j_common_ptr)&d->cinfo, text);
        snprintf(d->image->reason, sizeof d->image->reason, "is not a readable JPEG (%s)", text);
        return false;
    }
    return decodeSteps(d);
}

bool jpegDecodeLibjpeg(FILE* file, JpegImage* image)
{
    LibjpegDecode d;
    memset(&d, 0, sizeof d);
    d.file = file;
    d.image = image;
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = jpegErrorExit;
    d.err.mgr.emit_message = jpegEmitMessage;
    const bool ok = decodeGuarded(&d);
    jpeg_destroy_decompress(&d.cinfo);
    return ok;
}
