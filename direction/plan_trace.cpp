// The trace of a frame's plan. The JSON is written by hand: a handful of arrays of numbers
// and names needs no library.
#include "direction/plan_trace.h"

#include "direction/assets.h"

#include <cstdio>
#include <cstdlib>

// The shortest text that reads back as the same float: 0.42, not 0.419999987 (nine digits
// always suffice).
static void number(std::string& out, float value)
{
    // Room enough for a sign, nine digits, a point and an exponent.
    char text[32];
    for (int digits = 6; digits <= 9; digits++) {
        snprintf(text, sizeof text, "%.*g", digits, double(value));
        // The comparison is made in float, so the loop stops at the first text that strtof turns
        // back into exactly this value; 0.42 already passes at six digits, as %g drops trailing
        // zeros.
        if (strtof(text, nullptr) == value)
            break;
    }
    out += text;
}

static void integer(std::string& out, int value)
{
    out += std::to_string(value);
}

// The text goes out without escaping, so it must hold no quotes or backslashes.
static void name(std::string& out, const char* text)
{
    out += '"';
    out += text;
    out += '"';
}

static void colour(std::string& out, const float* c)
{
    out += '[';
    for (int i = 0; i < 4; i++) {
        if (i)
            out += ", ";
        number(out, c[i]);
    }
    out += ']';
}

static const char* textureName(Texture* const* slot)
{
    // The capture texture is recognised by the address of its global, before the slot is read.
    // Other slots are named from the pointer they hold, which is why a plan made without loading
    // needs demoTraceStandIns first.
    if (slot == &captureTexture)
        return "captureTexture";
    return zintTextureName(*slot);
}

static void argument(std::string& out, const PlanArg& arg)
{
    switch (arg.kind) {
    case ARG_FLOAT:
        number(out, arg.number);
        break;
    case ARG_INT:
        integer(out, arg.integer);
        break;
    case ARG_TEXTURE:
        name(out, textureName(arg.texture));
        break;
    case ARG_WARP:
        name(out, arg.wobbleScroll ? "warpWobbleScroll" : "warpWobble");
        break;
    case ARG_CHAIN:
        name(out, "glowChain");
        break;
    // ARG_COLOUR ends up here, and so would a new kind without a case of its own.
    default:
        colour(out, arg.colour);
        break;
    }
}

static void call(std::string& out, const PlanCall& c)
{
    out += '[';
    name(out, planFunctionNames[c.function]);
    out += ", [";
    for (int i = 0; i < c.argCount; i++) {
        if (i)
            out += ", ";
        argument(out, c.args[i]);
    }
    out += "]]";
}

// The calls of stage (of one overlay when overlay is not 0) as a JSON array.
static void calls(std::string& out, const FramePlan* plan, int stage, int overlay)
{
    out += '[';
    // Calls of other stages are skipped, so the index cannot tell whether a separator is due; this
    // flag can.
    int first = 1;
    for (int i = 0; i < plan->callCount; i++) {
        const PlanCall& c = plan->calls[i];
        if (c.stage != stage || (overlay && c.overlay != overlay))
            continue;
        if (!first)
            out += ", ";
        first = 0;
        call(out, c);
    }
    out += ']';
}

// [[number, [calls]], …] for the overlays that draw, in their order.
static void overlays(std::string& out, const FramePlan* plan)
{
    out += '[';
    int last = 0;
    for (int i = 0; i < plan->callCount; i++) {
        const PlanCall& c = plan->calls[i];
        // A group opens where the overlay number changes, and calls() then collects all of that
        // overlay's calls. This relies on demoOverlays planning them in one run: numbers 5, 5, 13
        // give two groups, while 5, 13, 5 would write group 5 twice. Starting last at 0 works
        // because overlay numbers begin at 1.
        if (c.stage != STAGE_OVERLAYS || c.overlay == last)
            continue;
        if (last)
            out += ", ";
        last = c.overlay;
        out += '[';
        integer(out, c.overlay);
        out += ", ";
        calls(out, plan, STAGE_OVERLAYS, c.overlay);
        out += ']';
    }
    out += ']';
}

// "key": value, with the separator before it unless first.
static void field(std::string& out, const char* key, float value, int first = 0)
{
    // The first form only opens the key's quote; the other puts a comma and a space before it.
    out += first ? "\"" : ", \"";
    out += key;
    out += "\": ";
    number(out, value);
}

std::string demoTraceLine(const FramePlan* plan)
{
    std::string out = "{";
    field(out, "t", plan->t, 1);
    out += ", \"scenes\": ";
    calls(out, plan, STAGE_SCENES, 0);
    out += ", \"overlays\": ";
    overlays(out, plan);
    out += ", \"post\": ";
    calls(out, plan, STAGE_POST, 0);
    out += ", \"late\": ";
    calls(out, plan, STAGE_LATE, 0);
    out += ", \"glowGain\": {";
    // The nested object starts its own list of keys, so its first field again goes without a
    // separator.
    field(out, "scenes", plan->glowGainScenes, 1);
    field(out, "overlays", plan->glowGainOverlays);
    field(out, "final", plan->glowGainFinal);
    out += "}, \"zoomGlow\": ";
    integer(out, plan->zoomGlow);
    field(out, "warpAmount", plan->warpAmount);
    field(out, "glowPulse", plan->glowPulse);
    field(out, "warpPhase", plan->warpPhase);
    out += ", \"glowColour\": ";
    colour(out, plan->glowColour);
    out += '}';
    return out;
}

void demoTraceStandIns()
{
    // Static, because the texture globals go on pointing at these records after the function
    // returns.
    static Texture standIns[256];
    for (int i = 0; i < textureManifestCount && i < 256; i++) {
        // Slots that are already filled keep their texture, so a second call changes nothing. Each
        // slot takes the record at its own manifest index, since textureName passes on only the
        // pointer and a shared one could not tell two pictures apart.
        Texture** slot = textureManifest[i].slot;
        if (slot && !*slot)
            *slot = &standIns[i];
    }
}
