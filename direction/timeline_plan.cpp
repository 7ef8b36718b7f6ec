// The schedule. The main scene stage is a table of windows in time order, each with the
// function that plans it; from pattern 6 on the beat flashes come first and then a second
// table of windows. The post stage's pulse, warp and colour and the late stage's layers
// follow, in drawing order. Nothing is kept between frames: the same t gives the same plan.
#include "direction/timeline_plan.h"

#include "direction/assets.h"
#include "direction/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static const float kPi = 3.14159265358979f;
static const float kInf = INFINITY;

// The values a frame's stages hand on to each other.
struct Frame {
    FramePlan* plan;
    float t;
    float glowGain;
    int zoomGlow;
    float warpAmount;
};

static float square(float x)
{
    return x * x;
}

static void scene(Frame& f, int function, float a, float b)
{
    planScene(f.plan, STAGE_SCENES, 0, function, a, b);
}

static void zoomRecord(Frame& f, float a, float intensity, float recordScale, int clearFirst)
{
    planZoomRecord(f.plan, STAGE_SCENES, 0, a, intensity, recordScale, clearFirst);
}

static void nameTunnel(Frame& f, float a, float w, int mode)
{
    PlanCall* call = planCall(f.plan, STAGE_SCENES, 0, CALL_NAME_TUNNEL);
    planFloat(call, a);
    planFloat(call, w);
    planInt(call, mode);
}

// ---- the main scene stage ----------------------------------------------------------------

// The zooming pairs, faded in over the first and out over the last 64th of their window.
static void openingPairs(Frame& f)
{
    float t = f.t;
    float level = 1.0f;
    if (t < 0.125f)
        level = square(8.0f * t);
    else if (t >= 1.875f)
        level = square(1.0f - 8.0f * (t - 1.875f));
    zoomRecord(f, t + 2.0f, level, 1.0f, 1);
    f.glowGain = level;
}

// The scratched record, faded out over the last 64th.
static void openingRecord(Frame& f)
{
    float t = f.t;
    float level = t >= 3.875f ? square(1.0f - 8.0f * (t - 3.875f)) : 1.0f;
    zoomRecord(f, t - 2.0f, level, 1.0f, 1);
    f.glowGain = level;
}

// The tunnel, jolted forward twice at the end, with the record bursting in over its last
// quarter.
static void tunnelIntoRecord(Frame& f)
{
    float t = f.t;
    float p = t;
    float q = 1.0f;
    if (t >= 5.625f && t < 5.75f) {
        float x = 1.0f - planFrac(8.0f * (t - 5.625f));
        p = 6.625f - x * x * x;
    } else if (t >= 5.75f) {
        float y = planFrac(4.0f * t);
        p = 5.635f - square(square(y));
        q = 1.0f - y * y;
    }
    scene(f, CALL_TUNNEL, p, q);
    if (t >= 5.5f) {
        float v = square(planFrac(2.0f * t));
        // The last 64th hands on about 2 000: far above 1, so the record shows at full
        // strength, since GL clamps colours.
        float w = t >= 5.875f ? square(v - (t - 47.0f)) : v;
        zoomRecord(f, t - 3.25f, 1.125f * w, 1.0f - v * v, 0);
    }
}

// ---- pattern 6 to 36.5: the scene of the window between the beat flashes ----

static void arenaOrFaces(Frame& f)
{
    float t = f.t;
    if (planStep(1, t) % 2 == 0 || t >= 8.0f) {
        scene(f, CALL_ARENA_WORDS, t - 6.0f, 1.0f);
    } else {
        scene(f, CALL_FACE_TEXT, t - 6.0f, 1.0f);
        f.warpAmount = 2.0f;
    }
    if (t >= 8.0f)
        zoomRecord(f, fmodf(t, 2.0f) + 2.0f, 1.5f * square(planDecay(2, t)), 0.5f, 0);
}

static void tunnelRush(Frame& f)
{
    float t = f.t;
    float y = t >= 10.25f ? t - 10.25f : 0.0f;
    scene(f, CALL_TUNNEL, 6.0f - (t - 10.0f + y * y), 1.0f - square(planFrac(2.0f * t)));
}

static void growthCloud(Frame& f)
{
    float t = f.t;
    float p = std::min(1.0f, square(4.0f * planFrac(t + 0.5f) - 1.0f));
    if (t >= 14.25f)
        p = square(1.0f - 4.0f * (t - 14.25f));
    scene(f, CALL_GROWTH_CLOUD, t, p);
    f.warpAmount = 2.0f * sinf(2.0f * kPi * t) + 2.01f;
    f.glowGain = 0.5f * p;
}

