// stb_image (the Windows build's JPEG decoder) against libjpeg on the same files: every picture
// of data/ and pictures with chroma subsampling, which data/ may not have. The IDCTs and the
// chroma upsampling differ, so the pixels are close, not equal; the figures are printed.
#include "texture/jpeg.h"
#include "texture/jpeg_decoders.h"

#include "tests/support/picture_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Difference {
    int largest = 0;
    double sum = 0.0;
    size_t count = 0;
};

// Decodes path with both decoders, adds their difference up; false if the sizes differ.
bool compare(const std::string& path, Difference* d)
{
    const JpegDecoder chosen = jpegDecoder;
    int w[2], h[2];
    unsigned char* rgb[2];
    const JpegDecoder both[2] = {jpegDecodeLibjpeg, jpegDecodeStb};
    for (int i = 0; i < 2; i++) {
        jpegDecoder = both[i];
        rgb[i] = zintLoadJpeg(path.c_str(), &w[i], &h[i]);
    }
    jpegDecoder = chosen;
    const bool sameSize = w[0] == w[1] && h[0] == h[1];
    for (size_t i = 0; sameSize && i < (size_t)w[0] * h[0] * 3; i++) {
        const int step = std::abs(rgb[0][i] - rgb[1][i]);
        d->largest = std::max(d->largest, step);
        d->sum += step;
        d->count++;
    }
    free(rgb[0]);
    free(rgb[1]);
    return sameSize;
}

// A smooth picture with hard edges, as the production's pictures have.
std::vector<unsigned char> gradientWithEdges(int width, int height)
{
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            unsigned char* p = &rgb[((size_t)y * width + x) * 3];
            const bool disc = (x - 40) * (x - 40) + (y - 30) * (y - 30) < 400;
            p[0] = (unsigned char)(disc ? 230 : x * 255 / width);
            p[1] = (unsigned char)(disc ? 20 : y * 255 / height);
            p[2] = (unsigned char)((x / 8 + y / 8) % 2 ? 200 : 60);
        }
    return rgb;
}

} // namespace

TEST(StbJpeg, ClosesToLibjpegOnEveryPictureOfData)
{
    const std::filesystem::path folder = std::filesystem::path(GROBULANT_BUILD_DIR) / "data";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    Difference d;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".jpg")
            continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(compare(entry.path().string(), &d));
        files++;
    }
    ASSERT_GT(files, 100);
    printf("stb_image vs libjpeg over %d pictures of data/: largest difference %d, mean %.4f\n",
           files, d.largest, d.sum / d.count);
    // Measured: 3 and 0.009.
    EXPECT_LE(d.largest, 6);
    EXPECT_LT(d.sum / d.count, 0.1);
}

TEST(StbJpeg, ClosesToLibjpegWithAndWithoutChromaSubsampling)
{
    const struct {
        const char* name;
        int width, height, components;
        std::vector<unsigned char> samples;
    } cases[] = {
        {"edges.jpg", 97, 61, 3, gradientWithEdges(97, 61)},
        {"blocks.jpg", 64, 40, 3, blockPicture(64, 40, 3, 21)},
        {"grey.jpg", 33, 17, 1, blockPicture(33, 17, 1, 22)},
    };
    for (const auto& c : cases) {
        for (bool subsampled : {false, true}) {
            if (subsampled && c.components == 1)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << (subsampled ? " 4:2:0" : " 4:4:4"));
            const std::string path = writeJpeg((subsampled ? "sub_" : "") + std::string(c.name),
                                               c.width, c.height, c.components, c.samples,
                                               subsampled);
            Difference d;
            EXPECT_TRUE(compare(path, &d));
            printf("stb_image vs libjpeg, %s%s: largest difference %d, mean %.4f\n", c.name,
                   subsampled ? " 4:2:0" : "", d.largest, d.sum / d.count);
            // Full-resolution chroma: only the IDCT's rounding. Halved chroma: the two
            // upsample it with their own filters, which shows on the disc's edge (measured: 2
            // and 3).
            EXPECT_LE(d.largest, subsampled ? 8 : 3);
        }
    }
}

