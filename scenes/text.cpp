// The text scenes: a dark blue ground replaced by a full-screen picture layer, then the glyph
// word of the beat seen from just in front of the origin.
#include "scenes/text.h"

#include "compose/layers.h"
#include "direction/assets.h"
#include "render/camera.h"
#include "render/state.h"
#include "scenes/glyph_word.h"
#include "scenes/helpers.h"

#include <cmath>

// The picture layers replace the ground: to the capture area, no depth, no culling, no blend.
static const uint32_t LAYER_REPLACE = RENDER_TOCAPTURE | RENDER_NODEPTH | RENDER_NOCULL;  // 0x4140

static const float TWO_PI = 6.2831853f;

static void openText(float intensity)
{
    zintResetState(black);
    const float ground[4] = {0.1f * intensity, 0.1f * intensity, 0.2f * intensity, intensity};
    zintFillScreen(ground, RENDER_TOCAPTURE);
}

static void closeText(float a)
{
    nearPlane = 0.1f;
    farPlane = 200.0f;
    zintLookAtCamera(CameraEye{0.0f, 0.0f, 0.35f, 90.0f}, Vec3{0.0f, 0.0f, -1.0f},
                     RENDER_TOCAPTURE);
    sceneGlyphWord(a);
}

void sceneStrobeText(float a, float intensity)
{
    openText(intensity);
    // Full again every 1/128 pattern (eight times a beat), falling linearly; above 1 it is
    // clamped by GL, so the picture stays full for the first quarter of each strobe.
    const float strobe = 4.0f * intensity * (1.0f - fmodf(128.0f * a, 1.0f));
    zintImageLayer(valotpallot3, 4.0f * a, 0.0f, 1.0f, 2.0f, 2.0f, 0.0f, strobe, LAYER_REPLACE);
    closeText(a);
}

float zintFaceTextTiles(float a)
{
    return 48.0f + 47.9f * sinf(TWO_PI * a);
}

void sceneFaceText(float a, float intensity)
{
    openText(intensity);
    const float breathS = 2.2f * (0.6f + 0.4f * sinf(TWO_PI * a));
    const float breathT = 2.2f * (0.6f + 0.4f * cosf(TWO_PI * a));
    zintImageLayer(faceAtlas, 4.0f * (a + 0.1f), -0.25f, 1.1f, breathS, breathT,
                   1440.0f * (a + 0.1f), 0.5f * intensity, LAYER_REPLACE);
    // Multiplied onto the face at full colour whatever the intensity, circling by r.
    const float r = 0.1f + 0.1f * sinf(8.0f * TWO_PI * a);
    const float w = zintFaceTextTiles(a);
    zintImageLayer(palloteksture[0], r * sinf(TWO_PI * a), r * cosf(TWO_PI * a), 1.0f, w, w,
                   0.0f, 1.0f, LAYER_REPLACE | RENDER_MUL);  // 0x5140
    closeText(a);
}
