// The viewport rule of the three cameras, the planes they derive, and the matrices they leave.
#include "app/settings.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <GL/gl.h>

#include <cmath>

// Drives the cameras against a real GL context and reads the viewport and matrices back from GL,
// so what is judged is the state a later draw would see. Sizes come in through the global
// settings, and the planes, shift and up vector through globals that outlive a single camera call.
// zintResetState stands for the start of a frame: it clears those globals, so a test that wants
// its own values writes them after the reset and before the camera. The first camera after a reset
// fills in planes that are still unset, and later cameras reuse them.
class Cameras : public GLTest {};

static Viewport currentViewport()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// GL returns the matrix column by column, so a translation sits in elements 12 to 14 and m must
// have room for 16 values.
static void matrix(GLenum which, GLfloat m[16])
{
    glGetFloatv(which, m);
}

static void expectIdentity(GLenum which)
{
    GLfloat m[16];
    matrix(which, m);
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5. Exact comparison works
    // because an identity load involves no rounding.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << std::hex << which << " element " << i;
}

TEST_F(Cameras, ViewportIsTheLetterboxOrTheCaptureArea)
{
    // The letterbox is 9/16 of the width, with the leftover rows split evenly: 640 gives 360 rows,
    // and (480 - 360) / 2 puts the lower edge at 60.
    const struct {
        Viewport letterbox, capture;
    } expected[] = {
        {{0, 60, 640, 360}, {0, 0, 512, 256}},
        {{0, 75, 800, 450}, {0, 0, 512, 512}},
        {{0, 96, 1024, 576}, {0, 0, 1024, 512}},
    };
    // Each camera with each flag word; no bit but RENDER_TOCAPTURE matters.
    void (*const cameras[])(uint32_t) = {
        zintOrthoCamera,
        [](uint32_t flags) { zintPerspective(60.0f, flags); },
        [](uint32_t flags) { zintLookAtCamera({0.0f, 0.0f, 5.0f, 0.0f}, {0, 0, 0}, flags); },
    };
    for (int s = 0; s < 3; s++) {
        settings.screenWidth = screenSizes[s].width;
        settings.screenHeight = screenSizes[s].height;
        settings.captureWidth = screenSizes[s].captureWidth;
        settings.captureHeight = screenSizes[s].captureHeight;
        for (auto camera : cameras) {
            for (uint32_t flags : {0u, RENDER_ADD | RENDER_NODEPTH | 0x3Fu}) {
                // The reset passes no background and so leaves the viewport alone. Because
                // letterbox and capture calls alternate, a camera that failed to set its viewport
                // would be caught with the rectangle of the call before.
                zintResetState(nullptr);
                camera(flags);
                const Viewport v = currentViewport();
                EXPECT_EQ(v.x, 0) << s;
                EXPECT_EQ(v.y, expected[s].letterbox.y) << s;
                EXPECT_EQ(v.width, expected[s].letterbox.width) << s;
                EXPECT_EQ(v.height, expected[s].letterbox.height) << s;
                zintResetState(nullptr);
                camera(flags | RENDER_TOCAPTURE);
                const Viewport c = currentViewport();
                EXPECT_EQ(c.x + c.y, 0) << s;
                EXPECT_EQ(c.width, expected[s].capture.width) << s;
                EXPECT_EQ(c.height, expected[s].capture.height) << s;
            }
        }
    }
}

