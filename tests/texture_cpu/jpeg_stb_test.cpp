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
