// The executor: the one place where a planned call meets the function it names.
#include "direction/execute.h"

#include "compose/glow.h"
#include "compose/layers.h"
#include "direction/assets.h"
#include "render/numeric.h"
#include "scenes/arena_words.h"
#include "scenes/grain.h"
#include "scenes/growth.h"
#include "scenes/party.h"
#include "scenes/record.h"
#include "scenes/text.h"
#include "scenes/tunnel.h"

#include "platform/gl.h"


static float f(const PlanCall& c, int i)
{
    return c.args[i].number;
}

static int n(const PlanCall& c, int i)
{
    return c.args[i].integer;
}

static const Texture* texture(const PlanCall& c, int i)
{
    return *c.args[i].texture;
}

void demoExecuteCall(const PlanCall& c)
{
    switch (c.function) {
    case CALL_ZOOM_RECORD:
        sceneZoomRecord(f(c, 0), f(c, 1), f(c, 2), n(c, 3));
        break;
    case CALL_TUNNEL:
        sceneTunnel(f(c, 0), f(c, 1));
        break;
    case CALL_OBJECT_FLASH:
        sceneObjectFlash(f(c, 0), f(c, 1));
        break;
    case CALL_STROBE_TEXT:
        sceneStrobeText(f(c, 0), f(c, 1));
        break;
    case CALL_FACE_TEXT:
        sceneFaceText(f(c, 0), f(c, 1));
        break;
    case CALL_GROWTH_CLOUD:
        sceneGrowthCloud(f(c, 0), f(c, 1));
        break;
    case CALL_ARENA_WORDS:
        sceneArenaWords(f(c, 0), f(c, 1));
        break;
    case CALL_NAME_TUNNEL:
        sceneNameTunnel(f(c, 0), f(c, 1), n(c, 2));
        break;
    case CALL_GRAIN:
        grainOverlay();
        break;
    case CALL_IMAGE_LAYER:
        zintImageLayer(texture(c, 0), f(c, 1), f(c, 2), f(c, 3), f(c, 4), f(c, 5), f(c, 6),
                       f(c, 7), uint32_t(n(c, 8)));
        break;
    case CALL_PLACED_LAYER:
        zintPlacedLayer(texture(c, 0), f(c, 1), f(c, 2), f(c, 3), f(c, 4), f(c, 5), f(c, 6),
                        f(c, 7), uint32_t(n(c, 8)));
        break;
    case CALL_WARP_LAYER:
        zintWarpLayer(texture(c, 0), n(c, 1), n(c, 2), f(c, 3),
                      c.args[4].wobbleScroll ? warpWobbleScroll : warpWobble, f(c, 5), f(c, 6),
                      uint32_t(n(c, 7)));
        break;
    case CALL_DISABLE_ALPHA_TEST:
        glDisable(GL_ALPHA_TEST);
        break;
    case CALL_COLOUR:
        glColor4f(f(c, 0), f(c, 1), f(c, 2), f(c, 3));
        break;
    case CALL_CAPTURE:
        zintCapture(texture(c, 0));
        break;
    case CALL_RING_GLOW:
        zintRingGlow(glowChain, n(c, 1), f(c, 2), c.args[3].colour);
        break;
    case CALL_ZOOM_GLOW:
        zintZoomGlow(glowChain, n(c, 1), f(c, 2), c.args[3].colour);
        break;
    case CALL_GLOW_COMPOSITE:
        zintGlowComposite(glowChain, uint32_t(n(c, 1)));
        break;
    }
}

// The late stage's calls from `first` to the end as layers of the composite's pass: their
// count, or -1 (nothing drawn from the generator) when one of them is neither grain nor an image
// layer a pass can lay, or there are too many.
static int lateLayers(const FramePlan* plan, int first, LateLayer* layers)
{
    const int count = plan->callCount - first;
    if (count > GLOW_LATE_LAYERS)
        return -1;
    for (int i = 0; i < count; i++) {
        const PlanCall& c = plan->calls[first + i];
        if (c.stage != STAGE_LATE)
            return -1;
        if (c.function != CALL_GRAIN &&
            (c.function != CALL_IMAGE_LAYER ||
             !zintImageLayerAsLate(&layers[i], texture(c, 0), f(c, 1), f(c, 2), f(c, 3),
                                   f(c, 4), f(c, 5), f(c, 6), f(c, 7), uint32_t(n(c, 8)))))
            return -1;
    }
    // The grain draws its offsets only once the pass will lay it, in its turn among the calls.
    for (int i = 0; i < count; i++)
        if (plan->calls[first + i].function == CALL_GRAIN)
            grainAsLate(&layers[i]);
    return count;
}

int demoExecuteFrom(const FramePlan* plan, int first)
{
    const PlanCall& c = plan->calls[first];
    if (c.function == CALL_GLOW_COMPOSITE && zintGlowLaysLayers(glowChain)) {
        // A pass that does not draw leaves the grain's draws to grainOverlay.
        const uint32_t generator = randomState;
        LateLayer layers[GLOW_LATE_LAYERS];
        const int count = lateLayers(plan, first + 1, layers);
        if (count >= 0 &&
            zintGlowCompositeWithLayers(glowChain, uint32_t(n(c, 1)), layers, count))
            return first + count;
        randomState = generator;
    }
    demoExecuteCall(c);
    return first;
}

void demoExecutePlan(const FramePlan* plan)
{
    for (int i = 0; i < plan->callCount; i++)
        i = demoExecuteFrom(plan, i);
}
