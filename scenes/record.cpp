// The zooming pairs and the scratched record. Nothing persists between calls: the pair and
// its plain or inverted load are chosen anew from the scene time every frame.
#include "scenes/record.h"

#include "compose/layers.h"
#include "direction/assets.h"
#include "render/state.h"
#include "scenes/helpers.h"

#include <algorithm>
#include <cmath>

const float scratchTable[64] = {
    4, 3, 1.35f, 0, -2, -1.35f, -2, 2, -4, -3, 2, -1.35f, 2, -2, 2, 4,
    -3, 0, 2, 1.35f, -2, 0, 2, 1.35f, -4, -3, -0.2f, 0, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

// Additive, nearest-sampled and clamped, into the capture area, no depth, no culling (0x4543).
static const uint32_t kLayerFlags = RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH |
                                    RENDER_NOCULL | TEX_NEAREST | TEX_CLAMP;
static const float kPi = 3.14159265358979f;

static float frac(float x)
{
    return fmodf(x, 1.0f);
}

float recordAngle(float h)
{
    if (int(2.0f * h) % 2 == 0) {
        float v = scratchTable[int(frac(h) * 64.0f)];
        return 2.25f * (0.035f * v * (1.0f - frac(16.0f * h)) + 0.075f * sinf(16.0f * kPi * h) +
                        0.03f * v * sinf(12.0f * kPi * h));
    }
    float r = -(4.25f * frac(2.0f * h) + 0.25f);
    int sixteenth = int(16.0f * h) % 16;
    // A slow start into the back spin and a snap forward at its end.
    if (sixteenth == 8) {
        float rest = 1.0f - frac(16.0f * h);
        r *= 1.0f - rest * rest;
    }
    if (sixteenth == 15)
        r += 4.25f * frac(16.0f * h) * frac(16.0f * h);
    return r;
}

// n mod m in 0..m-1.
static int positiveRemainder(int n, int m)
{
    return (n % m + m) % m;
}

// Strength of a zoom layer at phase p (1 down to 0): 0.3 at both ends, full in between.
static float zoomStrength(float p)
{
    float x = 2.0f * (1.0f - p);
    if (x > 1.0f)
        x = 2.0f - x;
    return std::min(1.0f, 25.0f * x * x + 0.3f);
}

ZoomLayers zoomRecordLayers(float a, float intensity, float recordScale)
{
    float h = 2.0f * a;
    ZoomLayers out;
    if (h >= 4.0f) {
        float phase = recordScale * (1.05f - 0.0875f * sinf(4.0f * kPi * h));
        float turns = recordAngle(h) + 0.33f;
        for (int i = 0; i < 2; i++) {
            out.texture[i] = recordTexture;
            out.scale[i] = phase;
            out.turns[i] = turns;
        }
        // The second layer is still drawn, adding nothing.
        out.strength[0] = intensity;
        out.strength[1] = 0.0f;
        return out;
    }
    const float zoom = 5.0f;
    // Wrapped into range also for a negative time, where a plain remainder would index
    // before the pair table; for the times the timeline hands in it is the plain remainder.
    int row = positiveRemainder(int(h), 4);
    int inverted = positiveRemainder(int(32.0f * h), 2);
    int strobe = int(64.0f * h) % 2 != 0;
    for (int i = 0; i < 2; i++) {
        float phase = std::max(0.0f, 1.0f - 2.0f * frac(h + 0.5f * float(i)));
        out.texture[i] = pair_images[row * 4 + i * 2 + inverted];
        out.scale[i] = zoom * phase;
        out.turns[i] = 1.0f - phase;
        out.strength[i] = strobe ? 0.0f : zoomStrength(phase) * intensity;
    }
    return out;
}

void sceneZoomRecord(float a, float intensity, float recordScale, int clearFirst)
{
    if (clearFirst == 1) {
        const float background[4] = {0.02f * intensity, 0.04f * intensity, 0.1f * intensity, 1.0f};
        zintResetState(black);
        zintFillScreen(background, RENDER_TOCAPTURE);
    }
    ZoomLayers layers = zoomRecordLayers(a, intensity, recordScale);
    for (int i = 0; i < 2; i++)
        zintImageLayer(layers.texture[i], 0.0f, 0.0f, 1.0f, layers.scale[i], layers.scale[i],
                       90.0f * layers.turns[i], layers.strength[i], kLayerFlags);
}
