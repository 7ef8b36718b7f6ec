// The overlay stage. Every overlay is one row of the table at the end of this file: its
// number, the windows it may draw in and the function that decides the rest (beat
// conditions, strengths) and plans its calls. The rows run in order, each drawing over the
// ones before.
#include "direction/overlays.h"

#include "direction/assets.h"
#include "render/state.h"

#include "platform/gl.h"

#include <algorithm>
#include <cmath>

static const float kPi = 3.14159265358979f;

// Flag words: the capture area always; additive, multiplying or alpha-blended, without depth
// test or culling; some with the texture clamped.
static const uint32_t kAdd = 0x4540;         // RENDER_TOCAPTURE | RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL
static const uint32_t kAddClamp = 0x4542;    // the same | TEX_CLAMP
static const uint32_t kMul = 0x5140;         // RENDER_TOCAPTURE | RENDER_MUL | RENDER_NODEPTH | RENDER_NOCULL
static const uint32_t kMulClamp = 0x5142;    // the same | TEX_CLAMP
static const uint32_t kAlpha = 0x6140;       // RENDER_TOCAPTURE | RENDER_ALPHA | RENDER_NODEPTH | RENDER_NOCULL
static const uint32_t kAlphaClamp = 0x6142;  // the same | TEX_CLAMP

// What every overlay function gets.
struct OverlayFrame {
    FramePlan* plan;
    float t;
    float* glowGain;
    int number;
};

static float square(float x)
{
    return x * x;
}

static float cube(float x)
{
    return x * x * x;
}

static void image(const OverlayFrame& o, Texture* const* texture, float panS, float panT,
                  float zoom, float stretchS, float stretchT, float angle, float alpha,
                  uint32_t flags)
{
    planLayer(o.plan, STAGE_OVERLAYS, o.number, CALL_IMAGE_LAYER, texture, panS, panT, zoom,
              stretchS, stretchT, angle, alpha, flags);
}

static void placed(const OverlayFrame& o, Texture* const* texture, float moveX, float moveY,
                   float zoom, float stretchS, float stretchT, float angle, float alpha,
                   uint32_t flags)
{
    planLayer(o.plan, STAGE_OVERLAYS, o.number, CALL_PLACED_LAYER, texture, moveX, moveY, zoom,
              stretchS, stretchT, angle, alpha, flags);
}

static void colour(const OverlayFrame& o, float r, float g, float b, float a)
{
    PlanCall* call = planCall(o.plan, STAGE_OVERLAYS, o.number, CALL_COLOUR);
    for (float value : {r, g, b, a})
        planFloat(call, value);
}

// ttest1 or ttest3 through the scrolling ripple, with the current colour.
static void scrollingWarp(const OverlayFrame& o, Texture* const* texture, float phase,
                          uint32_t flags)
{
    PlanCall* call = planCall(o.plan, STAGE_OVERLAYS, o.number, CALL_WARP_LAYER);
    planTexture(call, texture);
    planInt(call, 16);
    planInt(call, 9);
    planFloat(call, phase);
    planWarp(call, 1);
    planFloat(call, 1.0f);
    planFloat(call, 1.0f);
    planInt(call, int(flags));
}

// 1. Warped test images, faded with the glow; after t = 39 only in the first half of every
// pattern.
static void warpedTestImages(const OverlayFrame& o)
{
    float t = o.t;
    float k = 0.5f * *o.glowGain;
    if (t > 39.0f)
        k = std::max(0.0f, k * (1.0f - 2.0f * planFrac(t - 39.0f)));
    // The warp layer draws with the current colour, and must not lose dark texels.
    PlanCall* call = planCall(o.plan, STAGE_OVERLAYS, o.number, CALL_DISABLE_ALPHA_TEST);
    planInt(call, GL_ALPHA_TEST);
    colour(o, k, k, k, k);
    scrollingWarp(o, &ttest[0], t + 0.15f, kAdd);
    colour(o, 1.0f, 1.0f, 1.0f, 1.0f);
    scrollingWarp(o, &ttest[2], 2.0f * t + 0.3f, kMul);
}

// 2. Spinning photo, strobing at 64 per pattern.
static void spinningPhoto(const OverlayFrame& o)
{
    float t = o.t;
    int everyQuarter = o.t >= 22.5f && o.t < 28.5f;
    if ((planStep(4, t) % 2 == 0 || everyQuarter) && planStep(64, t) % 2 == 0)
        placed(o, &photo_images[34], 0, 0, 1, 0.825f, 0.825f, 1440.0f * t, 1.0f, kMulClamp);
}

