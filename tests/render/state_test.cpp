// GL state reset, the letterboxed clear, push/pop and the presets, read back from a real Mesa
// context.
#include "app/extensions.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"


#include <vector>

// Puts GL and the camera globals into a deliberately wrong or marked state, calls one of the state
// functions, and then queries GL or reads pixels to see what it left. Because GL state lives on
// between calls, a check means something only if the value before the call differed from the
// expected one, so many tests scramble first. zintResetState is the base the others build on: a
// mode, camera, overlay or light is applied after it, and a further reset clears the picture or
// undoes the preset. Tests that change the window size or enable something lasting put it back at
// their end.
class GLState : public GLTest {};

static GLint integer(GLenum name)
{
    // Stays 0 if GL rejects the name. GL converts booleans and enums to integers here, so one
    // helper serves write masks, functions and modes alike.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

static Viewport currentViewport()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

static bool operator==(const Viewport& a, const Viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Every pixel of the window: the letterbox rows must hold inside, all other rows outside.
static void expectLetterboxed(const ScreenSize& size, Pixel inside, Pixel outside)
{
    // The box is worked out from the current settings, so the size passed in must be the one
    // already in use.
    const Viewport box = zintLetterbox();
    const std::vector<Pixel> pixels = readRegion(0, 0, size.width, size.height);
    int wrong = 0;
    for (int y = 0; y < size.height; y++) {
        const bool inBox = y >= box.y && y < box.y + box.height;
        for (int x = 0; x < size.width; x++) {
            const Pixel& p = pixels[(size_t)y * size.width + x];
            // The counter moves only on a mismatch, since the && stops before it otherwise. The
            // first four wrong pixels are reported one by one and the rest are only counted, which
            // keeps a wholly wrong picture from flooding the log.
            if (!(p == (inBox ? inside : outside)) && wrong++ < 4)
                ADD_FAILURE() << size.width << "x" << size.height << " pixel (" << x << ", " << y
                              << ") is " << p;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GLState, BackgroundFillsTheLetterboxAndKeepsTheBarsBlack)
{
    const float darkRed[4] = {0.2f, 0.0f, 0.0f, 1.0f};
    for (const ScreenSize& size : screenSizes) {
        useSize(size);
        // The window starts white, so black bars prove that the reset cleared outside the
        // letterbox as well.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        zintResetState(darkRed);
        // 0.2 of 255 is 51.
        expectLetterboxed(size, {51, 0, 0, 255}, {0, 0, 0, 255});
        EXPECT_TRUE(currentViewport() == zintLetterbox());
        saveBackBuffer("letterbox_" + std::to_string(size.width));
    }
    // The pixel positions in the other tests assume the first size, 640 by 480.
    useSize(screenSizes[0]);
}

TEST_F(GLState, BlackClearsWithoutDrawingTheBackgroundQuad)
{
    // Only the address of `black` means "no quad": an equal colour elsewhere is drawn (over
    // the whole letterbox, which an occlusion query counts).
    auto beginQuery = (PFNGLBEGINQUERYPROC)zintGetProc("glBeginQuery");
    auto endQuery = (PFNGLENDQUERYPROC)zintGetProc("glEndQuery");
    auto queryResult = (PFNGLGETQUERYOBJECTUIVPROC)zintGetProc("glGetQueryObjectuiv");
    auto genQueries = (PFNGLGENQUERIESPROC)zintGetProc("glGenQueries");
    ASSERT_TRUE(beginQuery && endQuery && queryResult && genQueries);
    GLuint query = 0;
    genQueries(1, &query);
    // Equal to black in value but at another address, which is the only thing that separates the
    // two cases.
    const float otherBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // One quad over the letterbox passes 640 * 360 = 230400 samples, given one sample per pixel.
    const struct {
        const float* background;
        GLuint samples;
    } cases[] = {
        {black, 0},
        {otherBlack, 640 * 360},
    };
    for (const auto& c : cases) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The query counts fragments of drawn primitives and not pixels written by glClear, so the
        // clear inside the reset adds nothing.
        beginQuery(GL_SAMPLES_PASSED, query);
        zintResetState(c.background);
        endQuery(GL_SAMPLES_PASSED);
        // Starts at 1 so that a query which delivers nothing cannot pass for the expected 0.
        GLuint samples = 1;
        // GL_QUERY_RESULT waits until the count is ready, so no polling is needed.
        queryResult(query, GL_QUERY_RESULT, &samples);
        EXPECT_EQ(samples, c.samples);
        expectLetterboxed(screenSizes[0], {0, 0, 0, 255}, {0, 0, 0, 255});
    }
}

TEST_F(GLState, ResetWithoutBackgroundLeavesViewportAndBuffersAlone)
{
    // An odd rectangle that no camera or letterbox would produce. glClear ignores the viewport, so
    // the blue below still reaches the whole window.
    glViewport(3, 5, 100, 70);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zintResetState(nullptr);
    EXPECT_TRUE(currentViewport() == (Viewport{3, 5, 100, 70}));
    // Rows 0 and 479 lie in the bars and row 240 in the letterbox, so a clear of either area would
    // show.
    for (int y : {0, 240, 479})
        EXPECT_EQ(readPixel(320, y), (Pixel{0, 0, 255, 255})) << y;
    float depth = 0.0f;
    glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 0.001f);
}

TEST_F(GLState, ResetRestoresTheKnownStateAndTheCameraGlobals)
{
    // Scramble what a scene might leave behind.
    const GLenum scrambled[] = {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_2D, GL_TEXTURE_GEN_S,
                                GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CLIP_PLANE3, GL_COLOR_MATERIAL,
                                GL_AUTO_NORMAL, GL_LINE_STIPPLE, GL_DITHER};
    for (GLenum capability : scrambled)
        glEnable(capability);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    // From here the values are the opposite of what is expected after the reset, so each has to be
    // written by it.
    glFrontFace(GL_CW);
    glShadeModel(GL_FLAT);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    // Zero planes tell the next camera to derive its own; values left from an earlier frame would
    // be kept instead.
    nearPlane = 3.0f;
    farPlane = 4.0f;
    projectionShift = {1.0f, 2.0f, 3.0f};
    cameraUp = {1.0f, 0.0f, 0.0f};

    zintResetState(nullptr);

    for (GLenum capability : scrambled)
        EXPECT_FALSE(glIsEnabled(capability)) << std::hex << capability;
    // With the function at GL_ALWAYS, the enabled alpha test rejects nothing until a mode sets
    // another function.
    for (GLenum capability : {GL_CULL_FACE, GL_DEPTH_TEST, GL_NORMALIZE, GL_ALPHA_TEST})
        EXPECT_TRUE(glIsEnabled(capability)) << std::hex << capability;
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    GLfloat diffuse[4] = {};
    // With GL_COLOR_MATERIAL enabled, the glColor4f above also went into the diffuse material and
    // made it 0.1. The reset has to bring back GL's default of 0.8, and a white colour set while
    // tracking was still on would leave 1.0 here.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_EQ(nearPlane, 0.0f);
    EXPECT_EQ(farPlane, 0.0f);
    EXPECT_EQ(projectionShift.x + projectionShift.y + projectionShift.z, 0.0f);
    EXPECT_EQ(cameraUp.x, 0.0f);
    EXPECT_EQ(cameraUp.y, 1.0f);
}

// What zintRenderMode leaves, for one flag word.
struct ModeCase {
    uint32_t flags;
    bool cull;
    // Read back even when culling is off, so it is GL_BACK in those cases too.
    GLint cullFace;
    bool depthTest;
    GLint depthFunc;
    bool depthWrites;
    bool blend;
    // Compared only when blend is true; the zeros in the other cases are fillers.
    GLint blendSource, blendDestination;
    bool alphaTest;
    GLint shading;
    bool stencil;
};

TEST_F(GLState, RenderModeFollowsTheFlagWord)
{
    // The pairs fix which blend wins when several bits are set: 0x400 beats 0x2000, 0x800 beats
    // 0x1000, and 0x1000 beats 0x40000. The depth function follows the blend: opaque modes use
    // GL_LESS, and blended ones GL_LEQUAL, so a blended pass can draw over a surface at the same
    // depth.
    const ModeCase cases[] = {
        {0, true, GL_BACK, true, GL_LESS, true, false, 0, 0, false, GL_SMOOTH, false},
        // Only RENDER_TOCAPTURE: ignored here.
        {0x4000, true, GL_BACK, true, GL_LESS, true, false, 0, 0, false, GL_SMOOTH, false},
        // Additive wins over alpha, and the alpha test stays off.
        {0x400 | 0x2000, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE, GL_ONE, false,
         GL_SMOOTH, false},
        {0x2000, true, GL_BACK, true, GL_LEQUAL, true, true, GL_SRC_ALPHA,
         GL_ONE_MINUS_SRC_ALPHA, true, GL_SMOOTH, false},
        {0x800 | 0x1000, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ZERO,
         GL_ONE_MINUS_SRC_COLOR, false, GL_SMOOTH, false},
        {0x1000 | 0x40000, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ZERO, GL_SRC_COLOR,
         false, GL_SMOOTH, false},
        {0x40000 | 0x8000, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE,
         GL_ONE_MINUS_SRC_COLOR, false, GL_FLAT, false},
        {0x40 | 0x100 | 0x200, false, GL_BACK, false, GL_LESS, false, false, 0, 0, false,
         GL_SMOOTH, false},
        {0x80 | 0x200 | 0x200000, true, GL_FRONT, true, GL_LESS, false, false, 0, 0, false,
         GL_SMOOTH, true},
    };
    for (const ModeCase& c : cases) {
        zintResetState(nullptr);
        // The reset leaves the alpha test on, and no case expects GL_DST_COLOR, so a mode that
        // failed to write either setting would be noticed.
        glDisable(GL_ALPHA_TEST);
        glBlendFunc(GL_DST_COLOR, GL_DST_COLOR);
        zintRenderMode(c.flags);
        // Adds the flag word to the message of any check that fails in the rest of this round.
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
        EXPECT_EQ(integer(GL_CULL_FACE_MODE), c.cullFace);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest);
        EXPECT_EQ(integer(GL_DEPTH_FUNC), c.depthFunc);
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), c.depthWrites);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(integer(GL_BLEND_SRC), c.blendSource);
            EXPECT_EQ(integer(GL_BLEND_DST), c.blendDestination);
        }
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest);
        if (c.alphaTest) {
            // The reset left GL_ALWAYS, so GL_GREATER must come from the mode.
            EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
        }
        EXPECT_EQ(integer(GL_SHADE_MODEL), c.shading);
        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), c.stencil);
        if (c.stencil) {
            // Together these write the stencil reference wherever a fragment passes the depth
            // test, whatever was stored there before.
            EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
            EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
        }
    }
    // The last case leaves the stencil test on.
    glDisable(GL_STENCIL_TEST);
}