static void facesThenArena(Frame& f)
{
    float t = f.t;
    if (planStep(2, t) % 2 == 0 && t < 16.5f) {
        scene(f, CALL_FACE_TEXT, t - 14.5f, 1.0f);
        f.warpAmount = 5.0f;
    } else {
        scene(f, CALL_ARENA_WORDS, t, 1.0f);
    }
    f.zoomGlow = planStep(32, t) % 4 == 2;
}

// The growth cloud in accelerating time, with no beat flashes.
static void acceleratingCloud(Frame& f)
{
    float t = f.t;
    float s = (t - 20.5f) / 2.0f;
    float p = t >= 22.25f ? 0.65f * square(1.0f - 4.0f * (t - 22.25f)) : 0.65f;
    scene(f, CALL_GROWTH_CLOUD, t + s * s * s, p);
    f.zoomGlow = 1;
    f.warpAmount = 2.0f * square(t - 20.5f) + 4.0f;
}

// A different scene every half pattern, then the small record over the last two patterns.
static void sceneRotation(Frame& f)
{
    float t = f.t;
    switch (planStep(2, t) % 4) {
    case 0:
        scene(f, CALL_GROWTH_CLOUD, t, planDecay(32, t));
        f.warpAmount = 5.0f;
        break;
    case 1:
        zoomRecord(f, fmodf(t + 0.5f, 2.0f), 0.6667f, 1.0f, 1);
        break;
    case 2:
        scene(f, CALL_TUNNEL, t, 1.0f);
        break;
    default:
        scene(f, CALL_ARENA_WORDS, t, 1.0f);
        break;
    }
    if (t >= 26.5f && t < 28.5f)
        zoomRecord(f, fmodf(t + 0.5f, 2.0f) + 2.0f, 1.5f * square(planDecay(2, t)), 0.5f, 0);
}

static void arenaStretch(Frame& f)
{
    float t = f.t;
    scene(f, CALL_ARENA_WORDS, t, 1.0f);
    f.zoomGlow = planStep(32, t) % 4 == 2 && (t < 30.25f || t >= 30.375f);
}

static void tunnelAndArena(Frame& f)
{
    float t = f.t;
    if (planStep(4, t) % 4 == 2)
        scene(f, CALL_TUNNEL, t, 1.0f);
    else
        scene(f, CALL_ARENA_WORDS, t, 1.0f);
    f.zoomGlow = planStep(32, t) % 4 == 2 && t >= 32.5f;
}

struct ScheduleRow {
    float from;  // t >= from
    float to;    // t < to
    void (*plan)(Frame& f);
};

static const ScheduleRow beatWindows[] = {
    {6.0f,  10.0f, arenaOrFaces},
    {10.0f, 10.5f, tunnelRush},
    {10.5f, 14.5f, growthCloud},
    {14.5f, 20.5f, facesThenArena},
    {20.5f, 22.5f, acceleratingCloud},
    {22.5f, 28.5f, sceneRotation},
    {28.5f, 30.5f, arenaStretch},
    {30.5f, 36.5f, tunnelAndArena},
};

static void runRow(const ScheduleRow* rows, int count, Frame& f)
{
    for (int i = 0; i < count; i++) {
        if (f.t >= rows[i].from && f.t < rows[i].to) {
            rows[i].plan(f);
            return;
        }
    }
}

// Beat 0 of most patterns flashes the strobe text, beat 8 the tunnel (the third quarter of
// the growth cloud's patterns the name tunnel instead); the rest belongs to the window.
// [20.5, 22.5) has no flashes at all: the downbeat rule leaves it out, and so does the
// accent, although its condition read alone ("beat 8 everywhere else") would not.
static void beatChoice(Frame& f)
{
    float t = f.t;
    int beat = planStep(16, t) % 16;
    int cloud = t >= 10.5f && t < 14.5f;
    int calm = t >= 20.5f && t < 22.5f;
    if (beat == 0 && !cloud && !calm) {
        float level = square(planDecay(16, t));
        scene(f, CALL_STROBE_TEXT, t, level);
        f.glowGain = 2.5f * level;
    } else if (cloud && planStep(4, t) % 4 == 2) {
        float x = planFrac(4.0f * t);
        x = 1.0f - x * x * x;
        nameTunnel(f, t - 10.5f, x, 1);
        f.glowGain = 2.0f * x;
        f.zoomGlow = 1;
    } else if (!cloud && !calm && beat == 8) {
        float level = square(planDecay(16, t));
        scene(f, CALL_TUNNEL, t, level);
        f.glowGain = 2.5f * level;
    } else {
        runRow(beatWindows, int(sizeof beatWindows / sizeof beatWindows[0]), f);
    }
}

