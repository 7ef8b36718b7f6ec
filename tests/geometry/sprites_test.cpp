// The sprite renderer on read-back pixels: which sprites are drawn, in which order, how large,
// facing which way, with which blur levels, in how many batches, and what it leaves behind.
// Sprites are drawn under the ortho camera (which shows z from 0.1 to 10, no perspective); the
// renderer's own eye and target are chosen so that a sprite's depth key is its z minus 1.
#include "app/arena.h"
#include "app/extensions.h"
#include "geometry/sprites.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/quiet_boxes.h"
#include "tests/support/gl_fixture.h"
#include "texture/blur_atlas.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

static const Vec3 eye = {0.0f, 0.0f, 1.0f};
static const Vec3 target = {0.0f, 0.0f, 2.0f};

// A sprite whose depth key is `key`, at (x, y) of the ortho camera's -1..1 square.
static Vec3 at(float x, float y, float key)
{
    return {x, y, 1.0f + key};
}

// Window pixel of (x, y) of the ortho camera's square: the 640 x 360 letterbox from row 60.
static Pixel pixelAt(float x, float y)
{
    return readPixel((int)((x + 1.0f) * 320.0f), 60 + (int)((y + 1.0f) * 180.0f));
}

// Corner distance of a sprite whose half side is h.
static float cornerDistance(float h)
{
    return h * std::sqrt(2.0f);
}

static Pixel grey(int v)
{
    return {(uint8_t)v, (uint8_t)v, (uint8_t)v, 255};
}

// Each channel within `tolerance` of the expected one: the combiners round on the way.
static testing::AssertionResult near(const Pixel& got, const Pixel& want, int tolerance)
{
    const int d[3] = {got.r - want.r, got.g - want.g, got.b - want.b};
    for (int c : d)
        if (std::abs(c) > tolerance)
            return testing::AssertionFailure() << got << " instead of " << want;
    return testing::AssertionSuccess();
}

// zintSprites with the test eye and target; afterwards the scratch arena must be back at the
// mark taken before.
static void drawSprites(const std::vector<Vec3>& positions, const float* sizes,
                        const float* colours, const Texture* texture, float focus, float size,
                        float brightness, int flags, uint32_t renderFlags)
{
    void* mark = tempmalloc(0);
    zintSprites(positions.data(), sizes, colours, (int)positions.size(), &eye, &target, texture,
                focus, size, brightness, flags, renderFlags);
    EXPECT_EQ(tempmalloc(0), mark) << "scratch arena not released";
    tmpfree(mark);
}

class Sprites : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        white = makeTexture(1, 1, {{255, 255, 255, 255}}, TEX_NEAREST | TEX_NOMIPMAP);
        zintResetState(black);
        zintOrthoCamera(0);
    }
    void TearDown() override
    {
        glDeleteTextures(1, &white.id);
        GLTest::TearDown();
    }
    Texture white;
};

TEST_F(Sprites, NoSpritesDrawNothing)
{
    testing::internal::CaptureStderr();
    void* mark = tempmalloc(0);
    // Null arrays and texture: with nothing to draw none of them may be touched.
    zintSprites(nullptr, nullptr, nullptr, 0, &eye, &target, nullptr, 0.1f, 1.0f, 1.0f,
                SPRITE_BLUR | SPRITE_SORT, 0);
    EXPECT_EQ(tempmalloc(0), mark);
    // Only the sort's line: no batch was started.
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("zintRadixsort in [0-9]+\\.[0-9]{4}s\n"));
    for (const Pixel& p : readRegion(0, 0, 640, 480))
        ASSERT_EQ(p, grey(0));
}