TEST_F(GLState, ResetLeavesNoSecondTextureFromTheFrameBefore)
{
    // A pair binding as the arena leaves it: a green texture added on unit 1.
    const Texture white = makeTexture(1, 1, {{255, 255, 255, 255}}, TEX_NOMIPMAP);
    const Texture green = makeTexture(1, 1, {{0, 200, 0, 255}}, TEX_NOMIPMAP);
    zintTextureBindPair(&white, 0, &green, 0, RENDER_ADD);
    // If unit 1 stayed enabled, the green would be added to the quad below and the pixel would
    // read (128, 200, 0).
    zintResetState(black);
    zintOrthoCamera(0);
    glColor4f(0.5f, 0.0f, 0.0f, 1.0f);
    fillViewport();
    EXPECT_EQ(readPixel(320, 240), (Pixel{128, 0, 0, 255}));
    GLuint names[2] = {white.id, green.id};
    glDeleteTextures(2, names);
}

TEST_F(GLState, AdditiveModeAddsOnScreen)
{
    zintResetState(black);
    zintOrthoCamera(0);
    // Mode 0 uses GL_LESS and writes depth, so the second quad fails against the first and one
    // layer of 0.25 remains, 64. The additive mode ignores depth and sums both layers to 0.5, 128.
    const uint32_t modes[] = {0, RENDER_ADD | RENDER_NODEPTH};
    const GLubyte expected[] = {64, 128};
    for (int i = 0; i < 2; i++) {
        zintRenderMode(modes[i]);
        glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
        // Twice at the same depth: the second passes only without the depth test.
        for (int pass = 0; pass < 2; pass++) {
            fillViewport();
        }
        EXPECT_NEAR(readPixel(320, 240).r, expected[i], 1) << i;
        // Clears colour and depth, or the next mode would add to this picture.
        zintResetState(black);
        zintOrthoCamera(0);
    }
}