// 3. Squashed alien, on odd 32nds, cycling through the three.
static void squashedAlien(const OverlayFrame& o)
{
    float t = o.t;
    if (planStep(32, t) % 2 == 0)
        return;
    float s = 0.5f + 0.5f * sinf(8.0f * kPi * t);
    placed(o, &alien_images[planStep(24, t) % 3], 0, 0, 1, 3.0f - 2.0f * s, 1.5f - s, 0, 1.0f,
           kMulClamp);
}

// 4. Alien trio: one alien per 32nd, or all three fading together after t = 36.5.
static void alienTrio(const OverlayFrame& o)
{
    float t = o.t;
    int n = planStep(32, t) % 4;
    float d = planDecay(32, t);
    float pc = n == 1 ? d : 0.0f;
    float c64 = n == 0 ? d : 0.0f;
    float amiga = n == 3 ? d : 0.0f;
    if (t > 36.5f) {
        float k = square(1.0f - 2.0f * planFrac(t - 36.5f));
        *o.glowGain += 0.1f * square(square(k));
        pc = c64 = amiga = 0.35f * k;
    }
    if ((t > 8.0f && t < 34.5f) || t > 35.5f) {
        placed(o, &alien_images[1], -0.55f, 0, 1, 2.625f, 1.3125f, 0, pc, kAddClamp);
        placed(o, &alien_images[2], 0.55f, 0, 1, 2.625f, 1.3125f, 0, amiga, kAddClamp);
    }
    if (t < 8.0f || t >= 34.5f)
        placed(o, &alien_images[0], 0, 0, 1, 2.625f, 1.3125f, 0, c64, kAddClamp);
}

// 5. Spiral flash on beats 0, 1, 8 and 9.
static void spiralFlash(const OverlayFrame& o)
{
    float t = o.t;
    int eighth = planStep(8, t) % 8;
    if (eighth == 0 || eighth == 4)
        image(o, &spiral2b, 0, 0, 1, 0.75f, 0.75f, 5760.0f * t,
              0.5f * square(planDecay(8, t)), kAdd);
}

// 6. Echo trail of eight shrinking copies on beats 0 and 8.
static void echoTrail(const OverlayFrame& o)
{
    float t = o.t;
    int beat = planStep(16, t) % 16;
    if (beat != 0 && beat != 8)
        return;
    float s = (0.5f + 0.5f * sinf(128.0f * kPi * t)) * std::min(1.0f, 1.5f * planDecay(16, t));
    float offset = beat == 0 ? 0.0f : 0.25f;
    for (int i = 0; i < 8; i++) {
        float w = 1.0f - float(i) / 8.0f;
        image(o, &bbex, (0.1f - 0.15f * planFrac(16.0f * t)) * (1.0f - w) * 0.5f,
              0.125f - offset, 1, offset + 0.5f - 0.00975f * float(i), 0.345f - 0.00975f * float(i),
              0, s * w * w, kAlpha);
    }
}

// 7. Photo flicker: a new photo every 64th, still, spinning or sliding by half pattern.
static void photoFlicker(const OverlayFrame& o)
{
    float t = o.t;
    float q = 0.75f * planDecay(128, t);
    if (t >= 19.25f && t < 19.75f)
        q *= square(1.0f - 2.0f * (t - 19.25f));
    else if (t >= 19.75f && t < 20.5f)
        q = 0.0f;
    int j = planStep(64, t) % 48;
    const float z = 1.51875f;  // 1.125 x 1.35
    if (int(t - 14.5f) % 2 == 0)
        image(o, &photo_images[j], 0, 0, 1, z, z, 0, q, kAddClamp);
    else if (int(2.0f * (t - 14.5f)) % 2 == 0)
        image(o, &photo_images[j / 2], 0, 0, 1, z, z, -2160.0f * t, q, kAddClamp);
    else
        image(o, &photo_images[j / 2], 1.5f * (planFrac(12.0f * t) - 0.5f), 0, 1, z, z, 0, q,
              kAddClamp);
}

// Frame sequences of the film strips and the animations, 1-based.
static const int seqA[8] = {3, 1, 4, 5, 2, 1, 4, 1};
static const int seqB[8] = {1, 2, 3, 4, 5, 6, 7, 5};
static const int seqC[2] = {1, 2};
static const int seqD[6] = {1, 2, 3, 4, 3, 2};