// stb_image 2.27 leaves a Huffman table no DHT marker defined as whatever its memory held, and
// decodes through it far outside its arrays: such a scan is refused before stb_image sees it.
TEST(StbJpeg, AScanThroughAnUndefinedHuffmanTableIsRefusedFirst)
{
    const std::vector<unsigned char> good =
        readBytes(writeJpeg("tables.jpg", 32, 24, 3, gradientWithEdges(32, 24)));
    const struct {
        const char* what;
        unsigned char tables; // the first scan component's DC (high) and AC (low) table
        bool refused;
    } cases[] = {
        {"the tables the file defines", 0x00, false},
        {"AC table 3, never defined", 0x03, true},
        {"DC table 2, never defined", 0x20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        for (size_t at = 2; at + 6 < bytes.size(); at++)
            if (bytes[at] == 0xFF && bytes[at + 1] == 0xDA) {
                bytes[at + 6] = c.tables;
                break;
            }
        FILE* file = std::fopen(writeBytes("tables_spoiled.jpg", bytes).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        JpegImage image = {};
        const bool decoded = jpegDecodeStb(file, &image);
        std::fclose(file);
        free(image.pixels);
        EXPECT_EQ(decoded, !c.refused) << image.reason;
        if (c.refused) {
            EXPECT_STREQ(image.reason, "is not a readable JPEG (a scan uses a Huffman table "
                                       "that was never defined)");
        }
    }
}

namespace {

// Where the first segment with `marker` starts, walking the segments from the start of the
// file up to the first scan; npos when there is none.
size_t findSegment(const std::vector<unsigned char>& bytes, int marker)
{
    for (size_t at = 2; at + 4 <= bytes.size(); at += 2 + (bytes[at + 2] << 8 | bytes[at + 3])) {
        if (bytes[at + 1] == marker)
            return at;
        if (bytes[at + 1] == 0xDA)
            break;
    }
    return std::string::npos;
}

// The same, for a segment the fixture cannot do without.
size_t segmentAt(const std::vector<unsigned char>& bytes, int marker)
{
    const size_t at = findSegment(bytes, marker);
    if (at == std::string::npos)
        abort();
    return at;
}

struct Decoded {
    bool ok;
    std::string reason;
    std::vector<unsigned char> rgb;
};

Decoded decodeWith(JpegDecoder decoder, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(writeBytes("spoiled.jpg", bytes).c_str(), "rb");
    if (!file)
        abort();
    JpegImage image = {};
    Decoded d{decoder(file, &image), image.reason, {}};
    std::fclose(file);
    if (d.ok)
        d.rgb.assign(image.pixels, image.pixels + (size_t)image.width * image.height * 3);
    free(image.pixels);
    return d;
}

} // namespace

// The two decoders refuse the same files, and where a file says too little for stb_image to
// decode from memory it set, the reason is ours: stb_image would read its never-cleared
// decoder record (its tables) and buffers (a component's samples) instead. The one file
// libjpeg takes and stb_image does not is one no encoder writes.
TEST(StbJpeg, RefusesWhatLibjpegRefusesWithoutReadingWhatNoSegmentSet)
{
    const std::vector<unsigned char> grey =
        readBytes(writeJpeg("grey64.jpg", 64, 64, 1, blockPicture(64, 64, 1, 31)));
    const std::vector<unsigned char> colour =
        readBytes(writeJpeg("colour64.jpg", 64, 64, 3, gradientWithEdges(64, 64)));
    const auto scanNamingAcTable2WithSpectrumEndingAt0 = [&] {
        std::vector<unsigned char> b = grey;
        const size_t sos = segmentAt(b, 0xDA);
        b[sos + 6] = 0x02; // DC table 0, AC table 2
        b[sos + 8] = 0;    // Se
        return b;
    };
    const auto app2HoldingHuffmanMarker = [&] {
        // An APP2 payload (as an ICC profile might hold) with FF C4 and counts adding to 4080.
        std::vector<unsigned char> payload = {0xFF, 0xE2, 0x00, 0x19, 0xFF, 0xC4, 0x00, 0x13, 0x00};
        payload.resize(0x19 + 2, 0xFF);
        std::vector<unsigned char> b = colour;
        b.insert(b.begin() + 2, payload.begin(), payload.end());
        return b;
    };
    const auto withoutQuantisationTables = [&] {
        std::vector<unsigned char> b = colour;
        for (size_t at; (at = findSegment(b, 0xDB)) != std::string::npos;)
            b.erase(b.begin() + at, b.begin() + at + 2 + (b[at + 2] << 8 | b[at + 3]));
        return b;
    };
    const auto colourFrameOverGreyScan = [&] {
        // The grey file's frame given two components more (ids 2 and 3, full size, table 0);
        // its one scan fills the first.
        std::vector<unsigned char> b = grey;
        const size_t sof = segmentAt(b, 0xC0);
        b[sof + 3] = 17; // Lf
        b[sof + 9] = 3;
        const unsigned char more[] = {2, 0x11, 0, 3, 0x11, 0};
        b.insert(b.begin() + sof + 13, more, more + 6);
        return b;
    };
    const auto fillBytesBeforeStart = [&] {
        std::vector<unsigned char> b = grey;
        b.insert(b.begin(), 8, 0xFF);
        return b;
    };
    const auto jfifRevision2 = [&] {
        std::vector<unsigned char> b = grey;
        b[segmentAt(b, 0xE0) + 9] = 2; // after "JFIF\0": the major version
        return b;
    };
    // The first DHT segment is the DC table 0 (the standard one: 12 codes, one of length
    // 2, five of length 3, one each of lengths 4 to 9).
    const auto dcTableWithCodesThatDoNotFit = [&] {
        std::vector<unsigned char> b = grey;
        const size_t dht = segmentAt(b, 0xC4);
        b[dht + 5 + 2]++; // six codes of length 3 use the one of all ones
        b[dht + 5 + 3]--;
        return b;
    };
    const auto dcTableWithSymbol16 = [&] {
        std::vector<unsigned char> b = grey;
        b[segmentAt(b, 0xC4) + 5 + 16 + 11] = 16; // the last symbol
        return b;
    };
    const auto secondScan = [&] {
        // The grey file's scan once more before its EOI.
        std::vector<unsigned char> b = grey;
        const size_t sos = segmentAt(b, 0xDA);
        b.insert(b.end() - 2, grey.begin() + sos, grey.end() - 2);
        return b;
    };
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool libjpegDecodes;
        const char* stbReason; // null: stb_image decodes too, to libjpeg's pixels within 3
    } cases[] = {
        {"a baseline scan naming AC table 2, its spectrum ending at 0",
         scanNamingAcTable2WithSpectrumEndingAt0(), false,
         "is not a readable JPEG (a scan uses a Huffman table that was never defined)"},
        {"an APP2 segment holding FF C4", app2HoldingHuffmanMarker(), true, nullptr},
        {"no DQT segment", withoutQuantisationTables(), false,
         "is not a readable JPEG (a quantisation table that was never defined)"},
        // libjpeg makes the missing components grey; stb_image would output whatever its
        // buffers held.
        {"a colour frame whose only scan fills one component", colourFrameOverGreyScan(), true,
         "is not a readable JPEG (a component that no scan fills)"},
        {"fill bytes before the SOI marker", fillBytesBeforeStart(), false,
         "is not a readable JPEG (it does not start with an SOI marker)"},
        {"JFIF revision 2.01", jfifRevision2(), true, nullptr},
        {"a DC table whose codes do not fit", dcTableWithCodesThatDoNotFit(), false,
         "is not a readable JPEG (a scan uses a Huffman table whose codes do not fit)"},
        {"a DC table with a symbol of 16", dcTableWithSymbol16(), false,
         "is not a readable JPEG (a scan uses a Huffman table whose codes do not fit)"},
        {"a second scan after one that held every component", secondScan(), false,
         "is not a readable JPEG (a second scan after one that held every component)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded libjpeg = decodeWith(jpegDecodeLibjpeg, c.bytes);
        const Decoded stb = decodeWith(jpegDecodeStb, c.bytes);
        EXPECT_EQ(libjpeg.ok, c.libjpegDecodes) << libjpeg.reason;
        EXPECT_EQ(stb.ok, !c.stbReason) << stb.reason;
        if (c.stbReason) {
            EXPECT_EQ(stb.reason, c.stbReason);
            continue;
        }
        EXPECT_EQ(libjpeg.rgb.size(), stb.rgb.size());
        int largest = 0;
        for (size_t i = 0; i < std::min(stb.rgb.size(), libjpeg.rgb.size()); i++)
            largest = std::max(largest, std::abs(libjpeg.rgb[i] - stb.rgb[i]));
        EXPECT_LE(largest, 3);
    }
}
