// The texture builders on a real context: what reaches GL from a picture file, a blur atlas
// and the grain, which creation flags are kept, the mip chain or level 0 only, and the one
// loading step each builder ends with.
#include "direction/loading.h"
#include "render/numeric.h"
#include "render/state.h"
#include "tests/quiet_boxes.h"
#include "tests/support/clean_end.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/picture_files.h"
#include "texture/blur_atlas.h"
#include "texture/builders.h"
#include "texture/grain.h"
#include "texture/jpeg.h"
#include "texture/mipmap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every build also draws a loading-screen frame (a bare bar: no picture is set here).
class Builders : public GLTest {};

// The levels of tex, from level 0 down to the last one GL holds.
static std::vector<std::vector<Pixel>> levelsOf(const Texture* tex)
{
    glBindTexture(GL_TEXTURE_2D, tex->id);
    std::vector<std::vector<Pixel>> levels;
    // 15 levels cover the largest texture a driver may offer (16384).
    for (int level = 0; level < 15; level++) {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        if (width == 0)
            break;
        int w, h;
        levels.push_back(readTextureLevel(level, &w, &h));
    }
    return levels;
}

// Level 1 of a width x height level 0, filtered on the CPU as the upload filters it.
static std::vector<Pixel> nextLevel(std::vector<Pixel> level, int width, int height)
{
    float weights[16];
    zintMipWeights(weights);
    std::vector<float> plane((size_t)width * height), padded((size_t)(width + 16) * (height + 16));
    zintMipDownsample(&width, &height, (uint8_t*)level.data(), weights, plane.data(),
                      padded.data());
    level.resize((size_t)width * height);
    return level;
}

// Every level down to 1 x 1 with a filtered level 1, or level 0 alone.
static void expectChain(const std::vector<std::vector<Pixel>>& levels, int width, int height,
                        bool mipmapped)
{
    int count = 1;
    for (int side = width > height ? width : height; side > 1; side /= 2)
        count++;
    ASSERT_EQ((int)levels.size(), mipmapped ? count : 1);
    if (mipmapped) {
        EXPECT_EQ(levels[1], nextLevel(levels[0], width, height));
    }
}

// Builders hand out records that live for the whole run; a test gives its own back.
static void release(const Texture* tex)
{
    glDeleteTextures(1, &tex->id);
    delete tex;
}

static std::vector<Pixel> asPixels(const unsigned char* rgba, size_t count)
{
    std::vector<Pixel> pixels(count);
    memcpy(pixels.data(), rgba, count * 4);
    return pixels;
}