TEST_F(Cameras, FirstCameraOfAFrameDerivesThePlanesAndTheNextKeepsThem)
{
    zintResetState(nullptr);
    // The planes follow from the distance between eye and target: far is twice the distance and
    // near a five-hundredth of it, so 10 gives 20 and 0.02. The fourth eye component is the field
    // of view in degrees.
    zintLookAtCamera({0.0f, 0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(nearPlane, 0.02f);
    EXPECT_FLOAT_EQ(farPlane, 20.0f);
    // fov 0 means 90: the vertical focal length is 1/tan(45) = 1, the horizontal 1/1.6.
    GLfloat p[16];
    matrix(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1.0f, 1e-6);
    // The horizontal scale uses an aspect of 1.6, not the 640 / 360 of the letterbox, so pixel
    // positions computed by hand must use 1.6 too.
    EXPECT_NEAR(p[0], 1.0f / 1.6f, 1e-6);
    EXPECT_NEAR(p[10], (20.0f + 0.02f) / (0.02f - 20.0f), 1e-5);
    EXPECT_NEAR(p[14], 2.0f * 20.0f * 0.02f / (0.02f - 20.0f), 1e-6);
    // The eye at z = 10 looking at the origin: the world moves 10 away.
    GLfloat m[16];
    matrix(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[14], -10.0f);
    expectIdentity(GL_TEXTURE_MATRIX);

    // A distance of 100 would derive 0.2 and 200, but the planes are already set and stay. The
    // field of view is still taken from this call: half of 60 degrees gives 1/tan(30), about
    // 1.732.
    zintLookAtCamera({0.0f, 0.0f, 100.0f, 60.0f}, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(nearPlane, 0.02f);
    EXPECT_FLOAT_EQ(farPlane, 20.0f);
    matrix(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1.0f / std::tan(30.0 * M_PI / 180.0), 1e-5);

    // The next frame derives again.
    zintResetState(nullptr);
    // The distance is the 3-4-5 hypotenuse, 5, hence 10 and 0.01.
    zintLookAtCamera({3.0f, 4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(farPlane, 10.0f);
    EXPECT_FLOAT_EQ(nearPlane, 0.01f);
}

TEST_F(Cameras, PlanesASceneSetsAreKept)
{
    zintResetState(nullptr);
    // These must come after the reset, which would put them back to 0. The eye is 1.35 from its
    // target, so derived planes would be 0.0027 and 2.7 and could not be mistaken for these.
    nearPlane = 0.1f;
    farPlane = 200.0f;
    zintLookAtCamera({0.0f, 0.0f, 0.35f, 90.0f}, {0.0f, 0.0f, -1.0f}, RENDER_TOCAPTURE);
    EXPECT_EQ(nearPlane, 0.1f);
    EXPECT_EQ(farPlane, 200.0f);
}

TEST_F(Cameras, OrthoCameraAfterAResetFixesThePlanesForTheFrame)
{
    zintResetState(nullptr);
    // Leaves the texture matrix scaled and selected, so the identity and matrix mode checks below
    // pass only if the camera itself resets both.
    glMatrixMode(GL_TEXTURE);
    glScalef(2.0f, 2.0f, 2.0f);
    zintOrthoCamera(0);
    EXPECT_EQ(nearPlane, 0.1f);
    EXPECT_EQ(farPlane, 10.0f);
    EXPECT_EQ(currentViewport().y, 60);
    expectIdentity(GL_TEXTURE_MATRIX);
    expectIdentity(GL_MODELVIEW_MATRIX);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // On its own this camera would derive 0.02 and 20; the orthographic planes are non-zero and
    // therefore win.
    zintLookAtCamera({0.0f, 0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(nearPlane, 0.1f);
    EXPECT_EQ(farPlane, 10.0f);
}

TEST_F(Cameras, ProjectionShiftMovesThePictureInClipSpace)
{
    zintResetState(nullptr);
    nearPlane = 1.0f;
    farPlane = 10.0f;
    projectionShift = {0.25f, -0.5f, 7.0f};
    zintPerspective(90.0f, 0);
    GLfloat p[16];
    matrix(GL_PROJECTION_MATRIX, p);
    // Clip x gains 0.25 w and clip y -0.5 w, with w = -z.
    EXPECT_FLOAT_EQ(p[8], -0.25f);
    EXPECT_FLOAT_EQ(p[9], 0.5f);
    EXPECT_EQ(p[12], 0.0f);
}

TEST_F(Cameras, LookAtShowsTheTargetInTheMiddleOfTheLetterbox)
{
    zintResetState(black);
    // Set after the reset, which restores +y as the up vector.
    cameraUp = {1.0f, 0.0f, 0.0f};
    zintLookAtCamera({0.0f, 0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0);
    zintRenderMode(RENDER_NOCULL);
    // A small square at the target, and a marker on +y: with x as the up vector, +y is on
    // the left of the picture.
    glColor3f(1.0f, 1.0f, 1.0f);
    glRectf(-0.1f, -0.1f, 0.1f, 0.1f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRectf(-0.1f, 1.9f, 0.1f, 2.1f);
    EXPECT_EQ(readPixel(320, 240), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(320, 200), (Pixel{0, 0, 0, 255}));
    // Half the letterbox height is tan(45) * 4 = 4 units; 2 units along up... on the left.
    const int marker = 320 - int(2.0f / (4.0f * 1.6f) * 320.0f);
    EXPECT_EQ(readPixel(marker, 240), (Pixel{0, 255, 0, 255}));
    saveBackBuffer("lookat_camera");
}
