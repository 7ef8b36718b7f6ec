// JPEG decoding through stb_image (Debian's libstb-dev), for systems where libjpeg has no
// build (Windows). The file is read whole and checked by us first: stb_image would turn a
// CMYK file into RGB, allocate for any size the header claims, write past its Huffman
// table for a table of more than 256 codes, and read far outside one that no DHT defined.
#include "texture/jpeg_decoders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

// What the frame header (SOF) says, found by walking the marker segments before the first
// scan as stb_image walks them; found is false when there is none (stb_image then says what
// is wrong).
struct FrameHeader {
    bool found;
    int width, height, components;
    int64_t units; // minimum coded units: blocks of the most finely sampled component, in groups
};

static bool isFrameMarker(int m)
{
    // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

static FrameHeader readFrameHeader(const unsigned char* bytes, size_t size)
{
    FrameHeader h = {};
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return h;
    size_t at = 2;
    while (at + 4 <= size) {
        // Bytes between segments are skipped, as stb_image skips them.
        if (bytes[at] != 0xFF) {
            at++;
            continue;
        }
        while (at + 1 < size && bytes[at + 1] == 0xFF) // fill bytes
            at++;
        if (at + 4 > size)
            return h;
        const int marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) // start of scan, end of image
            return h;
        const size_t length = (size_t)bytes[at + 2] << 8 | bytes[at + 3];
        if (isFrameMarker(marker)) {
            if (at + 10 > size)
                return h;
            h.found = true;
            h.height = bytes[at + 5] << 8 | bytes[at + 6];
            h.width = bytes[at + 7] << 8 | bytes[at + 8];
            h.components = bytes[at + 9];
            int most[2] = {1, 1}; // the largest sampling factors, across and down
            for (int c = 0; c < h.components && at + 11 + 3 * c < size; c++) {
                most[0] = std::max(most[0], bytes[at + 11 + 3 * c] >> 4);
                most[1] = std::max(most[1], bytes[at + 11 + 3 * c] & 15);
            }
            h.units = (int64_t)((h.width + 8 * most[0] - 1) / (8 * most[0])) *
                      ((h.height + 8 * most[1] - 1) / (8 * most[1]));
            return h;
        }
        at += 2 + length;
    }
    return h;
}

// NOTE: stb_image 2.27 builds a Huffman table before it counts the table's codes, and a
// table of more than 256 writes past the end of its arrays (found by fuzz-jpeg-stb). Every
// DHT marker in the file is read here as stb_image would read it; entropy-coded data never
// holds the marker's two bytes, so this sees every table stb_image could see.
static bool huffmanTablesFit(const unsigned char* bytes, size_t size)
{
    for (size_t at = 0; at + 4 <= size; at++) {
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xC4)
            continue;
        long left = ((long)bytes[at + 2] << 8 | bytes[at + 3]) - 2;
        // Past the end of the file stb_image reads zeros.
        for (size_t table = at + 4; left > 0 && table < size;) {
            int codes = 0;
            for (size_t i = table + 1; i <= table + 16 && i < size; i++)
                codes += bytes[i];
            if (codes > 256)
                return false;
            table += 17 + codes;
            left -= 17 + codes;
        }
    }
    return true;
}

// NOTE: stb_image 2.27 accepts a scan whose component names a Huffman table (0 to 3) that no
// DHT marker defined, and decoding through that table, whose memory was never set, reads far
// outside its arrays (found by fuzz-jpeg-stb). The markers are walked in order as stb_image walks them, the
// entropy-coded data skipped byte by byte (it holds no marker but the restarts), and every
// table a scan decodes with must have been defined before it: DC tables for a scan that
// starts at coefficient 0 on its first pass, AC tables for one that reaches past it.
static bool scanTablesDefined(const unsigned char* bytes, size_t size)
{
    bool defined[2][4] = {};
    size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) {
            at++;
            continue;
        }
        const int marker = bytes[at + 1];
        if (marker == 0xD9)
            return true;
        // Stuffed zeros, restarts and fill bytes carry no length.
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        const size_t length = (size_t)bytes[at + 2] << 8 | bytes[at + 3];
        const size_t end = std::min(size, at + 2 + length);
        if (marker == 0xC4) {
            for (size_t table = at + 4; table < end;) {
                const int kind = bytes[table] >> 4, id = bytes[table] & 15;
                if (kind < 2 && id < 4)
                    defined[kind][id] = true;
                int codes = 0;
                for (size_t i = table + 1; i <= table + 16 && i < end; i++)
                    codes += bytes[i];
                table += 17 + codes;
            }
        } else if (marker == 0xDA && at + 5 <= size) {
            const size_t components = bytes[at + 4];
            const size_t spectrum = at + 5 + 2 * components;
            if (spectrum + 3 > size)
                return true; // stb_image finds the header short and refuses it itself
            const int first = bytes[spectrum], last = bytes[spectrum + 1];
            const bool refining = (bytes[spectrum + 2] >> 4) != 0;
            for (size_t c = 0; c < components; c++) {
                const int dc = bytes[at + 6 + 2 * c] >> 4, ac = bytes[at + 6 + 2 * c] & 15;
                if (first == 0 && !refining && dc < 4 && !defined[0][dc])
                    return false;
                if (last > 0 && ac < 4 && !defined[1][ac])
                    return false;
            }
        }
        at += 2 + length;
    }
    return true;
}

