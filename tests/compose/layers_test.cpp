// Image layers, placed layers, screen quads and warp grids, read back from the letterbox of a
// 640 x 480 window (0, 60, 640, 360). The test pictures encode their texel in the colour, so
// every probe says which texel it shows.
#include "app/arena.h"
#include "compose/layers.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <set>
#include <string>

class Layers : public GLTest {};

// The texel a pixel shows: (row, column) of an n x n coded picture; (-1, -1) for black.
struct Texel {
    int row, column;
    bool operator==(const Texel&) const = default;
};

static std::ostream& operator<<(std::ostream& out, const Texel& t)
{
    return out << "row " << t.row << " column " << t.column;
}

// An n x n picture whose texel (row, column) is (row * step + step/2, column * step +
// step/2, 0) with step = 256 / n. Rows are counted from the first stored row, so for a
// picture stored top row first (as JPEG textures are) row 0 is the top of the image.
static Texture codedPicture(int n, uint32_t flags)
{
    const int step = 256 / n;
    std::vector<Pixel> pixels;
    for (int row = 0; row < n; row++)
        for (int column = 0; column < n; column++)
            pixels.push_back({uint8_t(row * step + step / 2), uint8_t(column * step + step / 2), 0, 255});
    return makeTexture(n, n, pixels, flags | TEX_NEAREST | TEX_NOMIPMAP);
}

static Texel decode(Pixel p, int n)
{
    if (p.r == 0 && p.g == 0)
        return {-1, -1};
    const int step = 256 / n;
    return {p.r / step, p.g / step};
}

// The letterbox pixel at normalised position (x, y), both in -1..1.
static Pixel probe(float x, float y)
{
    return readPixel(int((x + 1.0f) / 2.0f * 640.0f), 60 + int((y + 1.0f) / 2.0f * 360.0f));
}

// The picture's texel at the four probes (+-0.8, +-0.8): top left, top right, bottom left,
// bottom right.
struct Corners {
    Texel topLeft, topRight, bottomLeft, bottomRight;
};

static void expectCorners(const Corners& expected, int n, const std::string& what)
{
    EXPECT_EQ(decode(probe(-0.8f, 0.8f), n), expected.topLeft) << what << " top left";
    EXPECT_EQ(decode(probe(0.8f, 0.8f), n), expected.topRight) << what << " top right";
    EXPECT_EQ(decode(probe(-0.8f, -0.8f), n), expected.bottomLeft) << what << " bottom left";
    EXPECT_EQ(decode(probe(0.8f, -0.8f), n), expected.bottomRight) << what << " bottom right";
}

TEST_F(Layers, ImageLayerZoomsRotatesStretchesAndPansAboutTheCentre)
{
    const Texture picture = codedPicture(8, 0);
    // With the 4/3 overfill the probes see s = 0.1 / 0.9 and t = 0.2 / 0.8 (t down the
    // picture) before the texture matrix.
    const struct {
        const char* name;
        float panS, panT, zoom, stretchS, stretchT, angle;
        Corners corners;
    } cases[] = {
        {"upright", 0, 0, 1, 1, 1, 0, {{1, 0}, {1, 7}, {6, 0}, {6, 7}}},
        {"zoom 2 shows the central half", 0, 0, 2, 1, 1, 0, {{2, 2}, {2, 5}, {5, 2}, {5, 5}}},
        {"angle 90 turns it", 0, 0, 1, 1, 1, 90, {{0, 6}, {7, 6}, {0, 1}, {7, 1}}},
        {"stretch squeezes s only", 0, 0, 1, 0.5f, 1, 0, {{1, 2}, {1, 5}, {6, 2}, {6, 5}}},
        {"pan shifts, repeating", 0.25f, -0.125f, 1, 1, 1, 0, {{0, 2}, {0, 1}, {5, 2}, {5, 1}}},
    };
    for (const auto& c : cases) {
        zintResetState(black);
        zintImageLayer(&picture, c.panS, c.panT, c.zoom, c.stretchS, c.stretchT, c.angle, 1.0f, 0);
        expectCorners(c.corners, 8, c.name);
    }
    saveBackBuffer("image_layer_pan");
}

