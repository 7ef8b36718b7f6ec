// Letterbox and capture viewports, the orthographic screen camera, the perspective projection
// and the look-at scene camera.
#include "render/camera.h"

#include "app/settings.h"
#include "render/state.h"

#include "platform/gl.h"

#include <cmath>

float nearPlane = 0.0f;
float farPlane = 0.0f;
Vec3 projectionShift = {0.0f, 0.0f, 0.0f};
Vec3 cameraUp = {0.0f, 1.0f, 0.0f};

// 1.6 one unit in the last place low: the picture keeps the production's exact widening.
static const double perspectiveAspect = 1.5999999999999999;

Viewport zintLetterbox()
{
    const int height = settings.screenHeight;
    return {0, (int)(height * 0.25 * 0.5), settings.screenWidth, (int)(height * 0.75)};
}

Viewport zintViewportFor(uint32_t flags)
{
    if (flags & RENDER_TOCAPTURE)
        return {0, 0, settings.captureWidth, settings.captureHeight};
    return zintLetterbox();
}

void zintViewport(uint32_t flags)
{
    const Viewport v = zintViewportFor(flags);
    glViewport(v.x, v.y, v.width, v.height);
}

// Identity texture matrix and the projection matrix made current and cleared.
static void beginProjection()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}

// Identity modelview, left current for the caller's drawing.
static void endProjection()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void zintOrthoCamera(uint32_t flags)
{
    if (nearPlane <= 0.0f && farPlane <= 0.0f) {
        nearPlane = 0.1f;
        farPlane = 10.0f;
    }
    zintViewport(flags);
    beginProjection();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -nearPlane, -farPlane);
    endProjection();
}

void zintPerspective(float fov, uint32_t flags)
{
    zintViewport(flags);
    beginProjection();
    glTranslatef(projectionShift.x, projectionShift.y, 0.0f);
    gluPerspective(fov, perspectiveAspect, nearPlane, farPlane);
    endProjection();
}

void zintLookAtCamera(CameraEye eye, Vec3 target, uint32_t flags)
{
    if (nearPlane <= 0.0f && farPlane <= 0.0f) {
        const Vec3 d = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
        const float distance = sqrtf(zintDot(&d, &d));
        // Far at twice the eye-target distance, near at a thousandth of that.
        const float far = distance + distance;
        nearPlane = far * 0.001f;
        farPlane = far;
    }
    const float fov = fabsf(eye.fov) == 0.0f ? 90.0f : eye.fov;
    zintPerspective(fov, flags);
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, cameraUp.x, cameraUp.y,
              cameraUp.z);
}
