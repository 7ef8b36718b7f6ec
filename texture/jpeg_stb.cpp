// JPEG decoding through stb_image (Debian's libstb-dev), for systems where libjpeg has no
// build (Windows). The file is read whole and checked by us first: stb_image would turn a
// CMYK file into RGB, allocate for any size the header claims, write past its Huffman
// table for a table of more than 256 codes, read far outside one that no DHT defined, and
// decode from quantisation tables and components that no segment of the file set.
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
    size_t at = 2; // past the SOI marker jpegDecodeStb has seen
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

// NOTE: stb_image 2.27 trusts the tables a file defines and names, and its decoder record is
// never cleared (found by fuzz-jpeg-stb and in review):
// - it builds a Huffman table before it counts the table's codes, and a table of more than
//   256 writes past the end of its arrays;
// - a scan may name a Huffman table (0 to 3) no DHT defined, and decoding through that table,
//   whose memory was never set, reads far outside its arrays. A scan of a baseline or
//   extended frame decodes through both its tables whatever its spectral end says, as
//   stb_image takes that end as 63;
// - a frame may name a quantisation table no DQT defined, and the pixels come from whatever
//   that memory held (libjpeg refuses such a file);
// - a component no scan fills (no scan at all in a sequential frame, no first DC scan in a
//   progressive one, or an AC scan before it) is dequantised and output from memory never set.
// So the markers are walked in order as stb_image walks them, segments skipped by their
// lengths and the entropy-coded data byte by byte (it holds no marker but the restarts), and
// each of those is refused; the reason, or null when stb_image may go ahead (also where it
// refuses the file itself).
// Whether the table at `table` (its class and id byte, 16 counts, the symbols) holds what
// libjpeg takes of a table a scan decodes with: every length's codes fit in it with no code
// of all ones, and a DC table's symbols (bit counts) are at most 15. stb_image takes more,
// and would decode files libjpeg refuses ("Bogus Huffman table definition"; found by
// fuzz-jpeg-diff).
static bool huffmanFits(bool dc, size_t table, const unsigned char* bytes, size_t size)
{
    const auto byte = [&](size_t i) { return i < size ? bytes[i] : 0; };
    uint32_t code = 0;
    int codes = 0;
    for (int length = 1; length <= 16; length++) {
        code += byte(table + length);
        codes += byte(table + length);
        if (code >= 1u << length)
            return false;
        code <<= 1;
    }
    for (int i = 0; dc && i < codes; i++)
        if (byte(table + 17 + i) > 15)
            return false;
    return true;
}

static const char* unsafeForStb(const unsigned char* bytes, size_t size)
{
    // Per DC (0) and AC (1) table: defined, and fit for libjpeg (see huffmanFits).
    bool huffman[2][4] = {}, huffmanFit[2][4] = {}, quantisation[4] = {};
    struct Component {
        int id, table;
        bool filled;
    } components[4];
    int componentCount = 0; // of the frame; 0 before its header
    bool progressive = false;
    bool whole = false; // a sequential frame's first scan held every component
    // Past the end of the file stb_image reads zeros.
    const auto byte = [&](size_t i) { return i < size ? bytes[i] : 0; };
    size_t at = 2; // past the SOI marker jpegDecodeStb has seen
    while (at + 2 <= size) {
        if (bytes[at] != 0xFF) {
            at++;
            continue;
        }
        const int marker = bytes[at + 1];
        // Stuffed zeros, restarts, fill bytes and a second SOI (which stb_image refuses)
        // carry no length.
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD8)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9) {
            for (int c = 0; c < componentCount; c++)
                if (!components[c].filled)
                    return "a component that no scan fills";
            return nullptr;
        }
        const size_t length = (size_t)byte(at + 2) << 8 | byte(at + 3);
        const size_t end = at + 2 + length;
        if (marker == 0xC4) {
            for (size_t table = at + 4; table < end && table < size;) {
                const int kind = bytes[table] >> 4, id = bytes[table] & 15;
                int codes = 0;
                for (size_t i = table + 1; i <= table + 16; i++)
                    codes += byte(i);
                if (codes > 256)
                    return "a Huffman table of more than 256 codes";
                if (kind < 2 && id < 4) {
                    huffman[kind][id] = true;
                    huffmanFit[kind][id] = huffmanFits(kind == 0, table, bytes, size);
                }
                table += 17 + codes;
            }
        } else if (marker == 0xDB) {
            for (size_t table = at + 4; table < end && table < size;) {
                const int precision = bytes[table] >> 4, id = bytes[table] & 15;
                if (precision > 1 || id > 3)
                    return nullptr; // refused by stb_image
                quantisation[id] = true;
                table += 1 + 64 * (precision + 1);
            }
        } else if (marker >= 0xC0 && marker <= 0xC2) {
            // stb_image's frames; it refuses a second one, and any other SOF.
            if (componentCount > 0 || at + 10 > size)
                return nullptr;
            progressive = marker == 0xC2;
            componentCount = std::min<int>(bytes[at + 9], 4);
            for (int c = 0; c < componentCount; c++)
                components[c] = {byte(at + 10 + 3 * c), byte(at + 12 + 3 * c), false};
        } else if (marker == 0xDA) {
            if (componentCount == 0 || at + 5 > size)
                return nullptr; // a scan before the frame, refused by stb_image
            const size_t count = bytes[at + 4];
            // libjpeg takes no second scan after such a one; stb_image decodes it over the
            // first (found by fuzz-jpeg-diff).
            if (whole)
                return "a second scan after one that held every component";
            whole = !progressive && count == (size_t)componentCount;
            const size_t spectrum = at + 5 + 2 * count;
            const int first = byte(spectrum), approximation = byte(spectrum + 2) >> 4;
            const bool dcFirst = first == 0 && approximation == 0;
            for (size_t i = 0; i < count; i++) {
                Component* c = std::find_if(components, components + componentCount,
                                            [&](const Component& k) {
                                                return k.id == byte(at + 5 + 2 * i);
                                            });
                const int dc = byte(at + 6 + 2 * i) >> 4, ac = byte(at + 6 + 2 * i) & 15;
                if (c == components + componentCount || dc > 3 || ac > 3 || c->table > 3)
                    return nullptr; // refused by stb_image
                const bool usesDc = !progressive || dcFirst, usesAc = !progressive || first > 0;
                if ((usesDc && !huffman[0][dc]) || (usesAc && !huffman[1][ac]))
                    return "a scan uses a Huffman table that was never defined";
                if ((usesDc && !huffmanFit[0][dc]) || (usesAc && !huffmanFit[1][ac]))
                    return "a scan uses a Huffman table whose codes do not fit";
                if (!quantisation[c->table])
                    return "a quantisation table that was never defined";
                if (progressive && !dcFirst && !c->filled)
                    return "a component that no scan fills";
                c->filled = c->filled || !progressive || dcFirst;
            }
        }
        at = end;
    }
    return nullptr;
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
    // stb_image lets fill bytes stand before the SOI marker, libjpeg does not (found by
    // fuzz-jpeg-diff; a table after them escaped our checks as well).
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        free(bytes);
        snprintf(image->reason, sizeof image->reason,
                 "is not a readable JPEG (it does not start with an SOI marker)");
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
    if (const char* unsafe = unsafeForStb(bytes, size)) {
        free(bytes);
        snprintf(image->reason, sizeof image->reason, "is not a readable JPEG (%s)", unsafe);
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