TEST_F(Sprites, LaterSpritesCoverEarlierOnes)
{
    // Five sprites in a row, each overlapping only its neighbours, told apart by their grey
    // (k + 1) / 5; without depth test, whichever of two is drawn later shows where they meet.
    struct Case {
        const char* what;
        float keys[5];
        int flags;
        int order[5]; // draw order, first to last
    };
    const Case cases[] = {
        {"unsorted: reverse input order, whatever the depths", {2, 5, 1, 4, 3}, 0, {4, 3, 2, 1, 0}},
        {"sorted: far to near", {2, 5, 1, 4, 3}, SPRITE_SORT, {1, 3, 4, 0, 2}},
        {"sorted: of equal depths the higher index first", {3, 1, 3, 1, 2}, SPRITE_SORT,
         {2, 0, 4, 3, 1}},
        {"sorted and kept behind the eye: negative depths last", {2, -0.5f, 1, -0.8f, 0.5f},
         SPRITE_SORT | SPRITE_BEHIND, {0, 2, 4, 1, 3}},
    };
    const float colours[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zintResetState(black);
        zintOrthoCamera(0);
        std::vector<Vec3> positions;
        for (int i = 0; i < 5; i++)
            positions.push_back(at(-0.6f + 0.3f * i, 0.0f, c.keys[i]));
        drawSprites(positions, nullptr, colours, &white, 0.0f, cornerDistance(0.25f), 1.0f,
                    c.flags, RENDER_NODEPTH);
        int rank[5];
        for (int k = 0; k < 5; k++)
            rank[c.order[k]] = k;
        for (int i = 0; i < 5; i++) {
            EXPECT_TRUE(near(pixelAt(positions[i].x, 0.0f), grey(51 * (i + 1)), 1)) << i;
            if (i == 4)
                continue;
            const int top = rank[i] > rank[i + 1] ? i : i + 1;
            EXPECT_TRUE(near(pixelAt(positions[i].x + 0.15f, 0.0f), grey(51 * (top + 1)), 1))
                << "where " << i << " and " << i + 1 << " meet";
        }
    }
}

TEST_F(Sprites, SpritesAtOrBehindTheEyePlaneAreDroppedUnlessKept)
{
    const float keys[4] = {1.0f, 0.0f, -0.5f, 0.25f};
    std::vector<Vec3> positions;
    for (int i = 0; i < 4; i++)
        positions.push_back(at(-0.6f + 0.4f * i, 0.0f, keys[i]));
    for (int flags : {0, SPRITE_SORT, SPRITE_BEHIND, SPRITE_BEHIND | SPRITE_SORT}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        zintResetState(black);
        zintOrthoCamera(0);
        drawSprites(positions, nullptr, nullptr, &white, 0.0f, cornerDistance(0.1f), 1.0f,
                    flags, RENDER_NODEPTH);
        for (int i = 0; i < 4; i++) {
            const bool shown = keys[i] > 0.0f || (flags & SPRITE_BEHIND);
            EXPECT_EQ(pixelAt(positions[i].x, 0.0f), grey(shown ? 255 : 0)) << i;
        }
    }
}