TEST_F(GLState, PushAndPopBringBackWhatTheySave)
{
    zintResetState(black);
    zintOrthoCamera(0);
    glMatrixMode(GL_TEXTURE);
    // A mark in the texture matrix, to be found again after the pop.
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glBlendFunc(GL_ONE, GL_ONE);

    zintPushState();
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    // Changes culling, depth test, blending and shading in one call, and also the blend function,
    // which the pop does not bring back.
    zintRenderMode(RENDER_NOCULL | RENDER_NODEPTH | RENDER_MUL | RENDER_FLAT);
    glEnable(GL_LIGHTING);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glViewport(1, 2, 3, 4);
    glTranslatef(7.0f, 0.0f, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The pop is entered with the projection matrix selected, so it must choose the matrix mode
    // itself before it restores a matrix; otherwise it would act on the wrong stack.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    zintPopState();

    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_TRUE(currentViewport() == zintLetterbox());
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[12], 0.5f);
    // Not saved: the projection matrix and the blend function stay as they were left.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // This is the identity loaded just before the pop, so a caller that changes the projection
    // between push and pop must set it again.
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_SRC_COLOR);

    // Drawing after the pop uses the colour from before the push.
    glDisable(GL_BLEND);
    fillViewport();
    // White is the colour the reset set; the 0.5 from inside the push would give about 128.
    EXPECT_EQ(readPixel(320, 240), (Pixel{255, 255, 255, 255}));
}