// Where the film strips show an animation between them: ani00 or ani02, or ani01.
static const Window aniWindows[] = {{16.5f, 20.5f, HALF_OPEN}, {24.5f, 26.5f, HALF_OPEN},
                                    {32.5f, INFINITY, HALF_OPEN}};
static const Window ani01Windows[] = {{8, 10, HALF_OPEN}, {26.5f, 28.5f, OPEN}};

// 8. Film strips left and right, mirrored every other quarter, with an animation between.
static void filmStrips(const OverlayFrame& o)
{
    float t = o.t;
    float s = square(2.0f * square(planDecay(64, t)) - 0.75f);
    float r = 1.0f;
    if (t < 4.0f)
        r = square(4.0f * (t - 3.75f));
    else if (t > 14.25f && t < 14.5f)
        r = square(4.0f * (t - 14.25f));
    // Pushes the two strips apart at the end of the window.
    float e = 0.0f;
    if (t >= 18.125f && t < 18.5f)
        e = square(square(2.66666667f * (t - 18.125f)));
    float m = planStep(4, t) % 2 != 0 ? -1.0f : 1.0f;
    int frame = planStep(64, t) % 8;
    image(o, &f_images[seqA[frame] - 1], -(e + 0.45f), 0, 1, 1.75f * m, 1.75f, 0, 0.85f * s * r,
          kAddClamp);
    image(o, &ff_images[seqB[frame] - 1], e + 0.45f, 0, 1, 1.75f * m, 1.75f, 0, 0.85f * s * r,
          kAddClamp);
    if (planInside(aniWindows, 3, t)) {
        int c = seqC[planStep(16, t) % 2] - 1;
        if (t > 24.5f)
            c = seqC[planStep(32, t) % 2] - 1;
        Texture* const* texture = t < 34.5f ? &ani00_images[c] : &ani02_images[c];
        image(o, texture, 0, 0, 1, 1.75f * m, 1.75f, 0, s, kAddClamp);
    } else if (planInside(ani01Windows, 2, t) && planStep(4, t) % 2 == 0) {
        image(o, &ani01_images[seqD[planStep(48, t) % 6] - 1], 0, 0.3f, 1, 2.25f, 2.25f, 0, s,
              kAddClamp);
    }
}

// 9. Rotating pattern, blown up to fill the screen at the ends of its windows.
static void rotatingPattern(const OverlayFrame& o)
{
    float t = o.t;
    float s = 1.0f;
    if (t < 0.5f)
        s = 2.0f - square(2.0f * t);
    else if (t >= 3.75f && t < 4.0f)
        s = 127.0f * square(4.0f * (t - 3.75f)) + 1.0f;
    else if (t >= 10.25f && t < 10.5f)
        s = 127.0f * square(4.0f * (t - 10.25f)) + 1.0f;
    else if (t >= 10.5f && t < 14.25f)
        s = 1.4f + 0.1f * sinf(3.0f * kPi * t);
    else if (t >= 14.25f && t < 14.5f)
        s = 1.4f + 0.1f * sinf(3.0f * kPi * t) + 127.0f * square(4.0f * (t - 14.25f));
    else if (t >= 20.25f && t < 20.5f)
        s = 127.0f * square(4.0f * (t - 20.25f)) + 1.0f;
    placed(o, t < 10.5f ? &palloteksture[1] : &palloteksture[2], 0, 0, 1, 0.3f * s, 0.3f * s,
           90.0f * t, 1.0f, kMul);
}

// 10. Twin spinners on odd beats, as strong as the glow.
static void twinSpinners(const OverlayFrame& o)
{
    float t = o.t;
    if (planStep(16, t) % 2 == 0)
        return;
    float x = 1.0f - cube(planFrac(16.0f * t));
    float a = planDecay(128, t) * 1.5f * x * *o.glowGain;
    for (float side : {-0.4f, 0.4f})
        placed(o, &photo_images[35], side, 0, 0.8f, 1.6f, 1.6f, -2880.0f * t, a, kAddClamp);
}