TEST_F(Sprites, SizeAndBrightnessFactorsPerSprite)
{
    // The modelview magnifies 2000 times, so that sprites around the 0.0001 threshold cover
    // many pixels. The axes are normalized: the magnification applies once.
    const float sizes[6] = {0.0002f, 0.00009f, 0.00011f, 0.0f, -0.001f, 0.0001f};
    const float colours[6] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.4f};
    const bool drawn[6] = {true, false, true, false, false, true};
    const float magnification = 2000.0f;
    std::vector<Vec3> positions;
    for (int i = 0; i < 6; i++)
        positions.push_back(at((-0.85f + 0.34f * i) / magnification, 0.0f, 1.0f));
    glScalef(magnification, magnification, 1.0f);
    // First every sprite large: their quads stay in the scratch arena, where a skipped sprite
    // that still took a slot would draw one again.
    const std::vector<float> large(6, 0.0002f);
    drawSprites(positions, large.data(), colours, &white, 0.0f, 1.0f, 0.5f, 0, 0);
    zintResetState(black);
    drawSprites(positions, sizes, colours, &white, 0.0f, 1.0f, 0.5f, 0, 0);
    glLoadIdentity();
    saveBackBuffer("sprites-sizes");

    // Every pixel: inside a drawn sprite its grey, anywhere else black (one pixel of slack
    // along the edges). A skipped sprite leaving a stale quad behind shows up here.
    const std::vector<Pixel> pixels = readRegion(0, 60, 640, 360);
    int wrong = 0;
    for (int py = 0; py < 360; py++) {
        for (int px = 0; px < 640; px++) {
            const float x = (px + 0.5f) / 320.0f - 1.0f;
            const float y = (py + 0.5f) / 180.0f - 1.0f;
            Pixel want = grey(0);
            bool edge = false;
            for (int i = 0; i < 6; i++) {
                if (!drawn[i])
                    continue;
                const float h = sizes[i] * magnification / std::sqrt(2.0f);
                const float dx = std::fabs(x - positions[i].x * magnification) - h;
                const float dy = std::fabs(y) - h;
                if (std::fabs(dx) < 1.5f / 320.0f || std::fabs(dy) < 1.5f / 180.0f)
                    edge = true;
                if (dx < 0.0f && dy < 0.0f)
                    want = grey((int)(colours[i] * 0.5f * 255.0f + 0.5f));
            }
            if (!edge && !near(pixels[(size_t)py * 640 + px], want, 1)) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel " << px << ", " << py << ": "
                                  << pixels[(size_t)py * 640 + px] << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Sprites, SpritesFaceTheCameraUnderAnyModelview)
{
    // Texture row 0 (t = 0) belongs at the top: red and green over white and blue.
    const std::vector<Pixel> texels = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}};
    const Texture quarters = makeTexture(2, 2, texels, TEX_NEAREST | TEX_NOMIPMAP);
    const struct {
        float angle, x, y, z;
    } rotations[] = {{0, 0, 0, 1}, {90, 0, 0, 1}, {60, 1, 0, 0}, {-75, 0, 1, 0}, {130, 1, 1, 0.5f}};
    const std::vector<Vec3> centre = {{0.0f, 0.0f, 0.0f}};
    for (const auto& r : rotations) {
        SCOPED_TRACE(testing::Message() << r.angle << " degrees about " << r.x << ", " << r.y
                                        << ", " << r.z);
        zintResetState(black);
        zintOrthoCamera(0);
        glTranslatef(0.0f, 0.0f, 3.0f);
        glRotatef(r.angle, r.x, r.y, r.z);
        // A caller with lighting on (the models' glows are drawn between lit meshes) still
        // gets the texture at full brightness.
        glEnable(GL_LIGHTING);
        drawSprites(centre, nullptr, nullptr, &quarters, 0.0f, cornerDistance(0.3f), 1.0f,
                    SPRITE_BEHIND, 0);
        glLoadIdentity();
        EXPECT_EQ(pixelAt(-0.15f, 0.15f), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(pixelAt(0.15f, 0.15f), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(pixelAt(-0.15f, -0.15f), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(0.15f, -0.15f), (Pixel{0, 0, 255, 255}));
        // An unrotated square of half side 0.3.
        for (float d : {-0.28f, 0.28f}) {
            EXPECT_NE(pixelAt(d, d), grey(0)) << d;
            EXPECT_NE(pixelAt(d, 0.0f), grey(0)) << d;
        }
        for (float d : {-0.32f, 0.32f}) {
            EXPECT_EQ(pixelAt(d, 0.0f), grey(0)) << d;
            EXPECT_EQ(pixelAt(0.0f, d), grey(0)) << d;
        }
    }
    glDeleteTextures(1, &quarters.id);
}

TEST_F(Sprites, DepthOfFieldBlendsTwoNeighbouringBlurLevels)
{
    // A 16 x 16 atlas whose tiles are plain colours, one per level.
    const Pixel palette[blurAtlasLevels] = {
        {240, 0, 0, 255},   {0, 240, 0, 255},   {0, 0, 240, 255},   {240, 240, 0, 255},
        {0, 240, 240, 255}, {240, 0, 240, 255}, {120, 0, 0, 255},   {0, 120, 0, 255},
        {0, 0, 120, 255},   {120, 120, 120, 255},
    };
    std::vector<Pixel> texels(16 * 16);
    for (int level = 0; level < blurAtlasLevels; level++) {
        const float* tile = zintBlurAtlasTiles[level];
        for (int y = (int)(tile[1] * 16); y < (int)(tile[5] * 16); y++)
            for (int x = (int)(tile[0] * 16); x < (int)(tile[2] * 16); x++)
                texels[y * 16 + x] = palette[level];
    }
    const Texture atlas = makeTexture(16, 16, texels, TEX_NEAREST | TEX_NOMIPMAP);

    // Focus 0.1: one blur level per 0.1 of depth away from 1.
    struct Case {
        const char* what;
        float key, colour;
        int level;
        float weight; // of level; the rest goes to level + 1
    };
    const Case cases[] = {
        {"at the target: level 0 alone", 1.0f, 1.0f, 0, 1.0f},
        {"half a level in front", 0.95f, 1.0f, 0, 0.5f},
        {"a quarter past level 4", 1.425f, 1.0f, 4, 0.75f},
        {"the same at half brightness", 1.425f, 0.5f, 4, 0.75f},
        {"exactly level 9: level 9 alone", 1.9f, 1.0f, 9, 1.0f},
        {"far beyond: clamped to level 9", 6.0f, 1.0f, 9, 1.0f},
        {"close to the eye: clamped to level 9", 0.02f, 0.8f, 9, 1.0f},
    };
    const int n = (int)(sizeof cases / sizeof cases[0]);
    std::vector<Vec3> positions;
    std::vector<float> colours;
    for (int i = 0; i < n; i++) {
        positions.push_back(at(-0.84f + 0.28f * i, 0.0f, cases[i].key));
        colours.push_back(cases[i].colour);
    }
    drawSprites(positions, nullptr, colours.data(), &atlas, 0.1f, cornerDistance(0.1f), 1.0f,
                SPRITE_BLUR | SPRITE_SORT, 0);
    saveBackBuffer("sprites-depth-of-field");

    for (int i = 0; i < n; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const Pixel& a = palette[c.level];
        const Pixel b = c.level + 1 < blurAtlasLevels ? palette[c.level + 1] : Pixel{};
        auto mix = [&](uint8_t u, uint8_t v) {
            return (uint8_t)(c.colour * (c.weight * u + (1.0f - c.weight) * v) + 0.5f);
        };
        const Pixel want = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
        for (float dx : {-0.05f, 0.0f, 0.05f})
            for (float dy : {-0.05f, 0.0f, 0.05f})
                EXPECT_TRUE(near(pixelAt(positions[i].x + dx, dy), want, 3)) << dx << ", " << dy;
    }
    glDeleteTextures(1, &atlas.id);
}

// Occurrences of `what` in `text`.
static int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST_F(Sprites, DrawInBatchesOfAtMost1024)
{
    // One small sprite per 10 x 10 pixel cell, centred on a pixel, 64 cells by 36.
    const struct {
        int sprites, batches;
    } cases[] = {{1, 1}, {1024, 1}, {1025, 2}, {2049, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprites << " sprites");
        zintResetState(black);
        zintOrthoCamera(0);
        std::vector<Vec3> positions;
        for (int i = 0; i < c.sprites; i++)
            positions.push_back(at((10 * (i % 64) + 5.5f) / 320.0f - 1.0f,
                                   (10 * (i / 64) + 5.5f) / 180.0f - 1.0f, 1.0f));
        testing::internal::CaptureStderr();
        drawSprites(positions, nullptr, nullptr, &white, 0.0f, cornerDistance(0.012f), 1.0f, 0,
                    0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(log, "glDrawElements in "), c.batches);
        EXPECT_EQ(count(log, "wtf in "), c.batches);
        EXPECT_EQ(count(log, "\n"), 2 * c.batches);

        const std::vector<Pixel> pixels = readRegion(0, 60, 640, 360);
        int missing = 0, extra = 0;
        for (int cell = 0; cell < 64 * 36; cell++) {
            const Pixel& p = pixels[(size_t)(10 * (cell / 64) + 5) * 640 + 10 * (cell % 64) + 5];
            if (cell < c.sprites && p != grey(255))
                missing++;
            if (cell >= c.sprites && p != grey(0))
                extra++;
        }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(extra, 0);
    }
}

// Primitives the driver assembles between begin() and end(), by a GL_PRIMITIVES_GENERATED
// query: what the renderer handed over, whether or not it reached a pixel.
class PrimitiveCount {
public:
    PrimitiveCount()
        : gen((PFNGLGENQUERIESPROC)zintGetProc("glGenQueries")),
          remove((PFNGLDELETEQUERIESPROC)zintGetProc("glDeleteQueries")),
          beginQuery((PFNGLBEGINQUERYPROC)zintGetProc("glBeginQuery")),
          endQuery((PFNGLENDQUERYPROC)zintGetProc("glEndQuery")),
          result((PFNGLGETQUERYOBJECTUIVPROC)zintGetProc("glGetQueryObjectuiv"))
    {
        if (available())
            gen(1, &query);
    }
    ~PrimitiveCount()
    {
        if (available())
            remove(1, &query);
    }
    bool available() const { return gen && remove && beginQuery && endQuery && result; }
    void begin() { beginQuery(GL_PRIMITIVES_GENERATED, query); }
    GLuint end()
    {
        endQuery(GL_PRIMITIVES_GENERATED);
        GLuint n = 0;
        result(query, GL_QUERY_RESULT, &n);
        return n;
    }

private:
    PFNGLGENQUERIESPROC gen;
    PFNGLDELETEQUERIESPROC remove;
    PFNGLBEGINQUERYPROC beginQuery;
    PFNGLENDQUERYPROC endQuery;
    PFNGLGETQUERYOBJECTUIVPROC result;
    GLuint query = 0;
};

TEST_F(Sprites, QuadsThatReachNoPixelCentreAreNotSent)
{
    PrimitiveCount primitives;
    ASSERT_TRUE(primitives.available());
    // Window pixel (100, 100) of the letterbox; its centre is (100.5, 100.5). A sprite of half
    // side 0.1 pixel across (0.056 up), placed relative to that centre.
    const float h = 0.1f / 320.0f;
    auto atPixel = [](float wx, float wy) {
        return at(wx / 320.0f - 1.0f, wy / 180.0f - 1.0f, 1.0f);
    };
    const struct {
        const char* what;
        Vec3 position;
        GLenum polygonMode;
        bool sent, lit;
    } cases[] = {
        {"on a pixel corner, far from every centre", atPixel(100.0f, 100.0f), GL_FILL, false,
         false},
        {"on the centre", atPixel(100.5f, 100.5f), GL_FILL, true, true},
        {"beside the centre by less than the snapping slack", atPixel(100.7f, 100.5f), GL_FILL,
         true, false},
        {"on a pixel corner, drawn as an outline", atPixel(100.0f, 100.0f), GL_LINE, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zintResetState(black);
        zintOrthoCamera(0);
        glPolygonMode(GL_FRONT_AND_BACK, c.polygonMode);
        primitives.begin();
        drawSprites({c.position}, nullptr, nullptr, &white, 0.0f, cornerDistance(h), 1.0f, 0, 0);
        const GLuint sent = primitives.end();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        EXPECT_EQ(sent > 0, c.sent) << sent << " primitives";
        if (c.polygonMode == GL_FILL) {
            EXPECT_EQ(readPixel(100, 60 + 100), grey(c.lit ? 255 : 0));
        }
    }
}

TEST_F(Sprites, LeavingOutQuadsThatReachNoPixelChangesNoPixel)
{
    // A cloud seen in perspective, most of it a fraction of a pixel across, with a few sprites
    // of several pixels; added up, so that every sprite that reaches a pixel shows in it.
    PrimitiveCount primitives;
    ASSERT_TRUE(primitives.available());
    randomState = 7;
    std::vector<Vec3> positions(6000);
    std::vector<float> sizes(positions.size());
    for (size_t i = 0; i < positions.size(); i++) {
        zintVec3Set(&positions[i], 4.0f * zintRandFloat() - 2.0f, 3.0f * zintRandFloat() - 1.5f,
                    4.0f * zintRandFloat() - 2.0f);
        sizes[i] = i % 200 == 0 ? 1.0f : 0.002f + 0.02f * zintRandFloat();
    }
    const CameraEye camera = {0.3f, 0.2f, -5.0f, 60.0f};
    const Vec3 eyePosition = {camera.x, camera.y, camera.z};
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    std::vector<Pixel> pictures[2];
    GLuint sent[2];
    for (int all : {1, 0}) {
        zintResetState(black);
        zintLookAtCamera(camera, origin, 0);
        spritesDrawAll = all;
        primitives.begin();
        zintSprites(positions.data(), sizes.data(), nullptr, (int)positions.size(),
                    &eyePosition, &origin, &white, 0.1f, 0.05f, 0.25f, SPRITE_SORT,
                    RENDER_ADD | RENDER_NODEPTH);
        sent[all] = primitives.end();
        spritesDrawAll = 0;
        pictures[all] = readRegion(0, 0, 640, 480);
    }
    int lit = 0;
    for (const Pixel& p : pictures[0])
        lit += p != grey(0);
    EXPECT_GT(lit, 100) << "the cloud must show";
    EXPECT_TRUE(pictures[0] == pictures[1]) << "a left-out quad reached a pixel";
    EXPECT_LT(sent[0] * 4, sent[1]) << sent[0] << " of " << sent[1] << " primitives sent";
}

// The state a caller may rely on after the call, read into one list of numbers.
static std::vector<float> callerState()
{
    std::vector<float> state;
    for (GLenum cap : {GL_CULL_FACE, GL_LIGHTING, GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST,
                       GL_STENCIL_TEST, GL_VERTEX_ARRAY, GL_COLOR_ARRAY})
        state.push_back(glIsEnabled(cap));
    for (GLenum name : {GL_DEPTH_WRITEMASK, GL_DEPTH_FUNC, GL_CULL_FACE_MODE, GL_SHADE_MODEL,
                        GL_MATRIX_MODE, GL_ACTIVE_TEXTURE, GL_CLIENT_ACTIVE_TEXTURE}) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        state.push_back((float)value);
    }
    float m[16];
    for (GLenum matrix : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
        glGetFloatv(matrix, m);
        state.insert(state.end(), m, m + 16);
    }
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        glClientActiveTextureARB(unit);
        state.push_back(glIsEnabled(GL_TEXTURE_2D));
        state.push_back(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        GLint value = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        state.push_back((float)value);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        state.push_back((float)value);
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        state.insert(state.end(), m, m + 16);
    }
    return state;
}

TEST_F(Sprites, LeaveTheGLStateAsTheyFoundIt)
{
    const std::vector<Vec3> positions = {at(0.0f, 0.0f, 1.0f), at(0.2f, 0.0f, 0.5f)};
    for (int flags : {0, SPRITE_SORT, SPRITE_BLUR | SPRITE_SORT}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        // Lighting and culling on, a blend mode, texture matrices on both units, unit 1 off.
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthFunc(GL_GREATER);
        glShadeModel(GL_FLAT);
        glMatrixMode(GL_TEXTURE);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glLoadIdentity();
        glScalef(3.0f, 3.0f, 3.0f);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glLoadIdentity();
        glScalef(2.0f, 2.0f, 2.0f);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.1f, 0.0f, 0.0f);
        const std::vector<float> before = callerState();
        drawSprites(positions, nullptr, nullptr, &white, 0.1f, 0.1f, 1.0f, flags,
                    RENDER_ALPHA | RENDER_NOZWRITE);
        EXPECT_EQ(callerState(), before);
        glLoadIdentity();
        zintResetState(nullptr);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}

TEST(SpritesDeathTest, MoreThanTheLimitIsFatalBeforeAnythingIsRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quietMessageBoxes();
    // No window, no arrays, no texture: the refusal must come first.
    EXPECT_EXIT(zintSprites(nullptr, nullptr, nullptr, spriteLimit + 1, &eye, &target, nullptr,
                            0.1f, 1.0f, 1.0f, SPRITE_SORT, 0),
                testing::ExitedWithCode(1), "dumbass");
}
