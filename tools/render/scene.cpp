// One scene function drawn through the executor by a one-call plan, so the tool calls a scene
// exactly as the timeline does; --post appends the timeline's own post stage for that time.
#include "scene.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "snapshot.h"

#include "app/stopwatch.h"
#include "direction/execute.h"
#include "direction/timeline_plan.h"
#include "render/state.h"
#include "sound/music.h"

#include <cmath>
#include <cstring>
#include <string>

// One argument after the scene time: 'f' a number, 'i' a whole number, within [low, high].
struct SceneArgument {
    const char* name;
    char kind;
    float low, high;
};

static const float unbounded = INFINITY;

// What each scene function takes after its scene time, with the ranges the scenes document:
// intensities saturate above 1 (the timeline hands in close to 2 000), brightnesses w run
// from 0 to 1, flags and modes are their few values.
static const struct {
    int function;
    SceneArgument arguments[3];
    int count;
} sceneTable[] = {
    {CALL_ZOOM_RECORD,
     {{"intensity", 'f', 0, unbounded}, {"recordScale", 'f', 0, unbounded},
      {"clearFirst", 'i', 0, 1}},
     3},
    {CALL_TUNNEL, {{"intensity", 'f', 0, unbounded}}, 1},
    {CALL_OBJECT_FLASH, {{"intensity", 'f', 0, unbounded}}, 1},
    {CALL_STROBE_TEXT, {{"intensity", 'f', 0, unbounded}}, 1},
    {CALL_FACE_TEXT, {{"intensity", 'f', 0, unbounded}}, 1},
    {CALL_GROWTH_CLOUD, {{"intensity", 'f', 0, unbounded}}, 1},
    {CALL_ARENA_WORDS, {{"w", 'f', 0, 1}}, 1},
    {CALL_NAME_TUNNEL, {{"w", 'f', 0, 1}, {"mode", 'i', 0, 1}}, 2},
};

int renderSceneFunction(const char* name)
{
    for (const auto& row : sceneTable)
        if (!strcmp(planFunctionNames[row.function], name))
            return row.function;
    return -1;
}

// The argument's name with its range, as --help and the refusals write it.
static std::string describe(const SceneArgument& argument)
{
    char text[80];
    if (argument.kind == 'i' && argument.high - argument.low == 1)
        snprintf(text, sizeof text, "%s %g or %g", argument.name, argument.low, argument.high);
    else if (argument.high == unbounded)
        snprintf(text, sizeof text, "%s %g or more", argument.name, argument.low);
    else
        snprintf(text, sizeof text, "%s %g to %g", argument.name, argument.low, argument.high);
    return text;
}

// "name1, name2 ..." with their ranges.
static std::string argumentList(const SceneArgument* arguments, int count)
{
    std::string list;
    for (int i = 0; i < count; i++)
        list += (i ? ", " : "") + describe(arguments[i]);
    return list;
}

static const SceneArgument* argumentsOf(int function)
{
    for (const auto& row : sceneTable)
        if (row.function == function)
            return row.arguments;
    return nullptr;
}

const char* renderSceneArgsProblem(int function, const std::vector<float>& args)
{
    static char problem[300];
    for (const auto& row : sceneTable) {
        if (row.function != function)
            continue;
        const char* name = planFunctionNames[function];
        std::string list = argumentList(row.arguments, row.count);
        if (args.size() != size_t(row.count)) {
            snprintf(problem, sizeof problem,
                     "gives %zu argument%s: %s takes %d after the time (%s)", args.size(),
                     args.size() == 1 ? "" : "s", name, row.count, list.c_str());
            return problem;
        }
        for (int i = 0; i < row.count; i++) {
            const SceneArgument& argument = row.arguments[i];
            if (argument.kind == 'i' && args[i] != std::trunc(args[i])) {
                snprintf(problem, sizeof problem, "wants a whole number as argument %d of %s (%s)",
                         i + 1, name, list.c_str());
                return problem;
            }
            if (args[i] < argument.low || args[i] > argument.high) {
                snprintf(problem, sizeof problem, "gives %s %g: %s takes %s", argument.name,
                         args[i], name, describe(argument).c_str());
                return problem;
            }
        }
        return nullptr;
    }
    return "names no scene function";
}

void renderSceneList(FILE* out)
{
    for (const auto& row : sceneTable)
        fprintf(out, "  %s(T, %s)\n", planFunctionNames[row.function],
                argumentList(row.arguments, row.count).c_str());
}

// The one scene call at scene time t, then with post the timeline's post stage at demo time t.
static void planAlone(const RenderOptions& options, float t, FramePlan* plan)
{
    static FramePlan timeline;
    planBegin(plan, t);
    PlanCall* call = planCall(plan, STAGE_SCENES, 0, options.sceneFunction);
    planFloat(call, t);
    const SceneArgument* arguments = argumentsOf(options.sceneFunction);
    for (size_t i = 0; i < options.sceneArgs.size(); i++) {
        if (arguments[i].kind == 'i')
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
        // The scene's stopwatch lines are held as a frame holds them: written only with
        // --stopwatch.
        zintStopwatchFrameStart();
        demoExecutePlan(&plan);
        zintStopwatchFrameEnd();
        char path[4096];
        renderPicturePath(path, sizeof path, options, t);
        // The capture area sits in the lower-left corner, where the read-back starts.
        renderSnapshot(path, options.post ? renderPictureArea(options) : renderCaptureArea());
        renderFinishFrame();
        renderProgressStep(&progress);
    }
    renderProgressEnd(&progress);
}
