// JPEG decoding and the texture buffers built from it: what good files give, and that every
// kind of bad file ends the run with status 1 and a message naming the file and the reason;
// both through libjpeg and through stb_image (the Windows build's decoder).
#include "texture/blur_atlas.h"
#include "texture/jpeg.h"
#include "texture/jpeg_decoders.h"

#include "tests/quiet_boxes.h"
#include "tests/support/clean_end.h"
#include "tests/support/picture_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// One decoder under test. The name ends up in the test's name, so it may hold only characters that
// GoogleTest accepts there.
struct DecoderCase {
    const char* name;
    JpegDecoder decode;
};
static const DecoderCase decoders[] = {{"libjpeg", jpegDecodeLibjpeg}, {"stb", jpegDecodeStb}};

// Each test runs once per decoder; the engine's own choice comes back after it.
class JpegDecoders : public testing::TestWithParam<DecoderCase> {
protected:
    // The loaders take their decoder from the global jpegDecoder, so setting it here sends every
    // zintLoad call of a test through the decoder under test. Death-test children see the same
    // setting.
    void SetUp() override { jpegDecoder = GetParam().decode; }
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so one
    // decoder's failure does not leak its choice into later tests.
    void TearDown() override { jpegDecoder = chosen; }
    // Tells the tests whether the full libjpeg wording of a reason can be expected.
    bool libjpeg() const { return GetParam().decode == jpegDecodeLibjpeg; }
    // Initialised when the fixture object is built, which is before SetUp overwrites the global;
    // reading it any later would save the test's decoder instead of the engine's.
    const JpegDecoder chosen = jpegDecoder;
};
static std::string decoderName(const testing::TestParamInfo<DecoderCase>& info)
{
    return info.param.name;
}
// TEST_P needs a class for each suite name, so every suite is an empty subclass of the shared
// fixture, instantiated with both decoders. A new suite has to go through this macro or its tests
// get no parameters.
#define DECODER_SUITE(suite)                                                                      \
    class suite : public JpegDecoders {};                                                         \
    INSTANTIATE_TEST_SUITE_P(Decoders, suite, testing::ValuesIn(decoders), decoderName)

DECODER_SUITE(LoadJpeg);
DECODER_SUITE(LoadJpegRgba);
DECODER_SUITE(TexturePixels);
// GoogleTest runs suites whose names end in DeathTest ahead of the others, so the suffix should be
// kept.
DECODER_SUITE(BadJpegDeathTest);

TEST_P(LoadJpeg, ColourAndGreyscaleComeOutAsRgbTopRowFirst)
{
    // The sides are multiples of 8, and width and height differ, so swapped sides are caught by
    // the size checks below.
    const struct {
        const char* name;
        int width, height, components;
    } cases[] = {
        {"colour.jpg", 40, 24, 3},
        {"grey.jpg", 16, 24, 1}, // asked for RGB: every channel the grey
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> picture =
            blockPicture(c.width, c.height, c.components, c.components);
        const std::string path = writeJpeg(c.name, c.width, c.height, c.components, picture);
        int w = 0, h = 0;
        unsigned char* rgb = zintLoadJpeg(path.c_str(), &w, &h);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        // Flat blocks at quality 100 come back within a few steps, rows in file order.
        int largest = 0;
        for (int i = 0; i < w * h; i++)
            for (int ch = 0; ch < 3; ch++) {
                // The source holds one sample per pixel for grey and three for colour. Pixel 5 of
                // the grey picture is compared with sample 5 in all three channels; in the colour
                // picture its green is sample 5 * 3 + 1 = 16.
                const int want = picture[(size_t)i * c.components + (c.components == 3 ? ch : 0)];
                largest = std::max(largest, std::abs(rgb[3 * i + ch] - want));
            }
        EXPECT_LE(largest, 3);
        // The loaders hand over a malloc'd buffer that the caller frees.
        free(rgb);
    }
}

