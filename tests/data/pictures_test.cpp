// The pictures of data/ as the production will read them: every file the texture
// manifest names exists and decodes (through libjpeg, as the loader does) to three
// components with power-of-two sides; alpha images match their colour images and are
// grey; the blur-atlas faces are square; the word images have their fixed sizes.
// The list of names below is written out here on purpose, apart from the generator's
// own table, so that a generator that forgets or misspells a file fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The build directory macro must expand to a string literal, since it is joined to its neighbour
// at compile time. The trailing slash lets the tests append bare file names.
const std::string dataDir = GROBULANT_BUILD_DIR "/data/";
const std::string generator = GROBULANT_BUILD_DIR "/grobulant-data";

struct PictureCase {
    const char* colour;
    const char* alpha; // null when the manifest names no alpha image
};

// Every distinct file of the texture manifest, in its order.
const PictureCase manifest[] = {
    {"loaderscreen.jpg", nullptr}, {"cred_brask.jpg", nullptr}, {"cred_fomble.jpg", nullptr},
    {"cred_krovatni.jpg", nullptr}, {"cred_dweem.jpg", nullptr}, {"spiral.jpg", nullptr},
    {"face_c.jpg", "face_a.jpg"}, {"cface_c.jpg", "cface_a.jpg"}, {"palloteksture.jpg", nullptr},
    {"palloteksture2.jpg", nullptr}, {"palloteksture3.jpg", nullptr}, {"palloteksture4.jpg", nullptr},
    {"light.jpg", nullptr}, {"ttest1.jpg", nullptr}, {"ttest2.jpg", nullptr}, {"ttest3.jpg", nullptr},
    {"valotpallot3.jpg", nullptr}, {"vinot.jpg", nullptr}, {"cylmap3b.jpg", nullptr},
    {"cylmap3b2.jpg", nullptr}, {"cylmap3b3.jpg", nullptr}, {"hilite.jpg", nullptr},
    {"endscreen.jpg", nullptr}, {"alienc64.jpg", nullptr}, {"alienpc.jpg", nullptr},
    {"alienamiga.jpg", nullptr}, {"bg-gfx.jpg", nullptr}, {"l_001.jpg", "l_001a.jpg"},
    {"raveon64.jpg", nullptr}, {"bbex_c.jpg", "bbex_a.jpg"}, {"stars.jpg", nullptr},
    {"vinyl_c.jpg", "vinyl_a.jpg"}, {"a8zm.jpg", "a8zm_a.jpg"}, {"zm32.jpg", nullptr},
    {"mk64.jpg", nullptr}, {"pr64.jpg", nullptr}, {"ti64.jpg", nullptr}, {"fo64.jpg", nullptr},
    {"zm64.jpg", nullptr}, {"2005_64.jpg", nullptr}, {"br64.jpg", nullptr}, {"plur64.jpg", nullptr},
    {"spiral2b.jpg", nullptr},
    {"j_004.jpg", nullptr}, {"d_027.jpg", nullptr}, {"j_002.jpg", nullptr}, {"j_010.jpg", nullptr},
    {"j_014.jpg", nullptr}, {"j_011.jpg", nullptr}, {"j_022.jpg", nullptr}, {"j_007.jpg", nullptr},
    {"j_009.jpg", nullptr}, {"d_025.jpg", nullptr}, {"j_001.jpg", nullptr}, {"j_012.jpg", nullptr},
    {"j_013.jpg", nullptr}, {"j_008.jpg", nullptr}, {"j_031.jpg", nullptr}, {"j_016.jpg", nullptr},
    {"j_017.jpg", nullptr}, {"j_018.jpg", nullptr}, {"j_019.jpg", nullptr}, {"j_020.jpg", nullptr},
    {"j_021.jpg", nullptr}, {"j_006.jpg", nullptr}, {"j_023.jpg", nullptr}, {"d_022.jpg", nullptr},
    {"d_023.jpg", nullptr}, {"j_026.jpg", nullptr}, {"j_027.jpg", nullptr}, {"j_028.jpg", nullptr},
    {"j_029.jpg", nullptr}, {"j_030.jpg", nullptr}, {"j_015.jpg", nullptr}, {"j_032.jpg", nullptr},
    {"j_033.jpg", nullptr}, {"j_034.jpg", nullptr}, {"j_035.jpg", nullptr}, {"j_036.jpg", nullptr},
    {"d_001.jpg", nullptr}, {"d_005.jpg", nullptr}, {"d_006.jpg", nullptr}, {"d_007.jpg", nullptr},
    {"d_008.jpg", nullptr}, {"d_015.jpg", nullptr}, {"d_016.jpg", nullptr}, {"d_017.jpg", nullptr},
    {"d_018.jpg", nullptr}, {"d_019.jpg", nullptr}, {"l_015.jpg", nullptr},
    {"f_001.jpg", nullptr}, {"f_002.jpg", nullptr}, {"f_003.jpg", nullptr}, {"f_004.jpg", nullptr},
    {"f_005.jpg", nullptr}, {"f_006.jpg", nullptr},
    {"ff_001.jpg", nullptr}, {"ff_002.jpg", nullptr}, {"ff_003.jpg", nullptr}, {"ff_004.jpg", nullptr},
    {"ff_005.jpg", nullptr}, {"ff_006.jpg", nullptr}, {"ff_007.jpg", nullptr}, {"ff_008.jpg", nullptr},
    {"ani00_01.jpg", nullptr}, {"ani00_02.jpg", nullptr}, {"ani01_01.jpg", nullptr},
    {"ani01_02.jpg", nullptr}, {"ani01_03.jpg", nullptr}, {"ani01_04.jpg", nullptr},
    {"ani02_01.jpg", nullptr}, {"ani02_02.jpg", nullptr},
};

