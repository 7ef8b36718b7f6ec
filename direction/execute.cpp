// The executor: the one place where a planned call meets the function it names.
#include "direction/execute.h"

#include "compose/glow.h"
#include "compose/layers.h"
#include "direction/assets.h"
#include "direction/scene_calls.h"

#include <GL/gl.h>

#include <cstdio>

// Whether the scene is linked in; the first miss of each is said on stderr.
static int sceneLinked(const void* scene, int function)
{
    static int reported[CALL_FUNCTION_COUNT];
    if (scene)
        return 1;
    if (!reported[function]) {
        reported[function] = 1;
        fprintf(stderr, "grobulant: %s is not linked in; its frames draw without it\n",
                planFunctionNames[function]);
    }
    return 0;
}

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

// A scene taking a time and a strength.
static void twoFloatScene(void (*scene)(float, float), const PlanCall& c)
{
    if (sceneLinked((const void*)scene, c.function))
        scene(f(c, 0), f(c, 1));
}

static void execute(const PlanCall& c)
{
    switch (c.function) {
    case CALL_ZOOM_RECORD:
        if (sceneLinked((const void*)sceneZoomRecord, c.function))
            sceneZoomRecord(f(c, 0), f(c, 1), f(c, 2), n(c, 3));
        break;
    case CALL_TUNNEL:
        twoFloatScene(sceneTunnel, c);
        break;
    case CALL_OBJECT_FLASH:
        twoFloatScene(sceneObjectFlash, c);
        break;
    case CALL_STROBE_TEXT:
        twoFloatScene(sceneStrobeText, c);
        break;
    case CALL_FACE_TEXT:
        twoFloatScene(sceneFaceText, c);
        break;
    case CALL_GROWTH_CLOUD:
        twoFloatScene(sceneGrowthCloud, c);
        break;
    case CALL_ARENA_WORDS:
        twoFloatScene(sceneArenaWords, c);
        break;
    case CALL_NAME_TUNNEL:
        if (sceneLinked((const void*)sceneNameTunnel, c.function))
            sceneNameTunnel(f(c, 0), f(c, 1), n(c, 2));
        break;
    case CALL_GRAIN:
        if (sceneLinked((const void*)grainOverlay, c.function))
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

void demoExecutePlan(const FramePlan* plan)
{
    for (int i = 0; i < plan->callCount; i++)
        execute(plan->calls[i]);
}