TEST_P(LoadJpegRgba, AlphaIsTheRedOfTheAlphaImageOrZero)
{
    // The two pictures have the same size, as an alpha image must, but different contents, so
    // alpha taken from the colour file would show.
    const std::string colour = writeJpeg("rgba_colour.jpg", 24, 16, 3, blockPicture(24, 16, 3, 3));
    const std::string alpha = writeJpeg("rgba_alpha.jpg", 24, 16, 3, blockPicture(24, 16, 3, 4));
    int w, h, aw, ah;
    unsigned char* rgb = zintLoadJpeg(colour.c_str(), &w, &h);
    unsigned char* alphaRgb = zintLoadJpeg(alpha.c_str(), &aw, &ah);
    unsigned char* with = zintLoadJpegRgba(colour.c_str(), alpha.c_str(), &w, &h);
    unsigned char* without = zintLoadJpegRgba(colour.c_str(), nullptr, &w, &h);
    ASSERT_EQ(w, 24);
    ASSERT_EQ(h, 16);
    for (int i = 0; i < w * h; i++)
        for (int c = 0; c < 3; c++) {
            // Exact equality holds although JPEG is lossy, because both buffers come from the same
            // file through the same decoder. Only the stride differs: 4 bytes a pixel here, 3
            // there.
            ASSERT_EQ(with[4 * i + c], rgb[3 * i + c]);
            ASSERT_EQ(without[4 * i + c], rgb[3 * i + c]);
        }
    for (int i = 0; i < w * h; i++) {
        // The alpha picture's channels differ, so taking green or blue would show.
        ASSERT_EQ(with[4 * i + 3], alphaRgb[3 * i]) << i;
        ASSERT_EQ(without[4 * i + 3], 0) << i;
    }
    free(rgb);
    free(alphaRgb);
    free(with);
    free(without);
}

TEST_P(TexturePixels, PictureInTheCornerOfAPowerOfTwoBufferOpaqueWhiteElsewhere)
{
    // Its size is that of the 300x200 cases, the only ones that use it: an alpha image of another
    // size ends the run.
    const std::string alpha = writeJpeg("tex_alpha.jpg", 300, 200, 3, blockPicture(300, 200, 3, 5));
    // Each stored side is the smallest power of two that holds the picture's side, rounded
    // separately: 300 becomes 512, 200 becomes 256, 65 becomes 128, and 64 stays 64.
    const struct {
        int width, height;
        bool withAlpha, invert;
        int storedWidth, storedHeight;
    } cases[] = {
        {300, 200, false, false, 512, 256},
        {300, 200, true, false, 512, 256},
        {300, 200, false, true, 512, 256},
        {300, 200, true, true, 512, 256},
        {64, 64, false, false, 64, 64},
        {65, 33, false, false, 128, 64},
        // One pixel wide or high: stored in a side of 1, not in an empty buffer.
        {1, 1, false, true, 1, 1},
        {1, 5, false, false, 1, 8},
        {3, 1, false, false, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " alpha " << c.withAlpha
                                        << " invert " << c.invert);
        // Cases of the same size write the same file again with the same contents, so the four
        // 300x200 cases differ only in alpha and inversion.
        const std::string name = "tex_" + std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string path =
            writeJpeg(name + ".jpg", c.width, c.height, 3, blockPicture(c.width, c.height, 3, 6));
        int iw, ih, ignored;
        unsigned char* rgb = zintLoadJpeg(path.c_str(), &iw, &ih);
        // The alpha picture's size is known, so both outputs may go to the same variable.
        unsigned char* alphaRgb = c.withAlpha ? zintLoadJpeg(alpha.c_str(), &ignored, &ignored)
                                              : nullptr;
        int w = 0, h = 0, sw = 0, sh = 0;
        unsigned char* pixels = zintLoadTexturePixels(
            path.c_str(), c.withAlpha ? alpha.c_str() : nullptr, c.invert, &w, &h, &sw, &sh);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // Fatal, unlike the two checks above, because the stored size bounds the loops and forms
        // the index into the pixels below.
        ASSERT_EQ(sw, c.storedWidth);
        ASSERT_EQ(sh, c.storedHeight);
        // Mismatches are counted and checked once: a 512x256 buffer has 524288 bytes, and a
        // failure message for each would bury the result.
        int wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
                for (int ch = 0; ch < 4; ch++) {
                    const unsigned char got = pixels[((size_t)y * sw + x) * 4 + ch];
                    // The padding must be 255 in all four channels even when the picture is
                    // inverted: inversion applies to the picture alone and must not turn the
                    // border to 0.
                    if (x >= w || y >= h) {
                        wrongOutside += got != 255;
                        continue;
                    }
                    const size_t i = (size_t)y * w + x;
                    // Alpha is the alpha image's red, or 0 without one, and it is inverted along
                    // with the colours. An inverted picture without an alpha image therefore
                    // expects 255 - 0 = 255, fully opaque.
                    int want = ch < 3 ? rgb[3 * i + ch] : (alphaRgb ? alphaRgb[3 * i] : 0);
                    if (c.invert)
                        want = 255 - want;
                    wrongInside += got != want;
                }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
        free(rgb);
        // Null when the case has no alpha image; free accepts that.
        free(alphaRgb);
        free(pixels);
    }
}