TEST_F(Builders, JpegTexturePutsThePictureInTheCornerOpaqueWhiteElsewhere)
{
    const struct {
        int width, height;
        bool alphaImage;
        uint32_t flags, kept;
        Vec3 scale;
        int storedWidth, storedHeight;
        float scaleU, scaleV;
    } cases[] = {
        {300, 200, false, TEX_NOMIPMAP | TEX_NEAREST | TEX_CLAMP | TEX_REFLECT | RENDER_ADD,
         TEX_NOMIPMAP | TEX_REFLECT, {1, 1, 1}, 512, 256, 0.5859375f, 0.78125f},
        {300, 200, false, TEX_NOMIPMAP, TEX_NOMIPMAP, {2, 3, 4}, 512, 256, 1.171875f, 2.34375f},
        {20, 12, true, TEX_SPHEREMAP | TEX_TRILINEAR | TEX_PLANAR_XY, 0, {1, 1, 1}, 32, 16,
         0.625f, 0.75f},
        {20, 12, false, TEX_INVERT | TEX_NOMIPMAP, TEX_INVERT | TEX_NOMIPMAP, {1, 1, 1}, 32, 16,
         0.625f, 0.75f},
        {20, 12, true, TEX_INVERT | TEX_CLAMP, TEX_INVERT, {1, 1, 1}, 32, 16, 0.625f, 0.75f},
        {64, 64, false, 0, 0, {1, 0.5f, 1}, 64, 64, 1.0f, 0.5f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags 0x" << std::hex
                                        << c.flags);
        const std::string name = "tex" + std::to_string(n++);
        const std::string path = writeJpeg(name + ".jpg", c.width, c.height, 3,
                                           blockPicture(c.width, c.height, 3, n));
        const std::string alphaPath =
            c.alphaImage ? writeJpeg(name + "_alpha.jpg", c.width, c.height, 1,
                                     blockPicture(c.width, c.height, 1, 50 + n))
                         : "";
        const float before = loadProgress;
        const Texture* tex = zintTextureFromJpeg(
            path.c_str(), c.alphaImage ? alphaPath.c_str() : nullptr, c.scale, c.flags);
        EXPECT_FLOAT_EQ(loadProgress - before, 0.1f) << "one loading step";
        ASSERT_NE(tex->id, 0u);
        EXPECT_EQ(tex->width, c.storedWidth);
        EXPECT_EQ(tex->height, c.storedHeight);
        EXPECT_EQ(tex->scaleU, c.scaleU);
        EXPECT_EQ(tex->scaleV, c.scaleV);
        EXPECT_EQ(tex->scaleW, c.scale.z);
        EXPECT_EQ(tex->flags, c.kept);

        // What the texels should be, from the decoded files.
        int w, h;
        unsigned char* rgb = zintLoadJpeg(path.c_str(), &w, &h);
        unsigned char* alpha = c.alphaImage ? zintLoadJpeg(alphaPath.c_str(), &w, &h) : nullptr;
        const unsigned char flip = (c.flags & TEX_INVERT) ? 255 : 0;
        std::vector<Pixel> expected((size_t)c.storedWidth * c.storedHeight, {255, 255, 255, 255});
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const unsigned char* p = rgb + ((size_t)y * c.width + x) * 3;
                const unsigned char a = alpha ? alpha[((size_t)y * c.width + x) * 3] : 0;
                expected[(size_t)y * c.storedWidth + x] = {(uint8_t)(p[0] ^ flip),
                                                           (uint8_t)(p[1] ^ flip),
                                                           (uint8_t)(p[2] ^ flip),
                                                           (uint8_t)(a ^ flip)};
            }
        free(rgb);
        free(alpha);

        const std::vector<std::vector<Pixel>> levels = levelsOf(tex);
        release(tex);
        ASSERT_FALSE(levels.empty());
        // Texture row 0 is the picture's top row.
        EXPECT_EQ(levels[0], expected);
        expectChain(levels, c.storedWidth, c.storedHeight, !(c.flags & TEX_NOMIPMAP));
    }
}

TEST_F(Builders, BlurAtlasUploadsTheAtlasAtTwiceThePictureSize)
{
    const struct {
        int side;
        bool alphaImage;
        uint32_t flags, kept;
    } cases[] = {
        {256, false, TEX_CLAMP | TEX_REFLECT | RENDER_ALPHA, TEX_REFLECT},
        // TEX_INVERT is kept in the record but inverts nothing in an atlas.
        {32, true, TEX_NOMIPMAP | TEX_INVERT | TEX_NEAREST, TEX_NOMIPMAP | TEX_INVERT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " flags 0x" << std::hex << c.flags);
        const std::string name = "atlas" + std::to_string(c.side);
        const std::string path =
            writeJpeg(name + ".jpg", c.side, c.side, 3, blockPicture(c.side, c.side, 3, c.side));
        const std::string alphaPath =
            c.alphaImage
                ? writeJpeg(name + "_alpha.jpg", c.side, c.side, 3,
                            blockPicture(c.side, c.side, 3, c.side + 1))
                : "";
        const char* alpha = c.alphaImage ? alphaPath.c_str() : nullptr;
        const float before = loadProgress;
        const Texture* tex = zintBlurAtlasFromJpeg(path.c_str(), alpha, c.flags);
        EXPECT_FLOAT_EQ(loadProgress - before, 0.1f) << "one loading step";
        ASSERT_NE(tex->id, 0u);
        EXPECT_EQ(tex->width, 2 * c.side);
        EXPECT_EQ(tex->height, 2 * c.side);
        EXPECT_EQ(tex->scaleU, 0.5f);
        EXPECT_EQ(tex->scaleV, 0.5f);
        EXPECT_EQ(tex->scaleW, 0.5f);
        EXPECT_EQ(tex->flags, c.kept);

        int aw, ah;
        unsigned char* atlas = zintLoadBlurAtlasPixels(path.c_str(), alpha, &aw, &ah);
        const std::vector<Pixel> expected = asPixels(atlas, (size_t)aw * ah);
        free(atlas);
        const std::vector<std::vector<Pixel>> levels = levelsOf(tex);
        release(tex);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels[0], expected);
        expectChain(levels, aw, ah, !(c.flags & TEX_NOMIPMAP));
    }
}

