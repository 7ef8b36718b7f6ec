// The benchmark walks the main scene windows of the timeline's schedule. A window's first frame
// is drawn once untimed: scenes build their particle sets on their first call, a cost the
// production pays once, not per frame.
#include "bench.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "soundtrack.h"

#include "app/extensions.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "compose/layers.h"
#include "direction/assets.h"
#include "direction/execute.h"
#include "direction/timeline_plan.h"
#include "platform/process.h"
#include "platform/window.h"
#include "render/camera.h"
#include "render/state.h"
#include "sound/music.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

static const float defaultBenchStep = 1.0f / 16.0f;

// The windows of the main scene stage; the last runs to the soundtrack's end. Which scenes
// each calls is read from the plans themselves.
static const struct {
    float from, to; // patterns; to below 0: the end
} benchWindows[] = {
    {0.0f, 2.0f},   {2.0f, 4.0f},   {4.0f, 6.0f},   {6.0f, 10.0f},  {10.0f, 10.5f},
    {10.5f, 14.5f}, {14.5f, 20.5f}, {20.5f, 22.5f}, {22.5f, 28.5f}, {28.5f, 30.5f},
    {30.5f, 36.5f}, {36.5f, -1.0f},
};
static const int benchWindowCount = int(sizeof benchWindows / sizeof benchWindows[0]);

static double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What a stretch of work cost: wall and processor milliseconds.
struct Cost {
    double wall, processor;
};

// One whole frame at demo time t.
static Cost timeFrame(float t)
{
    auto start = std::chrono::steady_clock::now();
    double processor = platformProcessorMilliseconds();
    renderDrawAt(t);
    renderFinishFrame();
    // Swapping a pbuffer (the offscreen driver) waits for nothing; the frame counts once drawn.
    glFinish();
    return {millisecondsSince(start), platformProcessorMilliseconds() - processor};
}

// Counts the fragments the calls of a stage draw, through an occlusion query; without one
// the driver lacks (GL_ARB_occlusion_query), nothing is counted.
struct FragmentCounter {
    PFNGLGENQUERIESARBPROC gen = nullptr;
    PFNGLBEGINQUERYARBPROC begin = nullptr;
    PFNGLENDQUERYARBPROC end = nullptr;
    PFNGLGETQUERYOBJECTUIVARBPROC result = nullptr;
    GLuint query = 0;
};

static FragmentCounter fragmentCounter()
{
    FragmentCounter counter;
    if (!zintHasExtension("GL_ARB_occlusion_query"))
        return counter;
    counter.gen = (PFNGLGENQUERIESARBPROC)zintGetProc("glGenQueriesARB");
    counter.begin = (PFNGLBEGINQUERYARBPROC)zintGetProc("glBeginQueryARB");
    counter.end = (PFNGLENDQUERYARBPROC)zintGetProc("glEndQueryARB");
    counter.result = (PFNGLGETQUERYOBJECTUIVARBPROC)zintGetProc("glGetQueryObjectuivARB");
    if (counter.gen && counter.begin && counter.end && counter.result)
        counter.gen(1, &counter.query);
    else
        counter = FragmentCounter{};
    return counter;
}

// One stage's drawing alone: its milliseconds, and its fragments in letterbox areas.
struct StageCost {
    double ms[STAGE_COUNT];
    double fragments[STAGE_COUNT];
};

// Every call's milliseconds and fragments, by the function it calls, over the whole run.
struct CallCosts {
    std::vector<double> ms[CALL_FUNCTION_COUNT], fragments[CALL_FUNCTION_COUNT];
};

// The frame at demo time t once more, each call finished before the next, its milliseconds
// and fragments added to its stage and recorded in `calls`; the scene functions it called are
// marked in `called`. Counting costs the rasterizer a little per fragment, here only, never
// in the frame times.
static StageCost timeStages(float t, const FragmentCounter& counter, double letterboxPixels,
                            bool called[CALL_FUNCTION_COUNT], CallCosts* calls)
{
    static FramePlan plan;
    StageCost cost = {};
    zintMusicSeek(t);
    zintMusicAnalyse();
    demoPlanFrame(zintMusicTime(), &plan);
    // The production's per-frame stopwatch lines, held as a frame holds them: written only
    // with --stopwatch.
    zintStopwatchFrameStart();
    for (int i = 0; i < plan.callCount; i++) {
        const PlanCall& call = plan.calls[i];
        glFinish();
        if (counter.query)
            counter.begin(GL_SAMPLES_PASSED_ARB, counter.query);
        auto start = std::chrono::steady_clock::now();
        // A composite that lays the late stage in its pass counts those calls as its own, as
        // the frame draws them.
        const int last = demoExecuteFrom(&plan, i);
        glFinish();
        const double ms = millisecondsSince(start);
        double fragments = 0.0;
        if (counter.query) {
            counter.end(GL_SAMPLES_PASSED_ARB);
            GLuint samples = 0;
            counter.result(counter.query, GL_QUERY_RESULT_ARB, &samples);
            fragments = samples / letterboxPixels;
        }
        cost.ms[call.stage] += ms;
        cost.fragments[call.stage] += fragments;
        calls->ms[call.function].push_back(ms);
        calls->fragments[call.function].push_back(fragments);
        if (call.stage == STAGE_SCENES)
            called[call.function] = true;
        i = last;
    }
    zintStopwatchFrameEnd();
    renderFinishFrame();
    return cost;
}