// 11. Orbiting pattern. Runs every frame: outside its window it still raises the glow.
static void orbitingPattern(const OverlayFrame& o)
{
    float t = o.t;
    if (!(t >= 20.5f && t < 22.5f)) {
        *o.glowGain *= 1.3f;
        return;
    }
    float r = 0.15f + 0.05f * sinf(16.0f * kPi * t);
    float b = 40.0f * std::max(sinf(2.0f * kPi * (t - 0.5f)), 0.005f);
    image(o, &palloteksture[0], r * sinf(2.0f * kPi * t), r * cosf(2.0f * kPi * t), 1, b, b, 0,
          1.0f, kMul);
    *o.glowGain *= 2.0f;
}

// 12. Small record, pulsing every half pattern.
static void smallRecord(const OverlayFrame& o)
{
    float t = o.t;
    planZoomRecord(o.plan, STAGE_OVERLAYS, o.number, fmodf(t + 0.5f, 2.0f) + 2.0f,
                   0.75f * cube(planDecay(2, t)), 0.5f, 0);
}

// 13. Light pulse on the first beat of every second pattern, counted from the window's start.
static void lightPulse(const OverlayFrame& o)
{
    float t = o.t;
    float base = t > 14.5f ? 14.5f : 0.0f;
    if (int(16.0f * (t - base)) % 32 != 0)
        return;
    float x = 1.0f - cube(planFrac(16.0f * t));
    float a = planDecay(128, t) * 1.5f * x * *o.glowGain;
    image(o, &l001Layer, 0, 0, 0.8f, 1.1f, 1.1f, 0, a, kAlphaClamp);
}

// 14. Object flash over the last quarter of some patterns.
static void objectFlash(const OverlayFrame& o)
{
    planScene(o.plan, STAGE_OVERLAYS, o.number, CALL_OBJECT_FLASH, o.t,
              cube(planFrac(4.0f * o.t)));
}

static const float kInf = INFINITY;

// Up to eight windows each; a list ends at its first empty row.
static const struct {
    Window windows[8];
    void (*plan)(const OverlayFrame& o);
} overlayTable[14] = {
    /*  1 */ {{{10.5f, 14.5f}, {20.5f, 22.5f}, {36.5f, kInf}}, warpedTestImages},
    /*  2 */ {{{8, 10, OPEN}, {16.5f, 18.5f, OPEN}, {22.5f, 28.5f, OPEN}, {28.5f, 36.5f, OPEN}},
              spinningPhoto},
    /*  3 */ {{{16.5f, 18.5f}, {20.5f, 26.5f}, {34.5f, 36.5f}}, squashedAlien},
    /*  4 */ {{{25.5f, 26.5f}, {27.5f, 28.5f}, {33.5f, 34, OPEN}, {34.5f, 37, OPEN}}, alienTrio},
    /*  5 */ {{{0.25f, 2.125f}, {4, 10.5f}, {14.5f, 36.5f}}, spiralFlash},
    /*  6 */ {{{14.5f, 36.5f}}, echoTrail},
    /*  7 */ {{{14.5f, 16.5f}, {18.5f, 20.5f}, {22.5f, 24.5f}, {31.5f, 32.5f}, {33.5f, 34.5f}},
              photoFlicker},
    /*  8 */ {{{3.75f, 4}, {6, 10}, {14.25f, 14.5f}, {16.5f, 18.5f}, {24.5f, 28.5f, OPEN},
               {30.5f, 31.5f, OPEN}, {32.5f, 33.5f, OPEN}, {34.5f, 36.5f, OPEN}},
              filmStrips},
    /*  9 */ {{{-kInf, 4}, {10, 14.5f}, {20.5f, 22.5f}}, rotatingPattern},
    /* 10 */ {{{4, 5.705f}}, twinSpinners},
    /* 11 */ {{{-kInf, kInf}}, orbitingPattern},
    /* 12 */ {{{20.5f, 22.5f}, {34.5f, 36.5f}}, smallRecord},
    /* 13 */ {{{4, 10}, {14.5f, 36.5f}}, lightPulse},
    /* 14 */ {{{3.75f, 4}, {10.25f, 10.5f}, {18.25f, 18.5f}, {22.25f, 22.5f}, {26.25f, 26.5f},
               {28.25f, 28.5f}, {30.25f, 30.5f}, {32.25f, 32.5f}},
              objectFlash},
};

void demoOverlays(float t, float* glowGain, FramePlan* plan)
{
    for (int i = 0; i < 14; i++) {
        if (!planInside(overlayTable[i].windows, 8, t))
            continue;
        OverlayFrame o = {plan, t, glowGain, i + 1};
        overlayTable[i].plan(o);
    }
}
