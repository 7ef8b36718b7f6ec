// Bokeh blur, halving and blur atlas assembly, checked against the aperture written out
// independently here in double precision and summed pixel by pixel.
#include "texture/blur_atlas.h"
#include "texture/bokeh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// ---- the aperture and the blur, straight from their definitions --------------------------------

struct Aperture {
    int e, n;
    std::vector<double> weights; // n x n, row-major, summing to 1
};

static Aperture aperture(double b)
{
    Aperture a;
    a.e = (int)b;
    a.n = 2 * a.e + 4;
    const double angles[5] = {2.5, 3.76, 5.02, 6.28, 7.54};
    double sum = 0;
    for (int r = 0; r < a.n; r++)
        for (int c = 0; c < a.n; c++) {
            const double t = c - (a.e + 2) + 0.23, u = r - (a.e + 2) + 0.17;
            double d = -1e9;
            for (double angle : angles)
                d = std::max(d, std::sin(angle) * t + std::cos(angle) * u);
            const double inside = std::min(1.0, std::max(0.0, 2 * (b - 1.1 * d)));
            a.weights.push_back(inside * (b + 3 * 1.1 * d));
            sum += a.weights.back();
        }
    for (double& w : a.weights)
        w /= sum;
    return a;
}

static double linear(unsigned char byte, int channel)
{
    double v = byte / 255.0;
    if (channel == 3)
        return v;
    if (v > 0.85)
        v += 20 * (v - 0.85) * (v - 0.85);
    return v * v;
}

static int toByte(double v, int channel)
{
    if (channel < 3)
        v = v > 0 ? std::sqrt(v) : 0;
    return std::min(255, std::max(0, (int)(v * 255.9)));
}

// out(x, i) = sum over kernel rows k and columns j of K[k + e + 2][j] * in(x + e + 2 - j, i + k).
static std::vector<unsigned char> blurByDefinition(const std::vector<unsigned char>& src,
                                                   float radius, int width, int height)
{
    const Aperture a = aperture((float)width * radius);
    std::vector<unsigned char> out(src.size());
    for (int i = 0; i < height; i++)
        for (int x = 0; x < width; x++)
            for (int ch = 0; ch < 4; ch++) {
                double sum = 0;
                for (int k = -a.e - 2; k <= a.e + 1; k++)
                    for (int j = 0; j < a.n; j++) {
                        const int sx = x + a.e + 2 - j, sy = i + k;
                        if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                            sum += a.weights[(k + a.e + 2) * a.n + j] *
                                   linear(src[((size_t)sy * width + sx) * 4 + ch], ch);
                    }
                out[((size_t)i * width + x) * 4 + ch] = (unsigned char)toByte(sum, ch);
            }
    return out;
}

// Random bytes with plenty of whites and blacks, so the highlight boost and the edges show.
static std::vector<unsigned char> noisePicture(int width, int height, unsigned seed)
{
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    for (unsigned char& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) & 0xFF;
        p = r < 40 ? 255 : r < 60 ? 0 : (unsigned char)r;
    }
    return pixels;
}

// Compares all bytes: the double sums here may round the other way by one step.
static void expectCloseTo(const std::vector<unsigned char>& got,
                          const std::vector<unsigned char>& want)
{
    ASSERT_EQ(got.size(), want.size());
    size_t off = 0, offByMore = 0;
    for (size_t i = 0; i < got.size(); i++) {
        const int d = std::abs(got[i] - want[i]);
        off += d != 0;
        offByMore += d > 1;
    }
    EXPECT_EQ(offByMore, 0u);
    EXPECT_LE(off, got.size() / 100) << "bytes one step off";
}

// ---- bokeh blur ----------------------------------------------------------------------------------

