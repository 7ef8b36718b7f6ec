// The mip chain straight from the bytes: the filter taps, the borders (texels outside count
// as 0), squared-light colour against linear alpha, one-dimensional textures, the clamp of
// negative lobes, and the levels GL receives.
#include "app/arena.h"
#include "tests/support/gl_fixture.h"
#include "texture/mipmap.h"
#include "texture/texture.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

// An RGBA image with a pixel accessor, rows bottom-up as GL stores them.
struct Image {
    int width, height;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int x, int y) const { return &bytes[((size_t)y * width + x) * 4]; }
};

static Image makeImage(int width, int height, uint8_t (*value)(int x, int y))
{
    Image image = {width, height, std::vector<uint8_t>((size_t)width * height * 4)};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 4; c++)
                image.bytes[((size_t)y * width + x) * 4 + c] = value(x, y);
    return image;
}

// One level down on the CPU.
static Image nextLevel(Image image)
{
    float weights[16];
    zintMipWeights(weights);
    std::vector<float> plane((size_t)image.width * image.height);
    std::vector<float> padded((size_t)(image.width + 16) * (image.height + 16));
    zintMipDownsample(&image.width, &image.height, image.bytes.data(), weights, plane.data(),
                      padded.data());
    image.bytes.resize((size_t)image.width * image.height * 4);
    return image;
}

static uint8_t white(int, int)
{
    return 255;
}

TEST(MipFilter, TapsAreTheNormalisedWindowedSinc)
{
    float w[16];
    zintMipWeights(w);
    const float expected[8] = {0.4127f, 0.1634f, -0.0411f, -0.0521f,
                               0.0040f, 0.0129f, 0.0006f, -0.0004f};
    float sum = 0.0f;
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(w[7 - i], expected[i], 0.00005f) << i;
        EXPECT_EQ(w[7 - i], w[8 + i]) << i;
        sum += w[7 - i] + w[8 + i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST(MipFilter, WhiteStaysWhiteInsideAndDarkensAtTheBorders)
{
    const Image level = nextLevel(makeImage(64, 64, white));
    ASSERT_EQ(level.width, 32);
    ASSERT_EQ(level.height, 32);
    // Texel, colour, alpha: the taps beyond the border (8.7 % of the weight) count as 0,
    // and the next texels ring.
    const struct {
        int x, y, colour, alpha;
    } cases[] = {
        {0, 0, 233, 213}, {31, 0, 233, 213}, {0, 31, 233, 213}, {31, 31, 233, 213},
        {16, 0, 244, 233}, {0, 16, 244, 233}, {31, 16, 244, 233}, {16, 31, 244, 233},
        {1, 0, 248, 241}, {2, 0, 242, 230}, {16, 2, 254, 252}, {2, 2, 252, 249},
        {16, 1, 255, 255}, // above 1 before the clamp
    };
    for (const auto& c : cases) {
        const uint8_t* p = level.at(c.x, c.y);
        for (int channel = 0; channel < 3; channel++)
            EXPECT_NEAR(p[channel], c.colour, 1) << c.x << "," << c.y;
        EXPECT_NEAR(p[3], c.alpha, 1) << c.x << "," << c.y;
    }
    for (int y = 3; y < 29; y++)
        for (int x = 3; x < 29; x++)
            for (int channel = 0; channel < 4; channel++)
                ASSERT_EQ(level.at(x, y)[channel], 255) << x << "," << y;
}

TEST(MipFilter, ColourIsFilteredInSquaredLightAlphaAsStored)
{
    const Image level = nextLevel(makeImage(64, 64, [](int x, int y) -> uint8_t {
        return (x + y) % 2 ? 255 : 0;
    }));
    for (int y = 4; y < 28; y++) {
        for (int x = 4; x < 28; x++) {
            const uint8_t* p = level.at(x, y);
            ASSERT_EQ(p[0], 180) << x << "," << y;
            ASSERT_EQ(p[1], 180) << x << "," << y;
            ASSERT_EQ(p[2], 180) << x << "," << y;
            ASSERT_EQ(p[3], 127) << x << "," << y;
        }
    }
}

TEST(MipFilter, OneTexelHighOrWideIsFilteredAlongItsLengthOnly)
{
    // A filter across the single row would keep less than half the brightness.
    const struct {
        int width, height;
    } shapes[] = {{256, 1}, {1, 256}};
    for (const auto& shape : shapes) {
        const Image level = nextLevel(makeImage(shape.width, shape.height, white));
        const int length = shape.width > 1 ? shape.width / 2 : shape.height / 2;
        EXPECT_EQ(level.width * level.height, length);
        EXPECT_EQ(level.width + level.height, length + 1);
        for (int i = 0; i < length; i++) {
            const uint8_t* p = shape.width > 1 ? level.at(i, 0) : level.at(0, i);
            const bool end = i == 0 || i == length - 1;
            if (i >= 3 && i < length - 3) {
                ASSERT_EQ(p[0], 255) << i;
                ASSERT_EQ(p[3], 255) << i;
            }
            if (end) {
                EXPECT_NEAR(p[0], 244, 1) << i;
                EXPECT_NEAR(p[3], 233, 1) << i;
            }
        }
    }
}

TEST(MipFilter, NegativeLobesClampToZeroNotWrap)
{
    // Black left half, white right half: two texels before the edge the filter goes
    // negative (about -0.035), one texel after it overshoots (about 1.035).
    const Image level = nextLevel(makeImage(64, 64, [](int x, int) -> uint8_t {
        return x < 32 ? 0 : 255;
    }));
    const struct {
        int x, colour, alpha;
    } cases[] = {
        {11, 0, 0}, {13, 29, 3}, {14, 0, 0}, {15, 75, 22}, {16, 244, 233}, {17, 255, 255},
    };
    for (const auto& c : cases) {
        const uint8_t* p = level.at(c.x, 16);
        EXPECT_NEAR(p[0], c.colour, 1) << c.x;
        EXPECT_NEAR(p[3], c.alpha, 1) << c.x;
    }
}

TEST(MipFilter, EachChannelIsFilteredOnItsOwn)
{
    // Different content per channel: each must come out as if it were alone.
    Image image = makeImage(32, 16, [](int, int) -> uint8_t { return 0; });
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            uint8_t* p = &image.bytes[((size_t)y * 32 + x) * 4];
            p[0] = (uint8_t)(x * 8);
            p[1] = (uint8_t)(y * 16);
            p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = (uint8_t)(x * y);
        }
    }
    const Image level = nextLevel(image);
    for (int channel = 0; channel < 4; channel++) {
        Image alone = image;
        for (size_t i = 0; i < alone.bytes.size(); i++)
            alone.bytes[i] = image.bytes[i - i % 4 + channel];
        // The channel copied into all four: its colour result is red's, its alpha result
        // alpha's.
        const Image filtered = nextLevel(alone);
        for (int y = 0; y < level.height; y++)
            for (int x = 0; x < level.width; x++)
                ASSERT_EQ(level.at(x, y)[channel], filtered.at(x, y)[channel == 3 ? 3 : 0])
                    << channel << " at " << x << "," << y;
    }
}