// The value at `share` of the sorted times, by nearest rank.
static double rankOf(const std::vector<double>& sorted, double share)
{
    size_t rank = size_t(share * double(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// The median cost of `work` over `runs` runs, each started with the rasterizer idle and
// finished before its clock stops; a run doing `repeats` of something counts per repeat.
template <typename Work>
static Cost medianCost(int runs, int repeats, Work work)
{
    std::vector<double> times, processor;
    for (int i = 0; i < runs; i++) {
        glFinish();
        auto start = std::chrono::steady_clock::now();
        double used = platformProcessorMilliseconds();
        work();
        glFinish();
        times.push_back(millisecondsSince(start) / repeats);
        processor.push_back((platformProcessorMilliseconds() - used) / repeats);
    }
    std::sort(times.begin(), times.end());
    std::sort(processor.begin(), processor.end());
    return {rankOf(times, 0.5), rankOf(processor, 0.5)};
}

// What one pass over the letterbox costs the rasterizer: the floor under every layer, capture
// and glow level a frame draws.
static Cost letterboxPass()
{
    return medianCost(9, 10, [] {
        for (int j = 0; j < 10; j++)
            zintScreenQuad(captureTexture, 1.0f, RENDER_ADD);
    });
}

// What the buffer swap alone costs: nothing drawn between swaps, the rasterizer idle before
// each. On a display it is the copy of the back buffer to the window.
static Cost swapOnly()
{
    return medianCost(21, 1, renderFinishFrame);
}

// The demo times window w is measured at: about one per step, each in the middle of its
// share of the window, so none lies on a boundary the clock's millisecond could round across.
static std::vector<float> timesOf(int w, float step, float end)
{
    float from = benchWindows[w].from;
    float to = benchWindows[w].to < 0.0f ? end : benchWindows[w].to;
    int frames = std::max(1, int((to - from) / step));
    std::vector<float> times;
    for (int i = 0; i < frames; i++)
        times.push_back(from + (float(i) + 0.5f) * (to - from) / float(frames));
    return times;
}

// The calls of the whole run, the one with the most time in all first: how often each was
// made, its median and 95th-percentile milliseconds alone, the median in letterbox passes of
// `pass` ms, and its median fragments in letterbox areas.
static void printCalls(CallCosts* calls, double pass, bool counted)
{
    struct Row {
        int function;
        double total;
    };
    std::vector<Row> rows;
    for (int f = 0; f < CALL_FUNCTION_COUNT; f++) {
        std::vector<double>& ms = calls->ms[f];
        if (ms.empty())
            continue;
        double total = 0.0;
        for (double m : ms)
            total += m;
        rows.push_back({f, total});
        std::sort(ms.begin(), ms.end());
        std::sort(calls->fragments[f].begin(), calls->fragments[f].end());
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.total > b.total; });
    printf("each call alone, the most time in all first:\n");
    printf("  %-20s %6s %10s %7s %8s %10s\n", "call", "calls", "median ms", "passes", "p95 ms",
           "fragments");
    for (const Row& row : rows) {
        const std::vector<double>& ms = calls->ms[row.function];
        char fragments[16] = "-";
        if (counted)
            snprintf(fragments, sizeof fragments, "%.2f", rankOf(calls->fragments[row.function], 0.5));
        printf("  %-20s %6d %10.2f %7.1f %8.2f %10s\n", planFunctionNames[row.function],
               int(ms.size()), rankOf(ms, 0.5), rankOf(ms, 0.5) / pass, rankOf(ms, 0.95),
               fragments);
    }
}

static void printWhere(int onDisplay)
{
    const char* driver = platformVideoDriver();
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    if (onDisplay)
        printf("a window on display %s (video driver %s)", getenv("DISPLAY") ? getenv("DISPLAY") : "?",
               driver);
    else
        printf("the offscreen driver (video driver %s, no display)", driver);
    printf(", %dx%d%s, VSync off, GL renderer %s\n", settings.screenWidth, settings.screenHeight,
           settings.fsaa ? " with 4x FSAA" : "", renderer ? renderer : "?");
}

void renderBench(const RenderOptions& options, int onDisplay,
                 std::chrono::steady_clock::time_point startUp)
{
    // A hidden window may skip work a shown one does: measure what a viewer would see.
    if (onDisplay)
        platformShowCurrentWindow();
    float step = options.step > 0.0f ? options.step : defaultBenchStep;
    float end = float(renderSoundtrackSeconds() * beatsPerMinute / (16.0 * 60.0));
    int total = 0;
    for (int w = 0; w < benchWindowCount; w++)
        total += int(timesOf(w, step, end).size());

    printf("grobulant-render --bench on ");
    printWhere(onDisplay);
    printf("%-14s %6s %10s %7s %9s %8s %8s %10s %11s %8s %8s %23s  %s\n", "window", "frames",
           "median ms", "passes", "cpu passes", "p95 ms", "fps", "scenes ms", "overlays ms",
           "post ms", "late ms", "fragments s+o+p+l", "scenes");
    const FragmentCounter counter = fragmentCounter();
    const Viewport letterbox = zintViewportFor(0);
    const double letterboxPixels = double(letterbox.width) * letterbox.height;
    double startUpMs = 0.0;
    double worstPasses = 0.0, worstMs = 0.0;
    char worstWindow[32] = "";
    CallCosts calls;
    RenderProgress progress;
    renderProgressStart(&progress, "bench", 2 * total);
    for (int w = 0; w < benchWindowCount; w++) {
        std::vector<float> at = timesOf(w, step, end);
        float from = benchWindows[w].from;
        timeFrame(at[0]);
        if (w == 0)
            startUpMs = millisecondsSince(startUp);
        std::vector<double> times, processor, stages[STAGE_COUNT], fragments[STAGE_COUNT + 1];
        bool called[CALL_FUNCTION_COUNT] = {};
        for (float t : at) {
            Cost cost = timeFrame(t);
            times.push_back(cost.wall);
            processor.push_back(cost.processor);
            renderProgressStep(&progress);
        }
        // Apart from the frame times: finishing every call stops the rasterizer overlapping
        // one call with the next, so these add up to more than the frame.
        for (float t : at) {
            const StageCost cost = timeStages(t, counter, letterboxPixels, called, &calls);
            double frame = 0.0;
            for (int s = 0; s < STAGE_COUNT; s++) {
                stages[s].push_back(cost.ms[s]);
                fragments[s].push_back(cost.fragments[s]);
                frame += cost.fragments[s];
            }
            fragments[STAGE_COUNT].push_back(frame);
            renderProgressStep(&progress);
        }
        std::sort(times.begin(), times.end());
        std::sort(processor.begin(), processor.end());
        for (std::vector<double>& stage : stages)
            std::sort(stage.begin(), stage.end());
        for (std::vector<double>& count : fragments)
            std::sort(count.begin(), count.end());
        double median = rankOf(times, 0.5);
        // The pass is timed beside each window: the machine's speed drifts over a run, and a
        // frame's cost in passes holds only against a pass timed under the same load.
        Cost pass = letterboxPass();
        double passes = median / pass.wall;
        char window[32];
        if (benchWindows[w].to < 0.0f)
            snprintf(window, sizeof window, "[%g, end)", from);
        else
            snprintf(window, sizeof window, "[%g, %g)", from, benchWindows[w].to);
        if (passes > worstPasses) {
            worstPasses = passes;
            worstMs = median;
            snprintf(worstWindow, sizeof worstWindow, "%s", window);
        }
        printf("%-14s %6d %10.2f %7.1f %9.1f %8.2f %8.1f %10.2f %11.2f %8.2f %8.2f ", window,
               int(at.size()), median, passes, rankOf(processor, 0.5) / pass.processor,
               rankOf(times, 0.95), 1000.0 / median,
               rankOf(stages[STAGE_SCENES], 0.5), rankOf(stages[STAGE_OVERLAYS], 0.5),
               rankOf(stages[STAGE_POST], 0.5), rankOf(stages[STAGE_LATE], 0.5));
        char counted[64] = "-";
        if (counter.query)
            snprintf(counted, sizeof counted, "%.1f = %.1f+%.1f+%.1f+%.1f",
                     rankOf(fragments[STAGE_COUNT], 0.5), rankOf(fragments[STAGE_SCENES], 0.5),
                     rankOf(fragments[STAGE_OVERLAYS], 0.5), rankOf(fragments[STAGE_POST], 0.5),
                     rankOf(fragments[STAGE_LATE], 0.5));
        printf("%23s ", counted);
        const char* separator = " ";
        for (int f = 0; f < CALL_FUNCTION_COUNT; f++) {
            if (called[f]) {
                printf("%s%s", separator, planFunctionNames[f]);
                separator = ", ";
            }
        }
        printf("\n");
        fflush(stdout);
    }
    renderProgressEnd(&progress);
    printf("The stage columns are medians of each stage alone, every call finished before the "
           "next: they add up to more than the frame.\n");
    double pass = letterboxPass().wall;
    printCalls(&calls, pass, counter.query != 0);
    printf("one textured pass over the letterbox: %.2f ms; a 60 fps frame (16.7 ms) holds %.1f "
           "of them\n",
           pass, 16.667 / pass);
    Cost swap = swapOnly();
    printf("the buffer swap alone: %.2f ms (%.2f ms of processor time), %.1f passes\n", swap.wall,
           swap.processor, swap.wall / pass);
    // The production adds its fixed waits (a second after opening the window, two of black)
    // and the setup dialog.
    printf("start-up to the first scene frame: %.2f s (window, loading, soundtrack, first "
           "frame; without the fixed waits)\n",
           startUpMs / 1000.0);
    printf("worst window: %s, %.1f passes (%.2f ms) a frame\n", worstWindow, worstPasses, worstMs);
}