TEST(BokehBlur, FollowsTheApertureSumEverywhere)
{
    const struct {
        int width, height;
        float radius;
    } cases[] = {
        {64, 64, 0.0867f}, // the widest atlas level
        {13, 7, 0.2f},     // widths that leave a remainder after the blocks of eight
        {30, 5, 0.3f},     // a kernel taller than the picture
        {9, 11, 0.05f},    // less than a pixel: the smallest kernel
        {3, 40, 1.5f},     // a kernel much wider than the picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
        const std::vector<unsigned char> src = noisePicture(c.width, c.height, c.width * 7 + 1);
        std::vector<unsigned char> out(src.size());
        zintBokehBlur(src.data(), out.data(), c.radius, c.width, c.height);
        expectCloseTo(out, blurByDefinition(src, c.radius, c.width, c.height));
    }
}

TEST(BokehBlur, NoRadiusLeavesDarkerPixelsAsTheyAre)
{
    // Nothing to spread over: each pixel keeps its own value (below the highlight boost, where
    // linear light and back is exact), never NaN bytes from an empty kernel.
    std::vector<unsigned char> src(6 * 4 * 4);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = (unsigned char)(i * 7 % 200);
    for (float radius : {0.0f, -0.5f, NAN}) {
        std::vector<unsigned char> out(src.size(), 1);
        zintBokehBlur(src.data(), out.data(), radius, 6, 4);
        EXPECT_EQ(out, src) << radius;
    }
}

TEST(BokehBlur, IntoATileLeavesTheRestOfTheImage)
{
    const std::vector<unsigned char> src = noisePicture(10, 6, 3);
    std::vector<unsigned char> alone(src.size());
    zintBokehBlur(src.data(), alone.data(), 0.2f, 10, 6);
    // A 16 x 8 image with the blur at column 4, row 1.
    std::vector<unsigned char> big(16 * 8 * 4, 77);
    zintBokehBlurInto(src.data(), big.data() + (16 + 4) * 4, 16 * 4, 0.2f, 10, 6);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            for (int ch = 0; ch < 4; ch++) {
                const bool inTile = x >= 4 && x < 14 && y >= 1 && y < 7;
                const int want = inTile ? alone[((y - 1) * 10 + x - 4) * 4 + ch] : 77;
                ASSERT_EQ(big[(y * 16 + x) * 4 + ch], want) << x << "," << y;
            }
}

// The value a lone pixel of the given byte spreads to at offset (dx, dy) from it: the aperture
// at row e + 2 - dy, column e + 2 + dx (upside down against the kernel, not left to right).
static int spread(const Aperture& a, int dx, int dy, unsigned char byte, int channel)
{
    const int r = a.e + 2 - dy, c = a.e + 2 + dx;
    if (r < 0 || r >= a.n || c < 0 || c >= a.n)
        return 0;
    return toByte(a.weights[r * a.n + c] * linear(byte, channel), channel);
}

// Checks the spread of a lone white pixel at (px, py) of a width-wide RGBA image with rows
// `stride` bytes apart; returns how many pixels it lit.
static int expectPentagon(const unsigned char* image, int stride, int width, int height, int px,
                          int py, const Aperture& a)
{
    int lit = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned char* p = image + (size_t)y * stride + x * 4;
            for (int ch = 0; ch < 4; ch++) {
                const int want = spread(a, x - px, y - py, 255, ch);
                EXPECT_NEAR(p[ch], want, 1) << "at " << x - px << "," << y - py << " ch " << ch;
            }
            lit += p[0] > 0;
        }
    return lit;
}