TEST_F(GLState, OverlayModeTurnsOffWhat2DDrawingMustNotHave)
{
    zintResetState(nullptr);
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_GEN_S);
    projectionShift = {0.5f, 0.5f, 0.0f};
    // Only the blend and the capture area are taken from these flags. Face culling and flat
    // shading are overridden, and the alpha test that RENDER_ALPHA turns on in zintRenderMode
    // stays off here.
    zintOverlayMode(RENDER_ALPHA | RENDER_CULLFRONT | RENDER_FLAT | RENDER_TOCAPTURE);
    for (GLenum capability : {GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST,
                              GL_TEXTURE_GEN_S, GL_NORMALIZE})
        EXPECT_FALSE(glIsEnabled(capability)) << std::hex << capability;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(nearPlane, -1.0f);
    EXPECT_EQ(farPlane, 1.0f);
    EXPECT_EQ(projectionShift.x, 0.0f);
    // RENDER_TOCAPTURE selects the capture area in place of the letterbox.
    EXPECT_TRUE(currentViewport() == (Viewport{0, 0, 512, 256}));
    // glOrtho(..., 1, -1): eye z maps to depth z unchanged.
    GLfloat m[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // The element is -2 / (far - near), and with near 1 and far -1 that is -2 / -2 = 1.
    EXPECT_EQ(m[10], 1.0f);
}

TEST_F(GLState, FogAndLightPresets)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    zintFog(grey, 2.0f, 30.0f);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(integer(GL_FOG_MODE), GL_LINEAR);
    GLfloat value[4] = {};
    glGetFloatv(GL_FOG_START, value);
    EXPECT_EQ(value[0], 2.0f);
    glGetFloatv(GL_FOG_END, value);
    EXPECT_EQ(value[0], 30.0f);
    glGetFloatv(GL_FOG_COLOR, value);
    EXPECT_EQ(value[0], 0.5f);

    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const Vec3 position = {1.0f, 2.0f, 3.0f};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL transforms a light position by the modelview matrix at the moment it is set, so x becomes
    // 1 + 10 = 11. The camera therefore has to be in place before zintLight, and moving it
    // afterwards does not move the light.
    glTranslatef(10.0f, 0.0f, 0.0f);
    zintLight(&position, orange, 4.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // Positional and placed by the modelview matrix of the call.
    glGetLightfv(GL_LIGHT0, GL_POSITION, value);
    EXPECT_EQ(value[0], 11.0f);
    EXPECT_EQ(value[3], 1.0f);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, value);
    // The linear term is 1 / range and the constant term 0, so the light is scaled by range /
    // distance: full strength at 4 units, double at 2.
    EXPECT_EQ(value[0], 0.25f);
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, value);
    EXPECT_EQ(value[0], 0.0f);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, value);
    EXPECT_EQ(value[0] + value[1] + value[2], 0.0f);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, value);
    EXPECT_EQ(value[1], 0.5f);
    // Takes the translation off again before the preset is undone.
    glLoadIdentity();
    zintResetState(nullptr);
    glDisable(GL_LIGHT0);
}

TEST_F(GLState, LightFallsOffAsRangeOverDistance)
{
    // A small square facing a grey light 2 units away. Diffuse and specular (shininess 0)
    // each give grey times grey times the attenuation range / 2.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // With attenuation range / 2, the two terms sum to 2 * 0.25 * range / 2 = range / 4. Range 1
    // gives 0.25 or 64, range 2 gives 0.5 or 128, and range 8 gives 2.0, which is clamped to 255.
    const struct {
        float range;
        int expected;
    } cases[] = {{1.0f, 64}, {2.0f, 128}, {8.0f, 255}};
    for (const auto& c : cases) {
        zintResetState(black);
        zintOrthoCamera(0);
        // nearPlane can be read only after the camera has set it; the reset leaves it at 0.
        const float z = nearPlane + 0.001f;
        const Vec3 position = {0.0f, 0.0f, z + 2.0f};
        zintLight(&position, grey, c.range);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        // The corners run counterclockwise seen from the light, because the reset leaves back
        // faces culled. Lighting is computed at the corners, and the square is so small that each
        // is practically 2 units from the light and faces it head on.
        glVertex3f(-0.01f, -0.01f, z);
        glVertex3f(0.01f, -0.01f, z);
        glVertex3f(0.01f, 0.01f, z);
        glVertex3f(-0.01f, 0.01f, z);
        glEnd();
        EXPECT_NEAR(readPixel(320, 240).r, c.expected, 2) << c.range;
    }
    zintResetState(nullptr);
    glDisable(GL_LIGHT0);
}
