// The fixed-function GL state every scene frame starts from, and the presets drawing code
// selects with one flag word: blending, depth, culling, shading and stencil, the 2D overlay
// set-up, linear fog and one positional light.
#pragma once
#include "render/numeric.h"

#include <cstdint>

// Render-mode bits of the shared flag word; texture bits (TEX_*) and the mesh build bit live
// in the same word, and each consumer reads only its own.
constexpr uint32_t RENDER_NOCULL = 0x40;       // no face culling
constexpr uint32_t RENDER_CULLFRONT = 0x80;    // cull front faces instead of back faces
constexpr uint32_t RENDER_NODEPTH = 0x100;     // no depth test, no depth writes
constexpr uint32_t RENDER_NOZWRITE = 0x200;    // depth test without depth writes
constexpr uint32_t RENDER_ADD = 0x400;         // blend ONE, ONE
constexpr uint32_t RENDER_INVMUL = 0x800;      // blend ZERO, ONE_MINUS_SRC_COLOR
constexpr uint32_t RENDER_MUL = 0x1000;        // blend ZERO, SRC_COLOR
constexpr uint32_t RENDER_ALPHA = 0x2000;      // blend SRC_ALPHA, ONE_MINUS_SRC_ALPHA, alpha > 0
constexpr uint32_t RENDER_TOCAPTURE = 0x4000;  // cameras draw into the capture area
constexpr uint32_t RENDER_FLAT = 0x8000;       // flat shading
constexpr uint32_t RENDER_SCREEN = 0x40000;    // blend ONE, ONE_MINUS_SRC_COLOR
constexpr uint32_t RENDER_STENCIL = 0x200000;  // write 1 into the stencil wherever drawn
// The bits zintRenderMode honours: all of the above but RENDER_TOCAPTURE.
constexpr uint32_t RENDER_PRESET_MASK = 0x24BFC0;

// Opaque black (0, 0, 0, 1). As the background of zintResetState/zintBeginFrame its address
// means "clear only, draw no background quad".
extern const float black[4];

// Known fixed-function state, the camera globals reset; with a background, also
// zintBeginFrame. Null leaves the viewport and the buffers untouched.
void zintResetState(const float* background);
// Letterbox viewport, whole window cleared to black; then, unless background is `black`,
// the background colour added over the letterbox.
void zintBeginFrame(const float* background);
// The -1..1 square (clockwise from the top left) just inside the near plane: fills the
// viewport under zintOrthoCamera with the current colour and state.
void zintScreenSquare();
// Adds colour over the letterbox under the ortho camera (fog, texturing, culling, depth test
// and lighting off, blending ONE, ONE); the state is left so, for the caller to restore.
void zintAddToLetterbox(const float* colour);
// Saves the attribute groups drawing code changes, the texture and modelview matrices.
void zintPushState();
// Restores what zintPushState saved; GL_MODELVIEW stays the matrix mode.
void zintPopState();
// Blending from the first of RENDER_ADD, _INVMUL, _MUL, _ALPHA, _SCREEN in flags (off for
// none); returns the bit that decided, or 0. No alpha test, no depth function.
uint32_t zintBlendMode(uint32_t flags);
// Culling, depth, blending, shading and stencil from the RENDER_* bits of flags.
void zintRenderMode(uint32_t flags);
// zintRenderMode, then everything off that 2D drawing must not have, and the ortho camera.
void zintOverlayMode(uint32_t flags);
// Linear fog of colour (four floats) from start to end.
void zintFog(const float* colour, float start, float end);
// One positional light at position (under the current modelview), falling off as range/d.
void zintLight(const Vec3* position, const float* colour, float range);