TEST(BokehBlur, LoneWhitePixelSpreadsIntoThePentagonBrighterAtItsRim)
{
    const int size = 64, px = 30, py = 33;
    const float radius = zintBlurAtlasRadius(9);
    std::vector<unsigned char> src(size * size * 4, 0);
    memset(&src[(py * size + px) * 4], 255, 4);
    std::vector<unsigned char> out(src.size());
    zintBokehBlur(src.data(), out.data(), radius, size, size);

    const Aperture a = aperture(size * radius);
    ASSERT_EQ(a.e, 5);
    const int lit = expectPentagon(out.data(), size * 4, size, size, px, py, a);
    // A disc of radius 5.5 pixels, give or take its soft rim.
    EXPECT_GT(lit, 60);
    EXPECT_LT(lit, 130);
    // Brighter at the rim than in the middle, along the row and the column through it.
    const unsigned char* centre = &out[(py * size + px) * 4];
    EXPECT_LT(centre[0], out[(py * size + px + 4) * 4]);
    EXPECT_LT(centre[0], out[(py * size + px - 4) * 4]);
    EXPECT_LT(centre[0], out[((py + 4) * size + px) * 4]);
    // Upside down against the kernel: the pentagon's flat side is at the top of the picture
    // and its apex, further from the pixel, at the bottom.
    int top = py, bottom = py;
    for (int y = 0; y < size; y++)
        if (out[(y * size + px) * 4] > 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(bottom - py, py - top);
}

// ---- halving -------------------------------------------------------------------------------------

TEST(HalveImage, AveragesTwoByTwoTruncatedInPlace)
{
    // 4 x 2 -> 2 x 1: each output channel from its own four bytes.
    std::vector<unsigned char> pixels = {
        // row 0: four pixels
        0, 10, 255, 1,   1, 10, 255, 2,   200, 0, 3, 255,  100, 0, 3, 255,
        // row 1
        2, 10, 255, 2,   3, 11, 255, 2,   50, 255, 3, 255,  51, 255, 4, 254,
    };
    zintHalveImage(pixels.data(), 2, 1);
    const unsigned char want[] = {
        1, 10, 255, 1,    // (0+1+2+3)/4 = 1.5, 41/4, 255, 7/4
        100, 127, 3, 254, // 401/4, 510/4, 13/4, 1019/4
    };
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(pixels[i], want[i]) << i;
}

TEST(HalveImage, RowsArePackedAtTheNewWidth)
{
    // 8 x 4 where every 2 x 2 block is one value: the halves must come out in order.
    const int w = 8, h = 4;
    std::vector<unsigned char> pixels(w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int ch = 0; ch < 4; ch++)
                pixels[(y * w + x) * 4 + ch] = (unsigned char)(((y / 2) * 4 + x / 2) * 10 + ch);
    zintHalveImage(pixels.data(), w / 2, h / 2);
    for (int i = 0; i < (w / 2) * (h / 2); i++)
        for (int ch = 0; ch < 4; ch++)
            EXPECT_EQ(pixels[i * 4 + ch], i * 10 + ch) << i;
}

// ---- atlas ---------------------------------------------------------------------------------------

TEST(BlurAtlas, TilesCoverTheAtlasInHalvesQuartersAndEighths)
{
    const float sides[blurAtlasLevels] = {0.5f, 0.5f, 0.5f, 0.25f, 0.25f,
                                          0.25f, 0.125f, 0.125f, 0.125f, 0.125f};
    int covered[8][8] = {};
    for (int level = 0; level < blurAtlasLevels; level++) {
        const float* t = zintBlurAtlasTiles[level];
        const float s0 = t[0], t0 = t[1], s1 = t[2], t1 = t[5];
        // Corners in the order (s0, t0), (s1, t0), (s1, t1), (s0, t1).
        EXPECT_EQ(t[3], t0);
        EXPECT_EQ(t[4], s1);
        EXPECT_EQ(t[6], s0);
        EXPECT_EQ(t[7], t1);
        EXPECT_EQ(s1 - s0, sides[level]) << level;
        EXPECT_EQ(t1 - t0, sides[level]) << level;
        for (int y = (int)(t0 * 8); y < (int)(t1 * 8); y++)
            for (int x = (int)(s0 * 8); x < (int)(s1 * 8); x++)
                covered[y][x]++;
    }
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(covered[y][x], 1) << x << "," << y;
}

TEST(BlurAtlas, RadiiInPixelsOfA256Picture)
{
    const struct {
        int level, width, pixels;
    } cases[] = {
        {1, 256, 1}, {2, 256, 3}, {3, 128, 2}, {4, 128, 3}, {5, 128, 5},
        {6, 64, 3},  {7, 64, 3},  {8, 64, 4},  {9, 64, 5},
    };
    EXPECT_EQ(zintBlurAtlasRadius(0), 0.0f);
    for (const auto& c : cases) {
        EXPECT_EQ((int)((float)c.width * zintBlurAtlasRadius(c.level)), c.pixels) << c.level;
        EXPECT_EQ(zintBokehKernelSide((float)c.width * zintBlurAtlasRadius(c.level)),
                  2 * c.pixels + 4);
    }
}

// Where each level's tile of a 512 x 512 atlas starts, and its side.
static const struct {
    int column, row, side;
} tiles512[blurAtlasLevels] = {
    {0, 0, 256},     {256, 0, 256},   {0, 256, 256},  {256, 256, 128}, {384, 256, 128},
    {256, 384, 128}, {384, 384, 64},  {448, 384, 64}, {384, 448, 64},  {448, 448, 64},
};

TEST(BlurAtlas, EachTileHoldsItsLevelAtItsSize)
{
    const int size = 256;
    std::vector<unsigned char> source = noisePicture(size, size, 99);
    std::vector<unsigned char> shrinking = source;
    std::vector<unsigned char> atlas(size * size * 16, 1);
    zintBlurAtlasPixels(source.data(), size, size, atlas.data());

    int side = size;
    for (int level = 0; level < blurAtlasLevels; level++) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        ASSERT_EQ(tiles512[level].side, side);
        std::vector<unsigned char> want(shrinking.begin(), shrinking.begin() + side * side * 4);
        if (level > 0)
            zintBokehBlur(shrinking.data(), want.data(), zintBlurAtlasRadius(level), side, side);
        int wrong = 0;
        for (int y = 0; y < side; y++)
            wrong += memcmp(&atlas[((size_t)(tiles512[level].row + y) * 512 +
                                    tiles512[level].column) * 4],
                            &want[(size_t)y * side * 4], (size_t)side * 4) != 0;
        EXPECT_EQ(wrong, 0) << "rows differ";
        if (level == 2 || level == 5) {
            side /= 2;
            zintHalveImage(shrinking.data(), side, side);
        }
    }
    // The source ends as its quarter-size copy.
    EXPECT_EQ(memcmp(source.data(), shrinking.data(), 64 * 64 * 4), 0);
}

TEST(BlurAtlas, WhitePixelAtLevelNineIsThePentagon)
{
    // A 4 x 4 white block halves twice into one white pixel at (10, 12) of the quarter size.
    const int size = 256;
    std::vector<unsigned char> source(size * size * 4, 0);
    for (int y = 48; y < 52; y++)
        memset(&source[(y * size + 40) * 4], 255, 16);
    std::vector<unsigned char> atlas(size * size * 16);
    zintBlurAtlasPixels(source.data(), size, size, atlas.data());
    const unsigned char* tile = &atlas[(448 * 512 + 448) * 4];
    const int lit = expectPentagon(tile, 512 * 4, 64, 64, 10, 12,
                                   aperture(64 * zintBlurAtlasRadius(9)));
    EXPECT_GT(lit, 60);
}

TEST(BlurAtlas, SmallestPicturesDoNotBreakIt)
{
    for (int size : {1, 2, 4}) {
        std::vector<unsigned char> source(size * size * 4, 200);
        std::vector<unsigned char> atlas(size * size * 16, 1);
        zintBlurAtlasPixels(source.data(), size, size, atlas.data());
        // The sharp tile is the picture.
        EXPECT_EQ(atlas[0], 200) << size;
    }
}