// The party name's letters, pulsing, dimmed over pattern 38.
static void finale(Frame& f)
{
    float t = f.t;
    int n = int(4.0f * (t - 33.75f));
    float level = 0.5f + 0.5f * sinf(8.0f * kPi * t);
    if (t >= 38.0f && t < 39.0f)
        level *= 1.0f - planFrac(t - 37.5f);
    level = std::max(level, 0.0f);
    nameTunnel(f, float(n) + planFrac(t - 36.5f), level, 0);
    f.glowGain = 1.0f;
}

static const ScheduleRow mainWindows[] = {
    {-kInf, 2.0f,  openingPairs},
    {2.0f,  4.0f,  openingRecord},
    {4.0f,  6.0f,  tunnelIntoRecord},
    {6.0f,  36.5f, beatChoice},
    {36.5f, kInf,  finale},
};

// ---- the post stage --------------------------------------------------------------------

static float glowPulse(float t)
{
    float beatPulse = 0.5f + 0.5f * sinf(32.0f * kPi * t);
    if (t < 2.0f)
        return (0.5f + 0.5f * sinf(64.0f * kPi * t)) * 0.5f * t;
    if (t >= 2.0f && t < 4.0f)
        return beatPulse * 0.5f;
    if (t >= 10.0f && t < 10.5f)
        return beatPulse * 2.5f * square(planDecay(2, t));
    if (t >= 10.5f && t < 14.5f) {
        // Speeds up over the last half pattern.
        float v = t < 14.0f ? 16.0f : 32.0f + truncf(32.0f * (t - 14.0f));
        return 0.5f + 0.5f * sinf(v * kPi * t);
    }
    if (t >= 36.5f) {
        float u = t >= 38.5f ? std::max(0.0f, 2.0f - 2.0f * (t - 38.5f)) : 2.0f;
        return (0.5f + 0.5f * sinf(8.0f * kPi * (t - 36.5f))) * u;
    }
    return beatPulse;
}

static const Window redStrobeWindows[] = {
    {19.5f, 20.5f, HALF_OPEN}, {26.5f, 28.5f, HALF_OPEN}, {35.5f, 36.5f, HALF_OPEN}};

static void glowColour(const Frame& f, float* colour)
{
    float t = f.t;
    const float warm[4] = {1.0f, 0.9f, 0.5f, 1.0f};
    memcpy(colour, warm, sizeof warm);
    if (f.zoomGlow == 1) {
        float k = t >= 30.375f && t < 30.5f ? 1.5f : 0.75f;
        const float cool[4] = {0.675f * k, 0.85f * k, k, 1.0f};
        memcpy(colour, cool, sizeof cool);
    } else if (t >= 10.5f && t < 14.5f && int(4.0f * (t - 10.5f)) % 4 == 1) {
        // A blue that turns warm over the second quarter of each pattern.
        const float blue[3] = {0.050625f, 0.06375f, 0.75f};
        float x = planFrac(4.0f * t);
        for (int i = 0; i < 3; i++)
            colour[i] = 2.5f * ((1.0f - x) * blue[i] + x * warm[i]);
    }
    if (planInside(redStrobeWindows, 3, t) && planStep(64, t) % 2 == 0 && f.zoomGlow != 1) {
        const float red[4] = {0.8f, 0.2f, 0.1f, 1.0f};
        memcpy(colour, red, sizeof red);
    }
}