// A result starts as a failure: ok is set only on the last line of a complete decode, so callers
// assert ok before they index rgb. After success rgb holds width * height * 3 bytes, row after row
// with the first decoded scanline on top.
struct Decoded {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    // Kept apart from rgb, which has three bytes a pixel whatever the file stores; a greyscale
    // file would go unnoticed if the tests looked at the decoded pixels alone.
    int fileComponents = 0; // components stored in the file
    J_COLOR_SPACE fileSpace = JCS_UNKNOWN;
    std::vector<unsigned char> rgb; // decoded as the loader asks: RGB, 3 bytes a pixel
};

// mgr has to stay the first member: libjpeg keeps a pointer to it, and jumpBack casts that same
// pointer back to the whole struct to reach the jump buffer.
struct TestErrorManager {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

// Replaces libjpeg's default fatal handler, which ends the process and would take the whole test
// run with it. An error_exit handler must not return to libjpeg, so it jumps back to the setjmp in
// decodeJpeg, which then yields 1.
void jumpBack(j_common_ptr cinfo)
{
    longjmp(((TestErrorManager*)cinfo->err)->back, 1);
}

// Decodes in the order libjpeg demands: error manager, create, source, header, output settings,
// start, scanlines, finish, destroy. A missing file or a libjpeg error comes back as ok == false
// with the path in error, so a test can print the reason.
Decoded decodeJpeg(const std::string& path)
{
    Decoded out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = path + " not found";
        return out;
    }
    jpeg_decompress_struct cinfo;
    TestErrorManager err;
    // jpeg_std_error fills in the default handlers and returns the address of mgr. The override of
    // error_exit has to follow it, or the defaults would overwrite it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jumpBack;
    // The jump target is set before the first libjpeg call that can fail, because jumping through
    // an unset buffer is undefined. The first pass returns 0 and skips this block; an error in a
    // later call lands here, where the message is formatted before cinfo is destroyed.
    if (setjmp(err.back)) {
        char message[JMSG_LENGTH_MAX];
        err.mgr.format_message((j_common_ptr)&cinfo, message);
        out.error = path + ": " + message;
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        return out;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // The header describes the file as stored, before the conversion to RGB chosen below.
    out.fileComponents = cinfo.num_components;
    out.fileSpace = cinfo.jpeg_color_space;
    // jpeg_read_header sets a default output space and jpeg_start_decompress fixes it, so the
    // choice must be made between the two.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are settled by jpeg_start_decompress, so they are read after it and
    // before the buffer is sized.
    out.width = (int)cinfo.output_width;
    out.height = (int)cinfo.output_height;
    out.rgb.resize((size_t)out.width * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline by the rows it delivers, which both picks the next
        // row's place in rgb and ends the loop. With a width of 64, row 2 starts at byte 2 * 64 *
        // 3 = 384.
        JSAMPROW row = &out.rgb[(size_t)cinfo.output_scanline * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Finishing before the last scanline has been read is an error in libjpeg, so this stays after
    // the loop.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    out.ok = true;
    return out;
}

// A power of two has one bit set, and subtracting 1 clears it: 64 & 63 is 0, while 96 & 95 is 64.
// The test for v > 0 is needed because 0 would pass the bit test.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The weights add up to 1, so the result stays in 0..255 like the samples; pure green gives 0.59 *
// 255, about 150. The caller must keep x and y inside the picture, as no bounds are checked.
double luminance(const Decoded& d, int x, int y)
{
    const unsigned char* p = &d.rgb[((size_t)y * d.width + x) * 3];
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers have
// to check for emptiness before they trust a comparison.
std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Pictures, EveryManifestFileIsAThreeComponentJpegWithPowerOfTwoSides)
{
    for (const PictureCase& c : manifest)
        for (const char* name : {c.colour, c.alpha}) {
            if (!name)
                continue;
            // Adds the file name to failures reported in this scope, which would otherwise show
            // just the line in the loop.
            SCOPED_TRACE(name);
            Decoded d = decodeJpeg(dataDir + name);
            // An undecodable file ends the test here, since the checks below would judge default
            // values; the EXPECT lines let the loop go on and report further files.
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.fileComponents, 3);
            EXPECT_EQ(d.fileSpace, JCS_YCbCr);
            EXPECT_TRUE(isPowerOfTwo(d.width)) << d.width;
            EXPECT_TRUE(isPowerOfTwo(d.height)) << d.height;
            EXPECT_LE(d.width, 512);
            EXPECT_LE(d.height, 512);
        }
}

TEST(Pictures, DataHoldsExactlyTheManifestsPictures)
{
    // Comparing sets makes a missing picture and a stray one both fail, whatever order the
    // directory is listed in.
    std::set<std::string> expected, found;
    for (const PictureCase& c : manifest) {
        expected.insert(c.colour);
        if (c.alpha)
            expected.insert(c.alpha);
    }
    // 112 colour images and 6 alpha images. Because a set swallows repeats, a duplicated or
    // dropped row in the table above shows up as a wrong count. Adding a picture means raising
    // this number.
    EXPECT_EQ(expected.size(), 118u);
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        if (entry.path().extension() == ".jpg")
            found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

TEST(Pictures, AlphaImagesHaveTheirColourImagesSizeAndEqualChannels)
{
    for (const PictureCase& c : manifest) {
        if (!c.alpha)
            continue;
        SCOPED_TRACE(c.alpha);
        Decoded colour = decodeJpeg(dataDir + c.colour), alpha = decodeJpeg(dataDir + c.alpha);
        // Both error strings are printed; the one for the picture that did decode is empty.
        ASSERT_TRUE(colour.ok && alpha.ok) << colour.error << alpha.error;
        EXPECT_EQ(alpha.width, colour.width);
        EXPECT_EQ(alpha.height, colour.height);
        // Largest distance of green or blue from red over the whole picture. A few levels are
        // allowed because lossy compression and the colour conversion can part the channels
        // slightly.
        int worst = 0;
        for (size_t i = 0; i < alpha.rgb.size(); i += 3)
            worst = std::max({worst, std::abs(alpha.rgb[i] - alpha.rgb[i + 1]), std::abs(alpha.rgb[i] - alpha.rgb[i + 2])});
        EXPECT_LE(worst, 4) << "the red channel is read as alpha; the others must agree with it";
    }
}

TEST(Pictures, FixedSizesOfAtlasesAndWordImages)
{
    struct SizeCase {
        const char* name;
        int width, height;
    };
    const SizeCase cases[] = {
        {"face_c.jpg", 256, 256}, {"cface_c.jpg", 128, 128}, {"zm32.jpg", 32, 32},   {"raveon64.jpg", 64, 64},
        {"mk64.jpg", 64, 64},     {"pr64.jpg", 64, 64},      {"ti64.jpg", 64, 64},   {"fo64.jpg", 64, 64},
        {"zm64.jpg", 64, 64},     {"2005_64.jpg", 64, 64},   {"br64.jpg", 64, 64},   {"plur64.jpg", 64, 64},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decodeJpeg(dataDir + c.name);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    }
}

// Measures the spread of luminance as its standard deviation, from the running sums of l and l *
// l. A flat picture gives about 0, one that is half black and half white gives 127.5. Should
// rounding push the variance of a flat picture just below zero, the root is NaN, and the
// comparison fails as it should.
TEST(Pictures, EveryPictureHasContent)
{
    // A painter that draws nothing leaves a flat picture.
    for (const PictureCase& c : manifest) {
        SCOPED_TRACE(c.colour);
        Decoded d = decodeJpeg(dataDir + c.colour);
        ASSERT_TRUE(d.ok) << d.error;
        double sum = 0, sum2 = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                double l = luminance(d, x, y);
                sum += l;
                sum2 += l * l;
            }
        double n = (double)d.width * d.height, mean = sum / n;
        EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 8.0);
    }
}

// Compares each pair once, b starting after a: 47 photographs make 47 * 46 / 2 = 1081 pairs. The
// pictures are decoded beforehand and kept in memory, so each file is read once and not again for
// each pair.
TEST(Pictures, PhotographsAreAllDifferent)
{
    std::vector<std::string> photos;
    for (const PictureCase& c : manifest) {
        std::string name = c.colour;
        if (name.rfind("j_", 0) == 0 || name.rfind("d_", 0) == 0 || name == "l_015.jpg")
            photos.push_back(name);
    }
    // 32 names start with j_, 14 with d_, and l_015.jpg makes 47. The rfind call with position 0
    // is a starts-with test.
    ASSERT_EQ(photos.size(), 47u); // the 48th photograph is l_001, the light pulse
    std::vector<Decoded> decoded;
    for (const std::string& name : photos)
        decoded.push_back(decodeJpeg(dataDir + name));
    for (size_t a = 0; a < decoded.size(); ++a)
        for (size_t b = a + 1; b < decoded.size(); ++b) {
            ASSERT_TRUE(decoded[a].ok && decoded[b].ok);
            // The inner loop indexes both buffers with one counter, so unequal sizes have to stop
            // the test before it. This also requires the photographs to have the same number of
            // pixels.
            ASSERT_EQ(decoded[a].rgb.size(), decoded[b].rgb.size());
            double diff = 0;
            for (size_t i = 0; i < decoded[a].rgb.size(); ++i)
                diff += std::abs(decoded[a].rgb[i] - decoded[b].rgb[i]);
            // The mean difference per channel value, on the 0..255 scale, so the threshold does
            // not depend on the picture's size.
            EXPECT_GT(diff / decoded[a].rgb.size(), 10.0) << photos[a] << " looks like " << photos[b];
        }
}

TEST(Pictures, ClampedAdditiveLayersHaveBlackRims)
{
    // These are added with a clamped texture: whatever colour their outermost texels have
    // is stretched across the rest of the screen.
    const char* names[] = {"cred_brask.jpg", "cred_dweem.jpg", "endscreen.jpg", "mk64.jpg", "2005_64.jpg", "f_003.jpg",
                           "ff_005.jpg", "ani00_01.jpg", "ani01_02.jpg", "ani02_01.jpg", "j_036.jpg",
                           "d_016.jpg", "l_001a.jpg", "ttest2.jpg", "bg-gfx.jpg"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Decoded d = decodeJpeg(dataDir + name);
        ASSERT_TRUE(d.ok) << d.error;
        // The maximum runs over the outermost row or column on all four sides; a mean would let a
        // single bright texel slip through. Corners are visited twice, which does not change a
        // maximum.
        double brightest = 0;
        for (int i = 0; i < d.width; ++i)
            brightest = std::max({brightest, luminance(d, i, 0), luminance(d, i, d.height - 1)});
        for (int i = 0; i < d.height; ++i)
            brightest = std::max({brightest, luminance(d, 0, i), luminance(d, d.width - 1, i)});
        EXPECT_LT(brightest, 24.0);
    }
}

// Mean over a rectangle given in fractions of the picture, so the same case works at whatever size
// the generator chooses. Edges are truncated to pixels and the far edge is excluded: at width 256,
// 0.35 to 0.65 covers columns 89 to 165. Fractions must lie within 0..1, as luminance does not
// check bounds. A rectangle too thin to hold a pixel gives 0, which fails a minimum instead of
// dividing by zero.
double meanLuminance(const Decoded& d, double x0, double y0, double x1, double y1)
{
    double sum = 0;
    int n = 0;
    for (int y = (int)(y0 * d.height); y < (int)(y1 * d.height); ++y)
        for (int x = (int)(x0 * d.width); x < (int)(x1 * d.width); ++x, ++n)
            sum += luminance(d, x, y);
    return n ? sum / n : 0;
}

TEST(Pictures, MultipliedPicturesStayLightWhereTheyAreSeen)
{
    // Multiplied over the frame: a dark picture would black the frame out. Each case is the
    // part of the picture its layer shows (the spinning patterns show their middle only).
    struct LightCase {
        const char* name;
        // Left, top, right and bottom as fractions of the picture; 0, 0, 1, 0.03 is a strip along
        // the top edge, 7 rows deep at a height of 256.
        double x0, y0, x1, y1;
        double least; // mean luminance, 0..255
    };
    const LightCase cases[] = {
        {"palloteksture.jpg", 0, 0, 1, 1, 100},
        {"palloteksture2.jpg", 0.35, 0.35, 0.65, 0.65, 100},
        {"palloteksture3.jpg", 0.3, 0.3, 0.7, 0.7, 100},
        {"ttest3.jpg", 0, 0, 1, 1, 100},
        {"j_035.jpg", 0.1, 0.1, 0.9, 0.9, 100},
        // the aliens, also added: their surround, which the clamped layer stretches over
        // the frame, is a middle tone
        {"alienc64.jpg", 0, 0, 1, 0.03, 60},
        {"alienpc.jpg", 0, 0, 1, 0.03, 60},
        {"alienamiga.jpg", 0, 0, 1, 0.03, 60},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decodeJpeg(dataDir + c.name);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GT(meanLuminance(d, c.x0, c.y0, c.x1, c.y1), c.least);
    }
}

// Samples a few points instead of fitting a circle, with offsets scaled to the side s. At s = 256
// the centre c is 128, and the rim checks read row 16 and column 16, each 112 pixels from the
// centre.
TEST(Pictures, RecordAlphaIsARoundDisc)
{
    Decoded a = decodeJpeg(dataDir + "vinyl_a.jpg");
    ASSERT_TRUE(a.ok) << a.error;
    // Reads the red channel, which stands for alpha here; the sampled positions assume a square
    // picture, since s is taken from the width alone.
    auto red = [&](int x, int y) { return (int)a.rgb[((size_t)y * a.width + x) * 3]; };
    int s = a.width, c = s / 2;
    EXPECT_LT(red(2, 2), 16);                 // corners transparent
    EXPECT_LT(red(s - 3, s - 3), 16);
    EXPECT_GT(red(c + s / 8, c), 240);        // the disc opaque
    EXPECT_GT(red(c, s / 20 + 4), 240);       // up to near its rim, the same in every direction
    EXPECT_GT(red(s / 20 + 4, c), 240);
    // A square would pass the checks along the axes, so this one tells a disc from it. The point
    // is 0.4 * s away on both axes, about 0.57 * s from the centre, outside the largest circle
    // that fits the picture.
    EXPECT_LT(red(c + s * 2 / 5, c + s * 2 / 5), 16); // beyond the rim along the diagonal
}

TEST(Pictures, GeneratorWritesTheSameBytesEveryRun)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "grobulant-pictures-test";
    // Leftovers of an earlier run are cleared first, so that old files cannot stand in for ones
    // the generator failed to write.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string command = generator + " pictures " + dir.string();
    // A failed run stops here and leaves the folder behind; the next run clears it.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const PictureCase& c : manifest)
        for (const char* name : {c.colour, c.alpha}) {
            if (!name)
                continue;
            SCOPED_TRACE(name);
            std::vector<char> again = readBytes((dir / name).string());
            // A missing file reads as empty, and two missing files would compare equal, so
            // emptiness is checked separately.
            EXPECT_FALSE(again.empty());
            // Compared inside EXPECT_TRUE, so a mismatch does not print both files byte by byte.
            EXPECT_TRUE(again == readBytes(dataDir + name));
        }
    std::filesystem::remove_all(dir);
}

// Checks both the exit status and the message. The shell sends the generator's error output to a
// log file, which must name the full path of loaderscreen.jpg, the first picture of the manifest,
// so that a user can see which file could not be written.
TEST(Pictures, GeneratorReportsAFolderItCannotWrite)
{
    std::string log = (std::filesystem::temp_directory_path() / "grobulant-pictures-error.txt").string();
    std::string command = generator + " pictures /nonexistent-grobulant-dir 2>" + log;
    int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    std::vector<char> bytes = readBytes(log);
    std::string message(bytes.begin(), bytes.end());
    EXPECT_NE(message.find("/nonexistent-grobulant-dir/loaderscreen.jpg"), std::string::npos) << message;
    std::filesystem::remove(log);
}

} // namespace
