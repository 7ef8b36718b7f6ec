// A frame's plan: the calls in order and their arguments, appended as the director decides.
#include "direction/plan.h"

#include "app/fatal.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The trace indexes this table with PlanCall::function, so each name must sit at the position of
// its PlanFunction value: CALL_GRAIN is 8 and finds "grainOverlay".
const char* const planFunctionNames[CALL_FUNCTION_COUNT] = {
    "sceneZoomRecord", "sceneTunnel",     "sceneObjectFlash", "sceneStrobeText",
    "sceneFaceText",   "sceneGrowthCloud", "sceneArenaWords", "sceneNameTunnel",
    "grainOverlay",    "zintImageLayer",  "zintPlacedLayer",  "zintWarpLayer",
    "glDisable",       "glColor4f",       "zintCapture",      "zintRingGlow",
    "zintZoomGlow",    "zintGlowComposite",
};

void planBegin(FramePlan* plan, float t)
{
    // Clearing callCount is what lets a plan kept from the frame before, such as demoTimeline's
    // static one, start empty.
    memset(plan, 0, sizeof *plan);
    plan->t = t;
}

// The returned pointer leads into the plan's own array. Arguments are positional, so callers must
// append them in the order the target function takes them.
PlanCall* planCall(FramePlan* plan, int stage, int overlay, int function)
{
    // The schedule makes at most a few dozen calls; more means the planner itself is broken.
    if (plan->callCount == PLAN_MAX_CALLS)
        zintFatal("The frame plan ran out of room for its calls");
    PlanCall* call = &plan->calls[plan->callCount++];
    memset(call, 0, sizeof *call);
    call->stage = stage;
    call->overlay = overlay;
    call->function = function;
    return call;
}

// Sets the kind only; the caller fills the one field that matches it, and the others stay zero
// from planCall.
static PlanArg* nextArg(PlanCall* call, int kind)
{
    // Nine is exactly what planLayer needs: a texture, seven floats and the flags.
    if (call->argCount == PLAN_MAX_ARGS)
        zintFatal("A planned call ran out of room for its arguments");
    PlanArg* arg = &call->args[call->argCount++];
    arg->kind = kind;
    return arg;
}

void planFloat(PlanCall* call, float value)
{
    nextArg(call, ARG_FLOAT)->number = value;
}

void planInt(PlanCall* call, int value)
{
    nextArg(call, ARG_INT)->integer = value;
}

void planTexture(PlanCall* call, Texture* const* texture)
{
    nextArg(call, ARG_TEXTURE)->texture = texture;
}

void planWarp(PlanCall* call, int wobbleScroll)
{
    nextArg(call, ARG_WARP)->wobbleScroll = wobbleScroll;
}

void planChain(PlanCall* call)
{
    // No value follows, since the kind alone stands for the chain.
    nextArg(call, ARG_CHAIN);
}

void planColour(PlanCall* call, const float* colour)
{
    memcpy(nextArg(call, ARG_COLOUR)->colour, colour, 4 * sizeof(float));
}

void planLayer(FramePlan* plan, int stage, int overlay, int function, Texture* const* texture,
               float x, float y, float zoom, float stretchS, float stretchT, float angle,
               float alpha, uint32_t flags)
{
    PlanCall* call = planCall(plan, stage, overlay, function);
    planTexture(call, texture);
    for (float value : {x, y, zoom, stretchS, stretchT, angle, alpha})
        planFloat(call, value);
    planInt(call, int(flags));
}

void planScene(FramePlan* plan, int stage, int overlay, int function, float a, float b)
{
    PlanCall* call = planCall(plan, stage, overlay, function);
    planFloat(call, a);
    planFloat(call, b);
}

void planZoomRecord(FramePlan* plan, int stage, int overlay, float a, float intensity,
                    float recordScale, int clearFirst)
{
    PlanCall* call = planCall(plan, stage, overlay, CALL_ZOOM_RECORD);
    planFloat(call, a);
    planFloat(call, intensity);
    planFloat(call, recordScale);
    planInt(call, clearFirst);
}

int planInside(const Window* windows, int count, float t)
{
    // The count is tested first, so a list that fills all its rows, as overlay 8's eight do, needs
    // no empty row to end it.
    for (int i = 0; i < count && windows[i].from != windows[i].to; i++) {
        const Window& w = windows[i];
        // The upper end is excluded in both forms, so of two windows meeting at 10.5 only the
        // later holds t = 10.5.
        if ((w.open ? t > w.from : t >= w.from) && t < w.to)
            return 1;
    }
    return 0;
}

float planFrac(float x)
{
    // fmodf keeps the sign of x: 2.25 gives 0.25, but -0.25 stays -0.25, which lifts planDecay
    // above 1.
    return fmodf(x, 1.0f);
}

float planDecay(float k, float t)
{
    return 1.0f - planFrac(k * t);
}

int planStep(float k, float t)
{
    // For example, planStep(16, 4.5) is 72, and 72 % 16 makes it beat 8 of its pattern.
    return int(k * t);
}