// The whole file (malloc), or null when it cannot be read or is empty.
static unsigned char* readAll(FILE* file, size_t* size)
{
    size_t capacity = 1 << 16, used = 0;
    unsigned char* bytes = (unsigned char*)malloc(capacity);
    while (bytes) {
        used += fread(bytes + used, 1, capacity - used, file);
        if (used < capacity)
            break;
        capacity *= 2;
        unsigned char* grown = (unsigned char*)realloc(bytes, capacity);
        if (!grown)
            free(bytes);
        bytes = grown;
    }
    *size = used;
    return bytes;
}

bool jpegDecodeStb(FILE* file, JpegImage* image)
{
    size_t size = 0;
    unsigned char* bytes = readAll(file, &size);
    if (!bytes) {
        snprintf(image->reason, sizeof image->reason, "does not fit in memory");
        return false;
    }
    const FrameHeader header = readFrameHeader(bytes, size);
    if (header.found &&
        !jpegAcceptHeader(image, header.width, header.height, header.components == 4)) {
        free(bytes);
        return false;
    }
    // NOTE: stb_image decodes a scan that ends early as if zeros followed, where libjpeg
    // refuses it; a 4096 x 4096 header with a few bytes of scan took it 20 s under the
    // sanitizers (found by fuzz-jpeg-stb). Every coded unit carries at least one bit (a DC
    // code) for each component, so a file with fewer bits than that is refused at once.
    if (header.found && (int64_t)size * 8 < header.units * header.components) {
        free(bytes);
        snprintf(image->reason, sizeof image->reason,
                 "is not a readable JPEG (its scan data ends early)");
        return false;
    }
    if (!huffmanTablesFit(bytes, size)) {
        free(bytes);
        snprintf(image->reason, sizeof image->reason,
                 "is not a readable JPEG (a Huffman table of more than 256 codes)");
        return false;
    }
    if (!scanTablesDefined(bytes, size)) {
        free(bytes);
        snprintf(image->reason, sizeof image->reason,
                 "is not a readable JPEG (a scan uses a Huffman table that was never defined)");
        return false;
    }
    int width = 0, height = 0, components = 0;
    unsigned char* rgb = size > (size_t)INT32_MAX ? nullptr
                         : stbi_load_from_memory(bytes, (int)size, &width, &height, &components, 3);
    free(bytes);
    if (!rgb) {
        snprintf(image->reason, sizeof image->reason, "is not a readable JPEG (%s)",
                 size == 0 ? "empty file" : stbi_failure_reason());
        return false;
    }
    // stb_image checks the sizes it decodes, not ours: a header it found that we did not.
    if (!jpegAcceptHeader(image, width, height, false) || !jpegAllocate(image, width, height)) {
        stbi_image_free(rgb);
        return false;
    }
    const int pixelBytes = jpegPixelBytes(image);
    const size_t rowBytes = jpegRowBytes(image);
    for (int y = 0; y < height; y++) {
        const unsigned char* from = rgb + (size_t)y * width * 3;
        unsigned char* to = image->pixels + rowBytes * y;
        if (pixelBytes == 3) {
            memcpy(to, from, (size_t)width * 3);
            continue;
        }
        for (int x = 0; x < width; x++) {
            memcpy(to + 4 * x, from + 3 * x, 3);
            to[4 * x + 3] = 255;
        }
    }
    stbi_image_free(rgb);
    return true;
}
