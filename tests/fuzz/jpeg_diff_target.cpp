// Differential fuzz target: the same JPEG to libjpeg and to stb_image (the Windows build's
// decoder, behind our checks). They must take and refuse the same files, and give pixels
// within 3 of 255 apart where both take one, but for the differences listed in knownDifference,
// each with its reason; anything else is a finding. The input is laid out as fuzz-jpeg's,
// of which the colour file is decoded, so both share one corpus.
#include "tests/fuzz/harness.h"

#include "texture/jpeg_decoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// Largest step between the two decoders' bytes on a picture both take: their IDCTs round
// apart (measured: 3 on the pictures of data/).
const int largestStep = 3;

struct Decoded {
    bool ok;
    JpegImage image;
};

Decoded decodeWith(JpegDecoder decoder, const char* path)
{
    Decoded d = {false, {}};
    FILE* file = fopen(path, "rb");
    if (!file)
        abort();
    d.ok = decoder(file, &d.image);
    fclose(file);
    if (!d.ok) {
        free(d.image.pixels);
        d.image.pixels = nullptr;
    }
    return d;
}

bool startsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// What libjpeg said, without our "is not a readable JPEG (" around it.
const char* libjpegSays(const JpegImage& image)
{
    const char* open = strchr(image.reason, '(');
    return open ? open + 1 : image.reason;
}

// The frame header, as far as the differences below need it.
struct Frame {
    bool found;
    int marker, components;
    bool subsampled;  // a component sampled less finely than another
    bool idsSayRgb;   // component ids 'R', 'G', 'B'
    bool jfif, adobe; // APP0 "JFIF", APP14 "Adobe" before the frame
};

Frame readFrame(const unsigned char* b, size_t size)
{
    Frame f = {};
    for (size_t at = 2; at + 4 <= size;) {
        if (b[at] != 0xFF) {
            at++;
            continue;
        }
        const int m = b[at + 1];
        if (m == 0xFF) {
            at++;
            continue;
        }
        const size_t length = (size_t)b[at + 2] << 8 | b[at + 3];
        if (m == 0xE0 && at + 9 <= size && memcmp(b + at + 4, "JFIF", 5) == 0)
            f.jfif = true;
        if (m == 0xEE && at + 10 <= size && memcmp(b + at + 4, "Adobe", 6) == 0)
            f.adobe = true;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            f.found = true;
            f.marker = m;
            f.components = at + 9 < size ? b[at + 9] : 0;
            int h = -1, v = -1;
            for (int c = 0; c < f.components && at + 12 + 3 * c < size; c++) {
                const int factors = b[at + 11 + 3 * c];
                if ((h >= 0 && (factors >> 4) != h) || (v >= 0 && (factors & 15) != v))
                    f.subsampled = true;
                h = factors >> 4;
                v = factors & 15;
            }
            f.idsSayRgb = f.components == 3 && at + 16 < size && b[at + 10] == 'R' &&
                          b[at + 13] == 'G' && b[at + 16] == 'B';
            return f;
        }
        if (m == 0xDA)
            return f;
        at += 2 + length;
    }
    return f;
}

// Whether a block of the file, dequantised, holds a coefficient no 8 x 8 block of 8-bit
// samples transforms to (more than 2048 in size), read through libjpeg's coefficient
// interface; false when libjpeg cannot read them.
struct CoefficientRead {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr mgr;
    jmp_buf back;
    FILE* file;
};

void coefficientError(j_common_ptr cinfo)
{
    longjmp(((CoefficientRead*)cinfo->client_data)->back, 1);
}

void coefficientMessage(j_common_ptr, int) {}

bool coefficientsBeyond8Bits(CoefficientRead* r)
{
    if (setjmp(r->back))
        return false;
    jpeg_read_header(&r->cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r->cinfo);
    for (int c = 0; c < r->cinfo.num_components; c++) {
        const jpeg_component_info& component = r->cinfo.comp_info[c];
        const JQUANT_TBL* table = component.quant_table;
        if (!table)
            continue;
        for (JDIMENSION row = 0; row < component.height_in_blocks; row++) {
            JBLOCKARRAY blocks = r->cinfo.mem->access_virt_barray(
                (j_common_ptr)&r->cinfo, arrays[c], row, 1, FALSE);
            for (JDIMENSION b = 0; b < component.width_in_blocks; b++)
                for (int k = 0; k < DCTSIZE2; k++)
                    if (std::abs((long)blocks[0][b][k] * table->quantval[k]) > 2048)
                        return true;
        }
    }
    return false;
}

bool coefficientsBeyond8Bits(const char* path)
{
    CoefficientRead r;
    memset(&r, 0, sizeof r);
    r.file = fopen(path, "rb");
    if (!r.file)
        abort();
    r.cinfo.err = jpeg_std_error(&r.mgr);
    r.mgr.error_exit = coefficientError;
    r.mgr.emit_message = coefficientMessage;
    r.cinfo.client_data = &r;
    jpeg_create_decompress(&r.cinfo);
    jpeg_stdio_src(&r.cinfo, r.file);
    const bool beyond = coefficientsBeyond8Bits(&r);
    jpeg_destroy_decompress(&r.cinfo);
    fclose(r.file);
    return beyond;
}