TEST_F(Layers, ImageLayerOverfillCutsTheTopAndBottomEighth)
{
    const Texture picture = codedPicture(8, 0);
    zintResetState(black);
    zintImageLayer(&picture, 0, 0, 1, 1, 1, 0, 1.0f, 0);
    saveBackBuffer("image_layer_upright");
    // One column from the top of the letterbox down: rows 1 to 6 in order, 60 lines each.
    const std::vector<Pixel> column = readRegion(100, 60, 1, 360);
    std::vector<int> lines(8, 0);
    int previous = 1;
    for (int y = 359; y >= 0; y--) {
        const Texel t = decode(column[y], 8);
        ASSERT_EQ(t.column, 1) << y;
        ASSERT_GE(t.row, previous) << y;
        previous = t.row;
        lines[t.row]++;
    }
    EXPECT_EQ(lines[0], 0);
    EXPECT_EQ(lines[7], 0);
    for (int row = 1; row <= 6; row++)
        EXPECT_NEAR(lines[row], 60, 1) << row;
    // The bars stay black.
    EXPECT_EQ(readPixel(100, 59), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(100, 420), (Pixel{0, 0, 0, 255}));
}

TEST_F(Layers, LayersBlendOntoTheBackgroundAsTheFlagsSay)
{
    const Texture whitePicture = makeTexture(1, 1, {{255, 255, 255, 255}}, TEX_NOMIPMAP);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    // White at an alpha (image layer) or intensity (screen quad) over grey 51.
    const struct {
        bool screenQuad;
        uint32_t flags;
        float amount, expected;
    } cases[] = {
        // Alpha blending: the colour stays white, only alpha fades.
        {false, RENDER_ALPHA, 0.5f, 0.5f * 255 + 0.5f * 51},
        // Otherwise the colour itself is scaled: an additive layer adds half the brightness.
        {false, RENDER_ADD, 0.5f, 51 + 0.5f * 255},
        {false, 0, 0.5f, 0.5f * 255},
        {true, RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL, 0.25f, 51 + 0.25f * 255},
        {true, RENDER_MUL, 0.25f, 51 * 0.25f},
        {true, RENDER_SCREEN, 0.25f, 0.25f * 255 + 51 * 0.75f},
        // The intensity is in alpha too: the colour counts 0.25 times 0.25.
        {true, RENDER_ALPHA, 0.25f, 0.25f * 0.25f * 255 + 51 * 0.75f},
        {true, 0, 0.25f, 0.25f * 255},
    };
    for (const auto& c : cases) {
        zintResetState(grey);
        if (c.screenQuad)
            zintScreenQuad(&whitePicture, c.amount, c.flags);
        else
            zintImageLayer(&whitePicture, 0, 0, 1, 1, 1, 0, c.amount, c.flags);
        EXPECT_NEAR(probe(0, 0).g, c.expected, 2)
            << (c.screenQuad ? "screen quad" : "image layer") << " 0x" << std::hex << c.flags;
    }
}

TEST_F(Layers, PlacedLayerMovesTheQuadOnScreen)
{
    const Texture picture = codedPicture(8, 0);
    zintResetState(black);
    zintPlacedLayer(&picture, 0.5f, 0.3f, 1, 1, 1, 0, 1.0f, 0);
    saveBackBuffer("placed_layer");
    // The quad now spans x from -0.5 to 1.5 and (scaled by 4/3 after the move) y from -0.93
    // to 1.73: the left side is empty and the bottom row of the picture shows.
    EXPECT_EQ(decode(probe(-0.8f, 0.0f), 8), (Texel{-1, -1}));
    EXPECT_EQ(decode(probe(0.8f, 0.8f), 8), (Texel{2, 5}));
    EXPECT_EQ(decode(probe(0.8f, -0.8f), 8), (Texel{7, 5}));
}

TEST_F(Layers, ScreenQuadShowsTheTextureUnflippedThroughItsScales)
{
    Texture picture = codedPicture(8, 0);
    zintResetState(black);
    zintScreenQuad(&picture, 1.0f, 0);
    saveBackBuffer("screen_quad");
    // Stored row 0, the top of a picture file, comes out at the bottom.
    expectCorners({{7, 0}, {7, 7}, {0, 0}, {0, 7}}, 8, "plain");

    // A screen target's scales pick its captured corner.
    picture.scaleU = 0.5f;
    picture.scaleV = 0.25f;
    zintResetState(black);
    zintScreenQuad(&picture, 1.0f, 0);
    expectCorners({{1, 0}, {1, 3}, {0, 0}, {0, 3}}, 8, "scaled");
}

TEST_F(Layers, ScreenQuadGoesToTheCaptureArea)
{
    const Texture whitePicture = makeTexture(1, 1, {{255, 255, 255, 255}}, TEX_NOMIPMAP);
    zintResetState(black);
    zintScreenQuad(&whitePicture, 1.0f, RENDER_TOCAPTURE);
    EXPECT_EQ(readPixel(511, 255), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(512, 100), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(100, 256), (Pixel{0, 0, 0, 255}));
}