TEST_F(Builders, GrainTextureIsTheGeneratorsGreysAtAlphaTwelve)
{
    const struct {
        int width, height;
        uint32_t flags, kept;
    } cases[] = {
        {64, 32, TEX_NOMIPMAP | TEX_NEAREST | RENDER_ADD, TEX_NOMIPMAP},
        {16, 16, TEX_CLAMP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const size_t count = (size_t)c.width * c.height;
        std::vector<Pixel> expected(count);
        randomState = 4242;
        zintGrainPixels((unsigned char*)expected.data(), c.width, c.height);
        const uint32_t stateAfter = randomState;

        std::vector<std::vector<Pixel>> builds;
        for (int run = 0; run < 2; run++) {
            randomState = 4242;
            const float before = loadProgress;
            const Texture* tex = zintGrainTexture(c.width, c.height, c.flags);
            EXPECT_FLOAT_EQ(loadProgress - before, 0.1f) << "one loading step";
            EXPECT_EQ(randomState, stateAfter) << "one draw per texel";
            EXPECT_EQ(tex->width, c.width);
            EXPECT_EQ(tex->height, c.height);
            EXPECT_EQ(tex->scaleU, 1.0f);
            EXPECT_EQ(tex->scaleV, 1.0f);
            EXPECT_EQ(tex->scaleW, 1.0f);
            EXPECT_EQ(tex->flags, c.kept);
            const std::vector<std::vector<Pixel>> levels = levelsOf(tex);
            release(tex);
            ASSERT_FALSE(levels.empty());
            expectChain(levels, c.width, c.height, !(c.flags & TEX_NOMIPMAP));
            builds.push_back(levels[0]);
        }
        // The same generator state gives the same texture.
        EXPECT_EQ(builds[0], builds[1]);
        EXPECT_EQ(builds[0], expected);
        for (const Pixel& p : builds[0]) {
            ASSERT_EQ(p.a, 12);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << p;
        }
    }
}

TEST_F(Builders, APictureTooLargeForAMipChainIsTakenAtLevelZeroOnly)
{
    const std::string path =
        writeJpeg("large.jpg", 1100, 1030, 1, std::vector<unsigned char>(1100 * 1030, 77));
    const Texture* tex = zintTextureFromJpeg(path.c_str(), nullptr, {1, 1, 1}, TEX_NOMIPMAP);
    EXPECT_EQ(tex->width, 2048);
    EXPECT_EQ(tex->height, 2048);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    int w, h;
    const std::vector<Pixel> texels = readTextureLevel(0, &w, &h);
    release(tex);
    EXPECT_EQ(texels[0], (Pixel{77, 77, 77, 0}));
    EXPECT_EQ(texels[2047], (Pixel{255, 255, 255, 255}));
}

// A mip chain needs about 33 MiB of scratch for a 2048 x 2048 texture, more than the arena
// holds: the run ends naming the file rather than with the arena's own message. Death tests
// run before every other test, so the forked child has no test window to tear down.
TEST(BuilderDeathTest, APictureTooLargeForItsMipChainIsRefusedByName)
{
    const std::string path =
        writeJpeg("huge_chain.jpg", 1100, 1030, 1, std::vector<unsigned char>(1100 * 1030, 77));
    EXPECT_EXIT(
        {
            quietMessageBoxes();
            zintTextureFromJpeg(path.c_str(), nullptr, {1, 1, 1}, TEX_REFLECT);
        },
        testing::ExitedWithCode(1),
        endsCleanlyWith("huge_chain\\.jpg makes a 2048x2048 texture whose mip chain needs 33 MiB "
                        "of scratch space; only 32 MiB are free"));
}