static void postStage(Frame& f)
{
    FramePlan* plan = f.plan;
    float t = f.t;
    plan->glowPulse = glowPulse(t);
    plan->warpPhase = t;
    if (t >= 20.5f && t < 22.5f) {
        float s = (t - 20.5f) / 2.0f;
        plan->warpPhase = t + s * s * s;
    }
    glowColour(f, plan->glowColourBase);
    if (t >= 38.0f)
        f.glowGain = std::max(0.0f, f.glowGain * (1.0f - square(t - 38.0f)));
    plan->glowGainFinal = f.glowGain;
    memcpy(plan->glowColour, plan->glowColourBase, sizeof plan->glowColour);
    for (int i = 0; i < 3; i++)
        plan->glowColour[i] *= plan->glowPulse * f.glowGain * 0.875f;

    planTexture(planCall(plan, STAGE_POST, 0, CALL_CAPTURE), &captureTexture);
    // The frame is redrawn over itself, opaque, through the wobbling grid.
    PlanCall* warp = planCall(plan, STAGE_POST, 0, CALL_WARP_LAYER);
    planTexture(warp, &captureTexture);
    planInt(warp, 16);
    planInt(warp, 9);
    planFloat(warp, 4.0f * plan->warpPhase);
    planWarp(warp, 0);
    planFloat(warp, 0.05f * f.warpAmount);
    planFloat(warp, 0.1f * f.warpAmount);
    planInt(warp, 0x4000);  // RENDER_TOCAPTURE
    PlanCall* glow = planCall(plan, STAGE_POST, 0, f.zoomGlow == 1 ? CALL_ZOOM_GLOW : CALL_RING_GLOW);
    planChain(glow);
    planInt(glow, 1);
    planFloat(glow, 1.0f);
    planColour(glow, plan->glowColour);
    PlanCall* composite = planCall(plan, STAGE_POST, 0, CALL_GLOW_COMPOSITE);
    planChain(composite);
    planInt(composite, 0);
}

// ---- the late stage, over the letterbox ---------------------------------------------------

static const uint32_t kLetterboxAdd = 0x542;       // RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL | TEX_CLAMP
static const uint32_t kLetterboxScreen = 0x40142;  // RENDER_SCREEN | RENDER_NODEPTH | RENDER_NOCULL | TEX_CLAMP

static void lateLayer(FramePlan* plan, Texture* const* texture, float panS, float panT,
                      float stretchS, float stretchT, float angle, float alpha, uint32_t flags)
{
    planLayer(plan, STAGE_LATE, 0, CALL_IMAGE_LAYER, texture, panS, panT, 1.0f, stretchS,
              stretchT, angle, alpha, flags);
}

static void lateStage(Frame& f)
{
    FramePlan* plan = f.plan;
    float t = f.t;
    // The end screen fades in over one pattern and out over the next.
    if (t >= 37.5f && t < 39.5f) {
        float e = t - 37.5f;
        if (e > 1.0f)
            e = 2.0f - e;
        lateLayer(plan, &endscreen, 0, 0, 1, 1.3333333f, 0, e * e, kLetterboxAdd);
    }
    // Three slowly drifting background layers, each tinted by one channel of the glow.
    float level = std::min(1.0f, t / 10.5f);
    if (t >= 36.5f)
        level = 1.0f - (t - 36.5f) / 4.0f;
    level *= 0.75f + 0.25f * sinf(4.0f * kPi * t);
    if (t < 30.5f || t >= 36.5f) {
        const float* c = plan->glowColour;
        lateLayer(plan, &bgGfx, 0.3f + 0.09f * cosf(0.65f * kPi * t), 0.3f,
                  0.21f + 0.15f * sinf(0.45f * kPi * t), 0.22f + 0.15f * sinf(0.85f * kPi * t),
                  351.0f * t, (0.45f + 0.4f * sinf(8.0f * kPi * t)) * c[2] * level,
                  kLetterboxScreen);
        lateLayer(plan, &bgGfx, -0.3f, -(0.3f + 0.09f * sinf(0.75f * kPi * t)),
                  0.23f + 0.15f * cosf(0.65f * kPi * t), 0.22f + 0.15f * cosf(0.55f * kPi * t),
                  234.0f * t, (0.45f + 0.4f * cosf(12.0f * kPi * t)) * c[0] * level,
                  kLetterboxScreen);
        lateLayer(plan, &ttest[1], -(0.3f + 0.09f * cosf(0.95f * kPi * t)),
                  0.3f + 0.09f * sinf(0.845f * kPi * t), 0.33f + 0.155f * sinf(0.75f * kPi * t),
                  0.32f + 0.175f * cosf(0.8655f * kPi * t), 292.5f * t,
                  (0.45f + 0.4f * cosf(12.0f * kPi * t)) * c[1] * level, kLetterboxScreen);
    }
    planCall(plan, STAGE_LATE, 0, CALL_GRAIN);
}

void demoPlanFrame(float t, FramePlan* plan)
{
    planBegin(plan, t);
    Frame f = {plan, t, 1.0f, 0, 0.1f};
    runRow(mainWindows, int(sizeof mainWindows / sizeof mainWindows[0]), f);
    plan->glowGainScenes = f.glowGain;
    demoOverlays(t, &f.glowGain, plan);
    plan->glowGainOverlays = f.glowGain;
    plan->zoomGlow = f.zoomGlow;
    plan->warpAmount = f.warpAmount;
    postStage(f);
    lateStage(f);
}