// The differences we know of, each with why it is no fault of ours; null for any other.
const char* knownDifference(const char* path, const Frame& frame, const Decoded& libjpeg,
                            const Decoded& stb)
{
    if (!libjpeg.ok && stb.ok) {
        const char* says = libjpegSays(libjpeg.image);
        // libjpeg's warnings about damaged data end our decode (jpeg_libjpeg.cpp); stb_image
        // decodes on through the damage as libjpeg would with grey, and gives a picture.
        for (const char* warning : {"Corrupt JPEG data", "Premature end of JPEG file",
                                    "Invalid SOS parameters for sequential JPEG",
                                    "Inconsistent progression sequence"})
            if (startsWith(says, warning))
                return "libjpeg ends on a warning about damaged data";
        return nullptr;
    }
    if (libjpeg.ok && !stb.ok) {
        // A component no scan fills: libjpeg makes it grey, stb_image would output memory it
        // never set, so our check refuses the file (jpeg_stb.cpp).
        if (strstr(stb.image.reason, "a component that no scan fills"))
            return "our check refuses a component no scan fills";
        // A scan through Huffman table 0 or 1 that no DHT defined: libjpeg-turbo takes the
        // standard table there (as Motion-JPEG frames want it), stb_image has none and our
        // check refuses the file (found by this target).
        if (strstr(stb.image.reason, "a Huffman table that was never defined"))
            return "libjpeg-turbo fills a missing Huffman table 0 or 1 with the standard one";
        // A code that no table holds: libjpeg-turbo's fast Huffman decoder takes it as
        // symbol 0 without a warning (its slow one warns, which refuses the file), where
        // stb_image refuses it (found by this target).
        if (strstr(stb.image.reason, "bad huffman code"))
            return "libjpeg-turbo's fast decoder takes a bad Huffman code as symbol 0";
        return nullptr;
    }
    if (libjpeg.ok && stb.ok) {
        // Chroma sampled more coarsely is upsampled by each with its own filter, which differs
        // most on hard edges between blocks; the measured 3 holds for the real pictures only.
        if (frame.subsampled)
            return "chroma upsampled by different filters";
        // Component ids 'R', 'G', 'B' beside a JFIF or Adobe marker: libjpeg goes by the
        // marker (YCbCr), stb_image by the ids (RGB).
        if (frame.idsSayRgb && (frame.jfif || frame.adobe))
            return "colour space taken from the markers by libjpeg and from the ids by stb_image";
        // Coefficients no picture has (damaged or made up) take the inverse DCTs out of
        // range, where libjpeg's range limit wraps and stb_image's clamps.
        if (coefficientsBeyond8Bits(path))
            return "coefficients beyond 8-bit samples, range-limited each its own way";
    }
    return nullptr;
}

} // namespace

const char* fuzzJpegDiff(const uint8_t* data, size_t size, bool* loaded)
{
    if (loaded)
        *loaded = false;
    if (size < 3)
        return nullptr;
    size_t alphaLength = data[1] | (size_t)data[2] << 8;
    alphaLength = std::min(alphaLength, size - 3);
    const uint8_t* colour = data + 3 + alphaLength;
    const size_t colourSize = size - 3 - alphaLength;
    const std::string path = fuzzFile("colour.jpg", colour, colourSize);
    Decoded libjpeg = decodeWith(jpegDecodeLibjpeg, path.c_str());
    Decoded stb = decodeWith(jpegDecodeStb, path.c_str());
    const char* problem = nullptr;
    if (libjpeg.ok != stb.ok) {
        if (!knownDifference(path.c_str(), readFrame(colour, colourSize), libjpeg, stb))
            problem = libjpeg.ok ? "libjpeg takes a file stb_image refuses"
                                 : "stb_image takes a file libjpeg refuses";
    } else if (libjpeg.ok) {
        const JpegImage &a = libjpeg.image, &b = stb.image;
        if (a.width != b.width || a.height != b.height) {
            problem = "the decoders give pictures of different sizes";
        } else {
            int step = 0;
            for (size_t i = 0; i < (size_t)a.width * a.height * 3; i++)
                step = std::max(step, std::abs(a.pixels[i] - b.pixels[i]));
            if (step > largestStep && !knownDifference(path.c_str(), readFrame(colour, colourSize), libjpeg, stb))
                problem = "the decoders' pixels differ by more than 3";
        }
    }
    if (problem) {
        // The two reasons, for the report fuzzVerdict prints.
        snprintf(fatalEscape.message, sizeof fatalEscape.message, "libjpeg: %s; stb_image: %s",
                 libjpeg.ok ? "decodes" : libjpeg.image.reason,
                 stb.ok ? "decodes" : stb.image.reason);
    }
    if (loaded)
        *loaded = libjpeg.ok && stb.ok && !problem;
    free(libjpeg.image.pixels);
    free(stb.image.pixels);
    return problem;
}

#ifdef GROBULANT_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzDiffVerdict("fuzz-jpeg-diff", fuzzJpegDiff, data, size);
}
#endif
