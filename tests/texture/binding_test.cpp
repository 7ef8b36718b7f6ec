// Texture parameters from the flag word and the three bindings, checked in GL's state and,
// for the combiners, on read-back pixels.
#include "app/extensions.h"
#include "app/window.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>

// Checks what the texture bindings leave behind, first as GL state read back after a call, then as
// the colour of a pixel drawn with it. The parameter tests bind a throwaway texture, spoil the
// state on purpose and run a table of flag words through zintTextureParams. The drawing tests
// reset the state and set the orthographic camera before binding, then fill the viewport and
// compare one or more pixels with a value worked out on the CPU. The fixture's own checks for GL
// errors and balanced stacks apply to them too.
class Binding : public GLTest {};

// Reads from the texture bound on the active unit, so a test must have bound one first.
static GLint texParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(Binding, FilterAndWrapFollowTheFlags)
{
    // The rows pair flags that compete: TEX_NEAREST wins over TEX_TRILINEAR, and TEX_NOMIPMAP
    // takes the mipmap part out of the minifying filter but leaves the magnifying one alone.
    const struct {
        uint32_t flags;
        GLint minFilter, magFilter;
        bool clamp;
    } cases[] = {
        {TEX_NEAREST | TEX_NOMIPMAP, GL_NEAREST, GL_NEAREST, false},
        {TEX_NEAREST | TEX_NOMIPMAP | TEX_TRILINEAR, GL_NEAREST, GL_NEAREST, false},
        {TEX_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false},
        {TEX_NEAREST | TEX_TRILINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false},
        {TEX_NOMIPMAP, GL_LINEAR, GL_LINEAR, false},
        {TEX_NOMIPMAP | TEX_TRILINEAR | TEX_CLAMP, GL_LINEAR, GL_LINEAR, true},
        {TEX_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
        {0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false},
        // Render bits and creation-only bits have no say here.
        {RENDER_ADD, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false},
        {TEX_INVERT | RENDER_NOCULL | TEX_CLAMP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
    };
    makeTexture(1, 1, {{0, 0, 0, 0}}, 0); // bound: the parameters go to it
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // Switched on before each call, so the check at the end of the loop shows that flags
        // without a generation bit turn it off.
        glEnable(GL_TEXTURE_GEN_S);
        zintTextureParams(c.flags);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        const GLint wrap = c.clamp ? clampMode : GL_REPEAT;
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), wrap);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), wrap);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    }
    // The wrap checks above compare with whatever mode start-up chose; this pins down that it is
    // clamping to the edge on the test context.
    EXPECT_EQ(clampMode, GL_CLAMP_TO_EDGE);
}