TEST(BlurAtlasSource, OnlySquarePowerOfTwoPicturesFit)
{
    // The refused sizes each break the rule differently: 96x96 is square but no power of two,
    // 64x32 has power-of-two sides but is not square, 300x200 is neither. Zero is listed because
    // the usual bit test n & (n - 1) would let it pass.
    const struct {
        int width, height;
        bool fits;
    } cases[] = {
        {256, 256, true}, {1, 1, true},    {2, 2, true},      {8192, 8192, true},
        {300, 200, false}, {96, 96, false}, {64, 32, false}, {0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zintBlurAtlasSourceFits(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

TEST(BlurAtlasSource, LoadingGivesTwiceTheSizeWithTheSharpPictureInTheFirstTile)
{
    const std::string path = writeJpeg("atlas16.jpg", 16, 16, 3, blockPicture(16, 16, 3, 7));
    int w, h;
    unsigned char* source = zintLoadJpegRgba(path.c_str(), nullptr, &w, &h);
    int aw = 0, ah = 0;
    unsigned char* atlas = zintLoadBlurAtlasPixels(path.c_str(), nullptr, &aw, &ah);
    ASSERT_EQ(aw, 32);
    ASSERT_EQ(ah, 32);
    // Rows are compared one at a time because the strides differ: an atlas row is 32 * 4 = 128
    // bytes and a source row 64. Row 1 of the tile thus starts at byte 128 of the atlas and byte
    // 64 of the source. The other three tiles are not looked at here.
    for (int y = 0; y < 16; y++)
        EXPECT_EQ(memcmp(atlas + y * 32 * 4, source + y * 16 * 4, 16 * 4), 0) << "row " << y;
    free(source);
    free(atlas);
}

// ---- bad files ---------------------------------------------------------------------------------

// A valid JPEG's bytes, to spoil: noise, so that the scan data is most of the file.
static std::vector<unsigned char> goodJpegBytes()
{
    std::vector<unsigned char> noise(64 * 48 * 3);
    // Multiplying by a large odd constant and keeping bits 24 to 31 scatters the bytes yet repeats
    // exactly on every run: sample 1 is 0x9E and sample 2 is 0x3C. Noise compresses badly, which
    // puts the file's midpoint inside the scan data, where the tests cut and spoil it.
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = (unsigned char)((i * 2654435761u) >> 24);
    return readBytes(writeJpeg("good.jpg", 64, 48, 3, noise));
}

// The JPEG with its frame header claiming another size; the scan data stays as it was.
static std::vector<unsigned char> withClaimedSize(std::vector<unsigned char> bytes, int width,
                                                  int height)
{
    // The bound keeps the last byte written, i + 8, inside the file.
    for (size_t i = 0; i + 8 < bytes.size(); i++)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // baseline frame header
            // After the marker come two length bytes and the precision, then height before width,
            // each with the high byte first. A side of 60000 is stored as EA 60.
            bytes[i + 5] = (unsigned char)(height >> 8);
            bytes[i + 6] = (unsigned char)height;
            bytes[i + 7] = (unsigned char)(width >> 8);
            bytes[i + 8] = (unsigned char)width;
            return bytes;
        }
    // A fixture without a baseline frame header could not carry the claimed size, so the run stops
    // instead of testing an unchanged file.
    abort();
}

// Run in the death-test child: load as the texture builders do.
static void loadTexture(const std::string& path, const char* alphaPath = nullptr)
{
    // Has to come before the load, which is expected to end the process and not return.
    quietMessageBoxes();
    int w, h, sw, sh;
    // The returned buffer is dropped: if the call does return, the death test has already failed.
    zintLoadTexturePixels(path.c_str(), alphaPath, false, &w, &h, &sw, &sh);
}

static void loadBlurAtlas(const std::string& path, const char* alphaPath = nullptr)
{
    quietMessageBoxes();
    int w, h;
    zintLoadBlurAtlasPixels(path.c_str(), alphaPath, &w, &h);
}

TEST_P(BadJpegDeathTest, MissingFileKeepsItsMessage)
{
    // Built in the parent, while the chdir below happens only in the child, so the other tests
    // keep their working directory. A failed chdir aborts, which is not an exit with status 1 and
    // so cannot pass for the expected end. The ^ in the pattern requires the message to start with
    // the relative path as given.
    const std::string folder = fixturePath("");
    // Relative to the working directory, as the production reads data/.
    EXPECT_EXIT(
        {
            if (chdir(folder.c_str()) != 0)
                abort();
            loadTexture("data/x.jpg");
        },
        testing::ExitedWithCode(1), endsCleanlyWith("^data/x\\.jpg not found\n"));
}

TEST_P(BadJpegDeathTest, SpoiledFilesEndTheRunNamingFileAndReason)
{
    const std::vector<unsigned char> good = goodJpegBytes();
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    // Cut so early that the reason is left open: the message is checked only up to its opening
    // bracket.
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 200);
    std::vector<unsigned char> garbage(3000);
    // The first two bytes are 11 and 48, the 0x0b and 0x30 that libjpeg's message quotes below.
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = (unsigned char)(i * 37 + 11);
    // A second start-of-frame marker in the middle of the entropy-coded data.
    std::vector<unsigned char> corrupt = good;
    corrupt[good.size() / 2] = 0xFF;
    corrupt[good.size() / 2 + 1] = 0xC0;
    // Drops just the two-byte end marker. All scan data is still there, and the file must be
    // refused all the same.
    std::vector<unsigned char> noEnd(good.begin(), good.end() - 2);
    // The scan's first component decodes through AC table 3, which no DHT marker defines.
    std::vector<unsigned char> undefinedTable = good;
    // Looks for the start-of-scan marker, starting after the two-byte start marker. Offset 6 from
    // it, past the length, the component count and the first component's id, holds that
    // component's tables: DC in the high four bits, AC in the low, so 0x03 means DC table 0 and AC
    // table 3.
    for (size_t at = 2; at + 6 < undefinedTable.size(); at++)
        if (undefinedTable[at] == 0xFF && undefinedTable[at + 1] == 0xDA) {
            undefinedTable[at + 6] = 0x03;
            break;
        }

    // The messages are regular expressions, hence the escaped dots and brackets. The files are
    // written while this array is built, in the parent, before a child tries to load one.
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {writeBytes("truncated.jpg", truncated),
         "truncated\\.jpg is not a readable JPEG \\(Premature end of JPEG file\\)"},
        {writeBytes("header_only.jpg", headerOnly), "header_only\\.jpg is not a readable JPEG \\("},
        {writeBytes("garbage.jpg", garbage),
         "garbage\\.jpg is not a readable JPEG \\(Not a JPEG file: starts with 0x0b 0x30\\)"},
        {writeBytes("corrupt.jpg", corrupt), "corrupt\\.jpg is not a readable JPEG \\(Corrupt"},
        {writeBytes("no_end.jpg", noEnd), "no_end\\.jpg is not a readable JPEG \\(Premature end"},
        {writeBytes("undefined_table.jpg", undefinedTable),
         "undefined_table\\.jpg is not a readable JPEG \\(Huffman table 0x03 was not defined\\)"},
        {writeBytes("empty.jpg", {}), "empty\\.jpg is not a readable JPEG \\(Empty input file\\)"},
        {writePng("picture.png.jpg", 8, 8, std::vector<unsigned char>(256, 200)),
         "picture\\.png\\.jpg is not a readable JPEG \\(Not a JPEG file: starts with 0x89 0x50\\)"},
        {fixturePath(""), "/ is not a readable JPEG \\(Empty input file\\)"}, // a folder
        {writeJpeg("cmyk.jpg", 16, 16, 4, blockPicture(16, 16, 4, 9)),
         "cmyk\\.jpg is a CMYK JPEG; only colour and greyscale pictures can be used"},
        {writeJpeg("wide.jpg", 8200, 8, 3, std::vector<unsigned char>(8200 * 8 * 3, 90)),
         "wide\\.jpg is 8200x8 pixels; at most 8192 on a side can be used"},
        {writeJpeg("tall.jpg", 8, 8193, 1, std::vector<unsigned char>(8 * 8193, 90)),
         "tall\\.jpg is 8x8193 pixels; at most 8192 on a side can be used"},
        // Refused on the header alone: decoding it would ask for about 10 GB.
        {writeBytes("huge.jpg", withClaimedSize(good, 60000, 60000)),
         "huge\\.jpg is 60000x60000 pixels; at most 8192 on a side can be used"},
    };
    // stb_image words its reasons its own way: then only what comes before them is checked.
    for (const auto& c : cases) {
        // For stb_image the pattern is cut just after the opening bracket, so the file name and
        // the fixed words are still checked. The CMYK and size messages lack those words and stay
        // whole, so both decoders must give them in full.
        std::string message = c.message;
        const std::string decoderSays = "is not a readable JPEG \\(";
        if (!libjpeg() && message.find(decoderSays) != std::string::npos)
            message = message.substr(0, message.find(decoderSays) + decoderSays.size());
        EXPECT_EXIT(loadTexture(c.path), testing::ExitedWithCode(1),
                    endsCleanlyWith(message.c_str()))
            << c.path;
    }
}

TEST_P(BadJpegDeathTest, AlphaImageOfAnotherSizeIsRefused)
{
    // The heights agree and only the widths differ, so a check that compared height alone would
    // let this pair through.
    const std::string colour = writeJpeg("sized.jpg", 16, 16, 3, blockPicture(16, 16, 3, 10));
    const std::string alpha = writeJpeg("sized_alpha.jpg", 8, 16, 3, blockPicture(8, 16, 3, 11));
    // The colour image's folder depends on where fixtures are written, so the pattern allows any
    // path before its name.
    const char* message =
        "sized_alpha\\.jpg is 8x16 but its colour image .*/sized\\.jpg is 16x16; an alpha image "
        "must have the size of its colour image";
    EXPECT_EXIT(loadTexture(colour, alpha.c_str()), testing::ExitedWithCode(1),
                endsCleanlyWith(message));
    // The blur atlas has its own loading function, which must refuse the pair with the same
    // message. The colour image is 16x16, a valid atlas source, so its shape cannot be the reason.
    EXPECT_EXIT(loadBlurAtlas(colour, alpha.c_str()), testing::ExitedWithCode(1),
                endsCleanlyWith(message));
}

TEST_P(BadJpegDeathTest, ColourImageFailingAfterItsAlphaImageEndsTheRun)
{
    // The alpha image is decoded first and is still held when the colour image fails.
    const std::string alpha = writeJpeg("held_alpha.jpg", 8, 8, 3, blockPicture(8, 8, 3, 13));
    // The alpha image is a good file, so the message must name the colour image, which this test
    // never writes.
    EXPECT_EXIT(loadTexture(fixturePath("absent.jpg"), alpha.c_str()), testing::ExitedWithCode(1),
                endsCleanlyWith("absent\\.jpg not found"));
}

TEST_P(BadJpegDeathTest, BlurAtlasSourceMustBeSquareWithPowerOfTwoSides)
{
    // These are shapes that zintBlurAtlasSourceFits refuses; here the loader must act on that and
    // name the file and its size.
    const struct {
        int width, height;
        const char* message;
    } cases[] = {
        {300, 200, "atlas_300x200\\.jpg is 300x200; a blur atlas needs a square picture with "
                   "power-of-two sides"},
        {96, 96, "atlas_96x96\\.jpg is 96x96; a blur atlas needs a square picture"},
        {64, 32, "atlas_64x32\\.jpg is 64x32; a blur atlas needs a square picture"},
    };
    for (const auto& c : cases) {
        // The size is part of the file name because the expected messages contain both. Each file
        // is an ordinary colour JPEG, which leaves its shape as the only ground for refusal.
        const std::string path =
            writeJpeg("atlas_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg",
                      c.width, c.height, 3, blockPicture(c.width, c.height, 3, 12));
        EXPECT_EXIT(loadBlurAtlas(path), testing::ExitedWithCode(1), endsCleanlyWith(c.message));
    }
}
