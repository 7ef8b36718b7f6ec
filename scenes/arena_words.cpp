// The arena and words sequence: the star layers' turn, the camera's closing field of view and
// the windows of the arena and the word.
#include "scenes/arena_words.h"

#include "compose/layers.h"
#include "direction/assets.h"
#include "render/camera.h"
#include "render/state.h"
#include "scenes/arena.h"
#include "scenes/glyph_word.h"
#include "scenes/helpers.h"

#include <cmath>

static const float pi = 3.14159265358979f;

static float frac(float x)
{
    return fmodf(x, 1.0f);
}

// The turn of the star layers: a climb and a swing to 270 degrees over 1.75 patterns from
// o + 8.25. The timeline only reaches the turn shifted by o = 8.5, from 16.75 to 18.5.
static float starAngle(float t)
{
    const float o = (t >= 16.5f && t < 18.5f) ? 8.5f : 0.0f;
    if (t >= o + 8.25f && t < o + 9.5f) {
        if (t < o + 9.0f) {
            const float climb = 1.5f * (t - (o + 8.25f));
            return 90.0f * climb * climb * climb;
        }
        const float swing = 1.0f - 2.0f * (t - (o + 9.0f));
        return 90.0f + 180.0f * (1.0f - swing * swing);
    }
    if (t >= o + 9.5f && t < o + 10.0f)
        return 270.0f;
    return (t >= 18.5f && t < 20.5f) ? 90.0f : 0.0f;
}

ArenaWordsPlan arenaWordsPlan(float t)
{
    ArenaWordsPlan plan;
    plan.starAngle = starAngle(t);
    plan.fov = 90.0f;
    if (t > 20.25f && t < 20.5f) {
        // Closes to nothing at 20.5: the arena fills the screen.
        const float close = 4.0f * (t - 20.25f);
        plan.fov = 90.0f * (1.0f - close * close * close * close);
    }
    plan.arena = (t >= 16.5f && t < 26.5f) || t >= 28.5f;
    plan.word = t < 18.5f || (t >= 24.5f && t < 28.5f) || t >= 30.5f;
    return plan;
}

// The three star layers, far to near: faster, smaller and brighter towards the front.
static const struct {
    float speed;    // the pan runs through speed * pi cycles per pattern
    float stretch;
    float alpha;    // times w
} starLayers[] = {
    {0.75f, 0.85f, 0.5f},
    {1.25f, 0.65f, 0.75f},
    {1.75f, 0.45f, 1.0f},
};

void sceneArenaWords(float t, float w)
{
    static const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const ArenaWordsPlan plan = arenaWordsPlan(t);

    zintResetState(black);
    zintFillScreen(opaqueBlack, RENDER_TOCAPTURE);
    for (const auto& layer : starLayers)
        zintImageLayer(stars, 2.0f * frac(layer.speed * pi * t) - 1.0f, 0.0f, 1.0f,
                       layer.stretch, layer.stretch, plan.starAngle, layer.alpha * w,
                       RENDER_TOCAPTURE | RENDER_NODEPTH | RENDER_ADD | RENDER_NOCULL);  // 0x4540

    const CameraEye eye = {0.0f, 0.0f, 0.35f, plan.fov};
    const Vec3 target = {0.0f, 0.0f, -1.0f};
    nearPlane = 0.1f;
    farPlane = 200.0f;
    zintLookAtCamera(eye, target, RENDER_TOCAPTURE);

    if (plan.arena)
        sceneArena(eye, target, t, (1.0f - frac(16.0f * t)) * w);
    if (plan.word)
        sceneGlyphWord(t);
}
