// A frame's plan: every call the timeline and the overlays make themselves at one demo time
// (scenes, layers, flashes, capture, glow, composite, grain), with their arguments, in order,
// and the per-frame values behind them. The director decides the plan from the demo time
// alone; the executor (direction/execute.h) draws it and the trace (direction/plan_trace.h)
// prints it, so the schedule can be checked without pixels.
#pragma once
#include "texture/texture.h"

#include <cstdint>

// What a planned call calls. The names are in planFunctionNames, in this order.
enum PlanFunction {
    CALL_ZOOM_RECORD,      // sceneZoomRecord(a, intensity, recordScale, clearFirst)
    CALL_TUNNEL,           // sceneTunnel(a, intensity)
    CALL_OBJECT_FLASH,     // sceneObjectFlash(a, intensity)
    CALL_STROBE_TEXT,      // sceneStrobeText(a, intensity)
    CALL_FACE_TEXT,        // sceneFaceText(a, intensity)
    CALL_GROWTH_CLOUD,     // sceneGrowthCloud(a, intensity)
    CALL_ARENA_WORDS,      // sceneArenaWords(a, w)
    CALL_NAME_TUNNEL,      // sceneNameTunnel(a, w, mode)
    CALL_GRAIN,            // grainOverlay()
    CALL_IMAGE_LAYER,      // zintImageLayer(texture, panS, panT, zoom, stretchS, stretchT, angle, alpha, flags)
    CALL_PLACED_LAYER,     // zintPlacedLayer(texture, moveX, moveY, zoom, stretchS, stretchT, angle, alpha, flags)
    CALL_WARP_LAYER,       // zintWarpLayer(texture, columns, rows, phase, warp, extra, amplitude, flags)
    CALL_DISABLE_ALPHA_TEST,  // glDisable(GL_ALPHA_TEST)
    CALL_COLOUR,           // glColor4f(r, g, b, a)
    CALL_CAPTURE,          // zintCapture(texture)
    CALL_RING_GLOW,        // zintRingGlow(glowChain, square, radius, colour)
    CALL_ZOOM_GLOW,        // zintZoomGlow(glowChain, square, spread, colour)
    CALL_GLOW_COMPOSITE,   // zintGlowComposite(glowChain, flags)
    CALL_FUNCTION_COUNT
};

// The name of each PlanFunction, as the code calls it.
extern const char* const planFunctionNames[CALL_FUNCTION_COUNT];

// The four stages of a frame, in drawing order.
enum PlanStage { STAGE_SCENES, STAGE_OVERLAYS, STAGE_POST, STAGE_LATE, STAGE_COUNT };

enum PlanArgKind {
    ARG_FLOAT,
    ARG_INT,      // counts, modes and flag words
    ARG_TEXTURE,  // a texture global, by its address, so a plan can name it before loading
    ARG_WARP,     // warpWobble or warpWobbleScroll, by name
    ARG_CHAIN,    // the post stage's glowChain
    ARG_COLOUR    // four floats
};

struct PlanArg {
    int kind;
    float number;
    int integer;
    Texture* const* texture;
    int wobbleScroll;   // ARG_WARP: 1 warpWobbleScroll, 0 warpWobble
    float colour[4];
};

constexpr int PLAN_MAX_ARGS = 9;

struct PlanCall {
    int stage;
    int overlay;   // 1 to 14 in the overlay stage, else 0
    int function;  // PlanFunction
    int argCount;
    PlanArg args[PLAN_MAX_ARGS];
};

// The most calls a frame makes (overlay 6 alone makes eight) with room to spare.
constexpr int PLAN_MAX_CALLS = 96;

struct FramePlan {
    float t;
    PlanCall calls[PLAN_MAX_CALLS];
    int callCount;
    float glowGainScenes;    // after the main scene stage
    float glowGainOverlays;  // after the overlay stage
    float glowGainFinal;     // after the final fade
    int zoomGlow;
    float warpAmount;
    float glowPulse;
    float warpPhase;
    float glowColourBase[4]; // the glow colour before the pulse and gain scale it
    float glowColour[4];     // the colour handed to the glow
};

// Empties plan for demo time t.
void planBegin(FramePlan* plan, float t);
// Appends a call of function in stage (overlay: its number, or 0) and returns it for its
// arguments.
PlanCall* planCall(FramePlan* plan, int stage, int overlay, int function);
// Appends an argument to call.
void planFloat(PlanCall* call, float value);
void planInt(PlanCall* call, int value);
void planTexture(PlanCall* call, Texture* const* texture);
void planWarp(PlanCall* call, int wobbleScroll);
void planChain(PlanCall* call);
void planColour(PlanCall* call, const float* colour);
// Appends a layer call (CALL_IMAGE_LAYER or CALL_PLACED_LAYER) with its nine arguments.
void planLayer(FramePlan* plan, int stage, int overlay, int function, Texture* const* texture,
               float x, float y, float zoom, float stretchS, float stretchT, float angle,
               float alpha, uint32_t flags);

// A time window of the schedule: [from, to), or (from, to) when open; INFINITY and
// -INFINITY stand for no bound. A window list ends at its first row with from == to.
constexpr int HALF_OPEN = 0;  // from <= t < to
constexpr int OPEN = 1;       // from < t < to
struct Window {
    float from;
    float to;
    int open = HALF_OPEN;
};

// Whether t lies in one of windows (at most count rows, fewer when a row ends the list).
int planInside(const Window* windows, int count, float t);
// Appends a scene call that takes a time and a strength (sceneTunnel, sceneArenaWords, …).
void planScene(FramePlan* plan, int stage, int overlay, int function, float a, float b);
// Appends sceneZoomRecord(a, intensity, recordScale, clearFirst).
void planZoomRecord(FramePlan* plan, int stage, int overlay, float a, float intensity,
                    float recordScale, int clearFirst);

// The beat arithmetic of the schedule, in single precision as the production computes it.
// fmod(x, 1).
float planFrac(float x);
// 1 − frac(k·t): 1 at the start of each 1/k of a pattern, falling to 0.
float planDecay(float k, float t);
// k·t truncated toward zero.
int planStep(float k, float t);
