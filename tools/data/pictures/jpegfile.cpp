// JPEG writing with libjpeg's compression API. Full-resolution chroma (no subsampling)
// keeps the fat pixels of the small word images crisp; a fixed quality and no
// timestamps keep the bytes the same from run to run.
#include "jpegfile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

// Turns a float image into 8-bit RGB rows and compresses them into one file through libjpeg. Both
// public writers go through writeJpeg and differ only in whether green and blue copy red. Pixels
// are converted before the file is opened; from then on libjpeg's errors come back through the
// setjmp point, while stream errors are checked at the close. Each failure prints the path and
// returns false.
static const int jpegQuality = 92;

// libjpeg's default error exit ends the process; ours jumps back so the caller can report.
struct WriteError {
    // Must stay the first member, because writeErrorExit casts libjpeg's jpeg_error_mgr pointer
    // back to the whole WriteError.
    jpeg_error_mgr mgr;
    jmp_buf back;
};

static void writeErrorExit(j_common_ptr cinfo)
{
    WriteError* err = (WriteError*)cinfo->err;
    longjmp(err->back, 1);
}

static uint8_t toByte(float v)
{
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 becomes 255.5, which is cut to 255.
    return (uint8_t)(v * 255.0f + 0.5f);
}

static bool writeJpeg(const char* dir, const char* name, const Image& img, bool alphaOnly)
{
    std::string path = std::string(dir) + "/" + name;
    std::vector<uint8_t> bytes((size_t)img.w * img.h * 3);
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Rgb& p = img.px[i];
        bytes[3 * i + 0] = toByte(p.r);
        bytes[3 * i + 1] = toByte(alphaOnly ? p.r : p.g);
        bytes[3 * i + 2] = toByte(alphaOnly ? p.r : p.b);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "grobulant-data: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    jpeg_compress_struct cinfo;
    WriteError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = writeErrorExit;
    // Gives 0 when set and 1 after the longjmp. The string and the vector are built above it, so
    // the jump skips no destructor.
    if (setjmp(err.back)) {
        char message[JMSG_LENGTH_MAX];
        err.mgr.format_message((j_common_ptr)&cinfo, message);
        std::fprintf(stderr, "grobulant-data: cannot encode %s: %s\n", path.c_str(), message);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = img.w;
    cinfo.image_height = img.h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and resets quality and sampling, so those two must follow
    // it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, jpegQuality, TRUE);
    for (int c = 0; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &bytes[(size_t)cinfo.next_scanline * img.w * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Read before fclose ends the stream; fclose flushes the last bytes and can fail on its own.
    bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "grobulant-data: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool writeColourJpeg(const char* dir, const char* name, const Image& img)
{
    return writeJpeg(dir, name, img, false);
}

bool writeAlphaJpeg(const char* dir, const char* name, const Image& img)
{
    return writeJpeg(dir, name, img, true);
}