// The warp function of a test: the vertex itself, counted.
static int warpCalls = 0;
static Vec3* identityWarp(Vec3* out, float, const Vec3* vertex, const Vec3* origin, float, float)
{
    EXPECT_EQ(origin->x + origin->y + origin->z, 0.0f);
    warpCalls++;
    return zintVec3Set(out, vertex->x, vertex->y, vertex->z);
}

TEST_F(Layers, WarpGridCoversTheViewportOncePerCell)
{
    const Texture picture = codedPicture(16, 0);
    const size_t arenaBefore = tempmallocAvailable();
    const struct {
        int columns, rows, calls;
    } grids[] = {{1, 1, 4}, {16, 9, 170}, {3, 7, 32}};
    for (const auto& grid : grids) {
        zintResetState(black);
        warpCalls = 0;
        zintWarpLayer(&picture, grid.columns, grid.rows, 0, identityWarp, 0, 0, 0);
        EXPECT_EQ(warpCalls, grid.calls);
        // The whole picture, bottom-up as stored, with no cell missing or crossed.
        expectCorners({{14, 1}, {14, 14}, {1, 1}, {1, 14}}, 16,
                      std::to_string(grid.columns) + "x" + std::to_string(grid.rows));
        const std::vector<Pixel> row = readRegion(0, 240, 640, 1);
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(decode(row[x], 16).column, x * 16 / 640) << x;
    }
    EXPECT_EQ(tempmallocAvailable(), arenaBefore);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(Layers, WobbleWithoutAmplitudeShowsTheCentralEightyPercent)
{
    const Texture picture = codedPicture(16, 0);
    zintResetState(black);
    zintWarpLayer(&picture, 16, 9, 3.7f, warpWobble, 0.05f, 0.0f, 0);
    saveBackBuffer("warp_still");
    // s and t run from 0.1 to 0.9: texels 1 to 14 of 16, in order, across and up.
    const std::vector<Pixel> across = readRegion(0, 240, 640, 1);
    const std::vector<Pixel> up = readRegion(320, 60, 1, 360);
    for (int i = 0; i < 640; i++)
        ASSERT_EQ(decode(across[i], 16).column, int((0.8f * (i + 0.5f) / 640 + 0.1f) * 16)) << i;
    for (int i = 0; i < 360; i++)
        ASSERT_EQ(decode(up[i], 16).row, int((0.8f * (i + 0.5f) / 360 + 0.1f) * 16)) << i;

    zintResetState(black);
    zintWarpLayer(&picture, 16, 9, 3.7f, warpWobble, 0.05f, 2.5f, RENDER_TOCAPTURE);
    saveBackBuffer("warp_rippled_capture");
    EXPECT_NE(decode(readPixel(256, 128), 16).row, -1);
    EXPECT_EQ(readPixel(600, 300), (Pixel{0, 0, 0, 255}));
}

TEST(Wobble, RippleStaysWithinItsAmplitudeAndScrollDrifts)
{
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    for (float amplitude : {0.0f, 1.0f, 2.5f}) {
        float largest = 0.0f;
        for (float phase : {0.0f, 0.37f, 5.0f, 11.2f}) {
            for (int i = 0; i <= 10; i++) {
                for (int j = 0; j <= 10; j++) {
                    const Vec3 vertex = {i / 10.0f, j / 10.0f, 0.25f};
                    Vec3 a, b, scrolled;
                    warpWobble(&a, phase, &vertex, &origin, 0.0f, amplitude);
                    warpWobble(&b, phase, &vertex, &origin, 7.0f, amplitude);
                    warpWobbleScroll(&scrolled, phase, &vertex, &origin, 0.0f, amplitude);
                    const float ds = a.x - (0.8f * vertex.x + 0.1f);
                    const float dt = a.y - (0.8f * vertex.y + 0.1f);
                    ASSERT_LE(std::abs(ds), 0.04f * amplitude + 1e-6f);
                    ASSERT_LE(std::abs(dt), 0.04f * amplitude + 1e-6f);
                    ASSERT_GE(a.x, 0.0f);
                    ASSERT_LE(a.y, 1.0f);
                    EXPECT_EQ(a.z, 0.25f);
                    EXPECT_EQ(a.x, b.x); // extra is ignored
                    EXPECT_NEAR(scrolled.x, a.x + 0.5f * phase, 1e-5f);
                    EXPECT_EQ(scrolled.y, a.y);
                    largest = std::max(largest, std::max(std::abs(ds), std::abs(dt)));
                }
            }
        }
        // The ripple really reaches most of its amplitude.
        EXPECT_GE(largest, 0.035f * amplitude) << amplitude;
    }
}
