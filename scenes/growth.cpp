// The growth cloud scene and its credit panel.
#include "scenes/growth.h"

#include "app/arena.h"
#include "compose/layers.h"
#include "direction/assets.h"
#include "geometry/growth.h"
#include "geometry/sprites.h"
#include "render/camera.h"
#include "render/numeric.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "sound/music.h"

#include "platform/gl.h"

#include <cmath>

static const float pi = (float)M_PI;

// The panel's window, open at both ends: one image per pattern from its start.
static const float creditsStart = 10.5f;
static const float creditsEnd = 14.5f;

// Where the marker sizes run: the first 16384 entries, however many points the aggregate has.
static const int markerSpan = 16384;
static const int markerCount = 20;

float growthMusicLevel(const float bands[2])
{
    const float bass = bands[0] * 0.5f;
    const float mid = bands[1] * 0.5f;
    return zintClamp01(0.66f * bass * bass * bass + 0.33f * mid * mid * mid);
}

int creditsImageIndex(float a)
{
    if (!(a > creditsStart && a < creditsEnd))
        return -1;
    if (a < 11.5f)
        return 0;
    if (a < 12.5f)
        return 1;
    if (a < 13.5f)
        return 2;
    return 3;
}

// Where the panel's slide stands: 0 at the start of each pattern of the window.
static float creditsPhase(float a)
{
    return fmodf(a - creditsStart, 1.0f);
}

float creditsLevel(float a, float strength)
{
    if (creditsImageIndex(a) < 0)
        return 0.0f;
    // A triangle over each pattern, peaking at its middle; the panel shows only near the peak.
    float f = 2.0f * creditsPhase(a);
    if (f > 1.0f)
        f = 2.0f - f;
    return zintClamp01(3.0f * f - 1.75f) * strength;
}

void creditsPanel(float a, float strength)
{
    const int image = creditsImageIndex(a);
    if (image < 0)
        return;
    const float g = creditsLevel(a, strength);
    // RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL | TEX_CLAMP (0x4542)
    zintImageLayer(credit_images[image], 0.4f - 0.7f * creditsPhase(a), 0.0f, 1.0f, 1.25f, 2.5f,
                   0.0f, g, RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL |
                                TEX_CLAMP);
}

void growthSpriteSizes(float a, float* sizes, int count)
{
    for (int i = 0; i < count; i++)
        sizes[i] = 0.001f * (1.2f + 0.5f * sinf((8.0f * pi * a + 0.3f * (float)i) / 4.0f));
    for (int j = 0; j < markerCount; j++) {
        const int c = (int)((float)markerSpan * fmodf(0.0375f * (a + 0.5f * (float)j), 1.0f));
        // c of 0 or 1 enlarges nothing: index 0 is never a marker. The bound on count only
        // matters for a list shorter than the span, which the aggregate never is.
        if (c - 1 > 0 && c - 1 < markerSpan && c - 1 < count)
            sizes[c - 1] *= 4000.0f;
    }
}

const Texture* growthSpriteAtlas(float a)
{
    return (a >= 22.5f && a < 23.0f) ? cfaceAtlas : faceAtlas;
}

void sceneGrowthCloud(float a, float x)
{
    const float background[4] = {0.1f * x, 0.1f * x, 0.2f * x, 1.0f};
    x *= growthMusicLevel(spectrumBands);
    const float r = 1.0f - (1.0f - x) * (1.0f - x);

    zintResetState(black);
    zintFillScreen(background, RENDER_TOCAPTURE);

    // The backdrop twice, added: a fainter copy lagging slightly behind the first.
    // RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL (0x4540)
    const uint32_t backdropFlags = RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL;
    glColor4f(0.875f * r, 0.875f * r, 0.875f * r, 1.0f);
    zintWarpLayer(a8zm, 16, 9, 3.0f * a, warpWobble, 0.5f, 0.5f, backdropFlags);
    glColor4f(0.325f * r, 0.325f * r, 0.325f * r, 1.0f);
    zintWarpLayer(a8zm, 16, 9, 3.0f * (a - 0.0643f), warpWobble, 0.5f, 0.5f, backdropFlags);

    creditsPanel(a, 0.5f * x * r);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // The view always aims at the origin; the target's distance jumps to 0.98 of the eye's at
    // every half pattern and relaxes to 0.48, which moves the depth scale of the sprite blur.
    const float radius = 8.0f + 2.0f * sinf(0.3f * pi * a);
    const float orbit = 0.06125f * pi * a + 1.5f;
    const Vec3 eye = {radius * sinf(orbit), 0.375f * radius * sinf(0.8f * pi * a) - 2.25f,
                      radius * cosf(orbit)};
    const float s = 0.5f * zintHalfDecay(a, 0.15f) + 0.48f;
    const Vec3 target = {s * eye.x, s * eye.y, s * eye.z};
    zintVec3Set(&cameraUp, 0.1f, 0.9f, 0.2f);
    nearPlane = 0.1f;
    farPlane = 200.0f;
    // Moves the picture's centre right and down.
    zintVec3Set(&projectionShift, 0.236f, -0.236f, 0.0f);
    zintLookAtCamera(CameraEye{eye.x, eye.y, eye.z, 120.0f}, target, RENDER_TOCAPTURE);

    // Sprites of brightness 0 would still cover the background with their alpha as black
    // faces; in silence the cloud is meant to vanish, so it is not drawn at all.
    if (x * x > 0.0f) {
        float* sizes = (float*)tempmalloc((uint32_t)(growthCount * sizeof(float)));
        growthSpriteSizes(a, sizes, growthCount);
        zintSprites(growthPoints, sizes, growthShading, growthCount, &eye, &target,
                    growthSpriteAtlas(a), 0.1f, 0.65f, x * x, SPRITE_BLUR | SPRITE_SORT,
                    RENDER_ALPHA | RENDER_NODEPTH);
        tmpfree(sizes);
    }

    // Over the sprites again, pulsing eight times per pattern.
    creditsPanel(a, 0.35f * x * r * (0.5f + 0.5f * sinf(16.0f * pi * a)));
}