// Most rows set several generation bits at once, so that together they fix the order: sphere map,
// YZ, XZ, XY, diagonal, eye linear, reflect.
TEST_F(Binding, CoordinateGenerationTakesTheFirstMatchingBit)
{
    // In each pair the first plane makes s and the second t, as the dot product with the
    // object-space point. For (2, 3, 4), yz gives s = 3 and t = 4.
    const float yz[2][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}};
    const float xz[2][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}};
    const float xy[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    // Here s = y + z and t = x + z, so the point (2, 3, 4) gives 7 and 6.
    const float diagonal[2][4] = {{0, 1, 1, 0}, {1, 0, 1, 0}};
    const struct {
        uint32_t flags;
        GLint mode; // 0: no generation
        const float (*planes)[4];
    } cases[] = {
        {TEX_SPHEREMAP | TEX_PLANAR_YZ | TEX_EYELINEAR | TEX_REFLECT, GL_SPHERE_MAP, nullptr},
        {TEX_PLANAR_YZ | TEX_PLANAR_XZ | TEX_PLANAR_DIAG | TEX_EYELINEAR, GL_OBJECT_LINEAR, yz},
        {TEX_PLANAR_XZ | TEX_PLANAR_XY | TEX_REFLECT, GL_OBJECT_LINEAR, xz},
        {TEX_PLANAR_XY | TEX_PLANAR_DIAG, GL_OBJECT_LINEAR, xy},
        {TEX_PLANAR_DIAG | TEX_EYELINEAR | TEX_REFLECT, GL_OBJECT_LINEAR, diagonal},
        {TEX_EYELINEAR | TEX_REFLECT, GL_EYE_LINEAR, nullptr},
        {TEX_REFLECT, GL_SPHERE_MAP, nullptr},
        {TEX_NOMIPMAP | TEX_CLAMP, 0, nullptr},
    };
    makeTexture(1, 1, {{0, 0, 0, 0}}, 0); // bound: the parameters go to it
    // A value that none of the expected planes holds, so a plane that was never set cannot pass
    // for a right one.
    const float junk[4] = {9, 9, 9, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // All four coordinates start enabled: S and T must end as the row says, while R and Q must
        // be off in every row.
        for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                  GL_TEXTURE_GEN_Q})
            glEnable(coordinate);
        // No row expects GL_NORMAL_MAP, so a mode left unset shows up in the comparison.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, junk);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, junk);
        zintTextureParams(c.flags);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), c.mode != 0);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), c.mode != 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        if (!c.mode)
            continue;
        const GLenum coordinates[2] = {GL_S, GL_T};
        for (int i = 0; i < 2; i++) {
            GLint mode = 0;
            glGetTexGeniv(coordinates[i], GL_TEXTURE_GEN_MODE, &mode);
            EXPECT_EQ(mode, c.mode) << i;
            // Only the object-linear rows have planes to compare; for the sphere-map and
            // eye-linear rows the mode is enough.
            if (!c.planes)
                continue;
            float plane[4] = {};
            glGetTexGenfv(coordinates[i], GL_OBJECT_PLANE, plane);
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(plane[k], c.planes[i][k]) << i << " " << k;
        }
    }
}

TEST_F(Binding, PlainBindingModulatesOnUnitZeroThroughTheRecordsScales)
{
    // Left texel red, right texel green; scaleU 0.5 keeps s in the left texel.
    Texture tex = makeTexture(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}}, TEX_NEAREST);
    // Texture coordinates 0 to 1 become 0 to 0.5, which is the red half. Without the scale, the
    // pixel at x = 635 would come out green.
    tex.scaleU = 0.5f;
    tex.scaleW = 3.0f;
    // Unit 1 is left enabled on purpose, since the plain binding has to switch it off.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    zintResetState(black);
    zintOrthoCamera(0);
    // The texture has level 0 only and its own flags ask for mipmaps, so the extra flag is needed
    // to make it complete for sampling.
    zintTextureBind(&tex, TEX_NOMIPMAP);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    // The binding loads the texture matrix, yet must hand back modelview as the current mode for
    // the code that draws next.
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    float m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // GL stores matrices by column, so the scales for s, t and r sit on the diagonal at 0, 5 and
    // 10.
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(m[5], 1.0f);
    EXPECT_EQ(m[10], 3.0f);
    // The record keeps its own flags; the extra ones only reach GL.
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(tex.flags, TEX_NEAREST);

    // Modulation halves the red: 255 * 0.5 = 127.5, read back as 128. Green and blue stay 0
    // because the left texel has none.
    glColor4f(0.5f, 1.0f, 1.0f, 1.0f);
    fillViewport();
    for (int x : {5, 320, 635})
        EXPECT_EQ(readPixel(x, 240), (Pixel{128, 0, 0, 255})) << x;
}

// One pixel of a viewport-filling quad drawn with what the bindings left.
static Pixel drawnPixel(const float primary[4])
{
    // The colour is set once and holds for all four corners, so the quad has one flat colour and
    // the centre pixel speaks for it.
    glColor4fv(primary);
    fillViewport();
    return readPixel(320, 240);
}

static void expectNear(Pixel actual, const float expected[3], const char* what)
{
    // Two steps of 255 are allowed for rounding in the combiners and the frame buffer. Alpha is
    // not compared.
    EXPECT_NEAR(actual.r, expected[0], 2.0f) << what;
    EXPECT_NEAR(actual.g, expected[1], 2.0f) << what;
    EXPECT_NEAR(actual.b, expected[2], 2.0f) << what;
}

