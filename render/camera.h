// The three cameras of the production and the two viewports they draw into: the letterbox
// (full width, the middle three quarters of the height) and the capture area in the lower
// left corner (with RENDER_TOCAPTURE). Every camera resets the texture matrix and leaves an
// identity modelview current.
#pragma once
#include "render/numeric.h"

#include <cstdint>

// Near and far distances; when both are <= 0 the next camera derives them.
extern float nearPlane;
extern float farPlane;
// x and y shift the perspective picture in clip space; z is unused.
extern Vec3 projectionShift;
// Up vector of zintLookAtCamera.
extern Vec3 cameraUp;

// Eye position and vertical field of view in degrees (0 means 90).
struct CameraEye {
    float x, y, z, fov;
};

// A viewport rectangle in window pixels.
struct Viewport {
    int x, y, width, height;
};

// The letterbox of the current settings: (0, trunc(h / 8), w, trunc(h * 3 / 4)).
Viewport zintLetterbox();
// The capture area with RENDER_TOCAPTURE in flags, the letterbox otherwise.
Viewport zintViewportFor(uint32_t flags);
// glViewport to zintViewportFor(flags).
void zintViewport(uint32_t flags);
// x and y from -1 to 1 cover the viewport; planes default to 0.1 and 10.
void zintOrthoCamera(uint32_t flags);
// Perspective projection only (aspect 1.6, shifted by projectionShift); planes as they are.
void zintPerspective(float fov, uint32_t flags);
// The scene camera: planes derived from the eye-target distance if unset, then look at target.
void zintLookAtCamera(CameraEye eye, Vec3 target, uint32_t flags);