class MipUpload : public GLTest {};

TEST_F(MipUpload, EveryLevelDownToOneByOneReachesGL)
{
    Image image = makeImage(256, 64, [](int x, int y) -> uint8_t { return (x * 7 + y * 3) % 256; });
    std::vector<Image> expected = {image};
    while (expected.back().width > 1 || expected.back().height > 1)
        expected.push_back(nextLevel(expected.back()));
    ASSERT_EQ(expected.size(), 9u);

    const size_t arenaBefore = tempmallocAvailable();
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    zintTextureUploadMipmaps(image.width, image.height, image.bytes.data());
    EXPECT_EQ(tempmallocAvailable(), arenaBefore);
    // The buffer ends as the 1 x 1 level.
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(image.bytes[c], expected.back().bytes[c]);

    const int sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4},
                             {8, 2},    {4, 1},    {2, 1},   {1, 1}};
    for (int level = 0; level < 9; level++) {
        int width = 0;
        int height = 0;
        const std::vector<Pixel> texels = readTextureLevel(level, &width, &height);
        EXPECT_EQ(width, sizes[level][0]) << level;
        EXPECT_EQ(height, sizes[level][1]) << level;
        ASSERT_EQ(texels.size() * 4, expected[level].bytes.size()) << level;
        EXPECT_EQ(memcmp(texels.data(), expected[level].bytes.data(), texels.size() * 4), 0)
            << level;
    }
    GLint past = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &past);
    EXPECT_EQ(past, 0);
    glDeleteTextures(1, &id);
}
