// One scene function drawn through the executor by a one-call plan, so the tool calls a scene
// exactly as the timeline does; --post appends the timeline's own post stage for that time.
#include "scene.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "snapshot.h"

#include "app/settings.h"
#include "direction/execute.h"
#include "direction/timeline_plan.h"
#include "render/state.h"
#include "sound/music.h"

#include <cmath>
#include <cstring>

// What each scene function takes after its scene time: 'f' a number, 'i' a whole number.
static const struct {
    int function;
    const char* kinds;
    const char* names;
} sceneTable[] = {
    {CALL_ZOOM_RECORD, "ffi", "intensity,recordScale,clearFirst"},
    {CALL_TUNNEL, "f", "intensity"},
    {CALL_OBJECT_FLASH, "f", "intensity"},
    {CALL_STROBE_TEXT, "f", "intensity"},
    {CALL_FACE_TEXT, "f", "intensity"},
    {CALL_GROWTH_CLOUD, "f", "intensity"},
    {CALL_ARENA_WORDS, "f", "w"},
    {CALL_NAME_TUNNEL, "fi", "w,mode"},
};

int renderSceneFunction(const char* name)
{
    for (const auto& row : sceneTable)
        if (!strcmp(planFunctionNames[row.function], name))
            return row.function;
    return -1;
}

static const char* kindsOf(int function)
{
    for (const auto& row : sceneTable)
        if (row.function == function)
            return row.kinds;
    return "";
}

const char* renderSceneArgsProblem(int function, const std::vector<float>& args)
{
    static char problem[200];
    for (const auto& row : sceneTable) {
        if (row.function != function)
            continue;
        size_t count = strlen(row.kinds);
        if (args.size() != count) {
            snprintf(problem, sizeof problem, "gives %zu argument%s: %s takes %zu after the time (%s)",
                     args.size(), args.size() == 1 ? "" : "s", planFunctionNames[function], count,
                     row.names);
            return problem;
        }
        for (size_t i = 0; i < count; i++)
            if (row.kinds[i] == 'i' && args[i] != std::trunc(args[i])) {
                snprintf(problem, sizeof problem, "wants a whole number as argument %zu of %s (%s)",
                         i + 1, planFunctionNames[function], row.names);
                return problem;
            }
        return nullptr;
    }
    return "names no scene function";
}

void renderSceneList(FILE* out)
{
    for (const auto& row : sceneTable)
        fprintf(out, "                    %s(T,%s)\n", planFunctionNames[row.function], row.names);
}

// The one scene call at scene time t, then with post the timeline's post stage at demo time t.
static void planAlone(const RenderOptions& options, float t, FramePlan* plan)
{
    static FramePlan timeline;
    planBegin(plan, t);
    PlanCall* call = planCall(plan, STAGE_SCENES, 0, options.sceneFunction);
    planFloat(call, t);
    const char* kinds = kindsOf(options.sceneFunction);
    for (size_t i = 0; i < options.sceneArgs.size(); i++) {
        if (kinds[i] == 'i')
            planInt(call, int(options.sceneArgs[i]));
        else
            planFloat(call, options.sceneArgs[i]);
    }
    if (!options.post)
        return;
    demoPlanFrame(t, &timeline);
    for (int i = 0; i < timeline.callCount; i++)
        if (timeline.calls[i].stage == STAGE_POST)
            plan->calls[plan->callCount++] = timeline.calls[i];
}

void renderScene(const RenderOptions& options)
{
    static FramePlan plan;
    RenderProgress progress;
    renderProgressStart(&progress, "frames", int(options.frameTimes.size()));
    for (float t : options.frameTimes) {
        planAlone(options, t, &plan);
        // Whatever the last frame left is gone, as after the production's black frame: a scene
        // that does not clear (sceneZoomRecord with clearFirst 0) draws over black.
        zintResetState(black);
        // The soundtrack stands at demo time T, as the timeline leaves it, so a scene that
        // follows the music (the growth cloud's level) hears that moment, not silence.
        zintMusicSeek(t);
        zintMusicAnalyse();
        demoExecutePlan(&plan);
        char path[4096];
        snprintf(path, sizeof path, "%s/%s-t%.3f.png", options.outDir,
                 planFunctionNames[options.sceneFunction], t);
        // The capture area sits in the lower-left corner, where the read-back starts.
        if (options.post)
            renderSnapshot(path, settings.screenWidth, settings.screenHeight);
        else
            renderSnapshot(path, settings.captureWidth, settings.captureHeight);
        renderFinishFrame();
        renderProgressStep(&progress);
    }
    renderProgressEnd(&progress);
}