TEST_F(Binding, TintedBindingLetsVertexAlphaChooseHowMuchTheColourTints)
{
    const float texel[4] = {200, 100, 50, 255};
    const Texture tex = makeTexture(1, 1, {{200, 100, 50, 255}}, TEX_NOMIPMAP);
    for (float a : {0.0f, 0.25f, 0.6f, 1.0f}) {
        const float primary[4] = {0.5f, 1.0f, 0.0f, a};
        // The state is reset on each round, so that no result rests on what the round before left
        // in the combiners.
        zintResetState(black);
        zintOrthoCamera(0);
        zintTextureBindTinted(&tex, 0);
        float expected[3];
        // Alpha 0 leaves the texel as it is and alpha 1 multiplies it fully by the vertex colour.
        // At alpha 0.25 the red is 200 * (0.5 * 0.25 + 0.75) = 175.
        for (int c = 0; c < 3; c++)
            expected[c] = texel[c] * (primary[c] * a + 1.0f - a);
        expectNear(drawnPixel(primary), expected, ("alpha " + std::to_string(a)).c_str());
    }
    // The binding has to finish with unit 0 active, as later texture calls act on the active unit.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
}

TEST_F(Binding, TintedBindingKeepsTheTexelAlpha)
{
    // Alpha blending over white shows the fragment's alpha: the texel's, whatever the
    // vertex alpha.
    const Texture tex = makeTexture(1, 1, {{0, 0, 0, 64}}, TEX_NOMIPMAP);
    for (float a : {0.0f, 1.0f}) {
        const float primary[4] = {1.0f, 1.0f, 1.0f, a};
        zintResetState(black);
        zintOrthoCamera(0);
        // Cleared on each round, or the second quad would blend over the first instead of over
        // white.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        zintTextureBindTinted(&tex, 0);
        zintRenderMode(RENDER_ALPHA | RENDER_NODEPTH);
        // The black texel adds nothing, so what is left is the white background: 255 * (1 - 64 /
        // 255) = 191. If vertex alpha replaced the texel's, the two rounds would give 255 and 0.
        const float expected[3] = {191, 191, 191};
        expectNear(drawnPixel(primary), expected, a ? "alpha 1" : "alpha 0");
    }
}

TEST_F(Binding, PairBindingAddsMultipliesOrIgnoresTheSecondTexture)
{
    const float first[3] = {200, 100, 50};
    const float second[3] = {40, 80, 120};
    const Texture tex0 = makeTexture(1, 1, {{200, 100, 50, 255}}, TEX_NOMIPMAP);
    // Its own flags are 0, so TEX_NOMIPMAP reaches it through the extra flags of the binding; the
    // first texture carries the flag itself. Both ways are tried in one call.
    Texture tex1 = makeTexture(1, 1, {{40, 80, 120, 255}}, 0);
    // A scale other than 1, so that the matrix check at the end can tell whether the binding
    // applied it to unit 1.
    tex1.scaleU = 4.0f;
    const float primary[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    // With the first red at 200 * 0.5 = 100 and the second at 40, adding gives 140, multiplying
    // about 15.7, and ignoring the second texture 100.
    const struct {
        uint32_t mode;
        const char* name;
        float (*combine)(float a, float b);
    } cases[] = {
        {RENDER_ADD, "add", [](float a, float b) { return std::min(255.0f, a + b); }},
        {RENDER_ADD | RENDER_MUL, "add wins", [](float a, float b) { return std::min(255.0f, a + b); }},
        {RENDER_MUL, "modulate", [](float a, float b) { return a * b / 255.0f; }},
        {RENDER_ALPHA, "replace", [](float a, float) { return a; }},
    };
    for (const auto& c : cases) {
        zintResetState(black);
        zintOrthoCamera(0);
        zintTextureBindPair(&tex0, 0, &tex1, TEX_NOMIPMAP, c.mode);
        zintRenderMode(RENDER_NODEPTH);
        float expected[3];
        for (int i = 0; i < 3; i++)
            expected[i] = c.combine(first[i] * primary[i], second[i]);
        expectNear(drawnPixel(primary), expected, c.name);
    }
    // Unit 0 scaled by the first texture, unit 1 untouched by the binding.
    float m[16];
    // Reads the matrix of the active unit, which is unit 0 only if the binding left it so.
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
