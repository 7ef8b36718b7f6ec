// The benchmark walks the main scene windows of the timeline's schedule. A window's first frame
// is drawn once untimed: scenes build their particle sets on their first call, a cost the
// production pays once, not per frame.
#include "bench.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "soundtrack.h"

#include "app/settings.h"
#include "sound/music.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

static const float defaultBenchStep = 1.0f / 16.0f;

// The windows of the main scene stage and the scenes each may call (beat flashes included);
// the last runs to the soundtrack's end.
static const struct {
    float from, to; // patterns; to below 0: the end
    const char* scenes;
} benchWindows[] = {
    {0.0f, 2.0f, "sceneZoomRecord"},
    {2.0f, 4.0f, "sceneZoomRecord"},
    {4.0f, 6.0f, "sceneTunnel, sceneZoomRecord"},
    {6.0f, 10.0f, "sceneStrobeText, sceneTunnel, sceneArenaWords, sceneFaceText, sceneZoomRecord"},
    {10.0f, 10.5f, "sceneStrobeText, sceneTunnel"},
    {10.5f, 14.5f, "sceneStrobeText, sceneNameTunnel, sceneGrowthCloud"},
    {14.5f, 20.5f, "sceneStrobeText, sceneTunnel, sceneFaceText, sceneArenaWords"},
    {20.5f, 22.5f, "sceneGrowthCloud"},
    {22.5f, 28.5f, "sceneStrobeText, sceneTunnel, sceneGrowthCloud, sceneZoomRecord, "
                   "sceneArenaWords"},
    {28.5f, 30.5f, "sceneStrobeText, sceneTunnel, sceneArenaWords"},
    {30.5f, 36.5f, "sceneStrobeText, sceneTunnel, sceneArenaWords"},
    {36.5f, -1.0f, "sceneNameTunnel"},
};
static const int benchWindowCount = int(sizeof benchWindows / sizeof benchWindows[0]);

// Milliseconds of one whole frame at demo time t.
static double timeFrame(float t)
{
    auto start = std::chrono::steady_clock::now();
    renderDrawAt(t);
    renderFinishFrame();
    // Swapping a pbuffer (the offscreen driver) waits for nothing; the frame counts once drawn.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The value at `share` of the sorted times, by nearest rank.
static double rankOf(const std::vector<double>& sorted, double share)
{
    size_t rank = size_t(share * double(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// Frames of window w at the step.
static int framesOf(int w, float step, float end)
{
    float to = benchWindows[w].to < 0.0f ? end : benchWindows[w].to;
    int n = 0;
    while (benchWindows[w].from + float(n) * step < to)
        n++;
    return std::max(n, 1);
}

static void printWhere(int onDisplay)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    if (onDisplay)
        printf("a window on display %s (SDL video driver %s)", getenv("DISPLAY") ? getenv("DISPLAY") : "?",
               driver ? driver : "?");
    else
        printf("the offscreen driver (SDL video driver %s, no display)", driver ? driver : "?");
    printf(", %dx%d%s, VSync off, GL renderer %s\n", settings.screenWidth, settings.screenHeight,
           settings.fsaa ? " with 4x FSAA" : "", renderer ? renderer : "?");
}

void renderBench(const RenderOptions& options, int onDisplay)
{
    // A hidden window may skip work a shown one does: measure what a viewer would see.
    if (onDisplay)
        SDL_ShowWindow(SDL_GL_GetCurrentWindow());
    float step = options.step > 0.0f ? options.step : defaultBenchStep;
    float end = float(renderSoundtrackSeconds() * beatsPerMinute / (16.0 * 60.0));
    int total = 0;
    for (int w = 0; w < benchWindowCount; w++)
        total += framesOf(w, step, end);

    printf("grobulant-render --bench on ");
    printWhere(onDisplay);
    printf("%-14s %6s %10s %8s %8s  %s\n", "window", "frames", "median ms", "p95 ms", "fps",
           "scenes");
    RenderProgress progress;
    renderProgressStart(&progress, "bench", total);
    for (int w = 0; w < benchWindowCount; w++) {
        int frames = framesOf(w, step, end);
        timeFrame(benchWindows[w].from);
        std::vector<double> times;
        for (int i = 0; i < frames; i++) {
            times.push_back(timeFrame(benchWindows[w].from + float(i) * step));
            renderProgressStep(&progress);
        }
        std::sort(times.begin(), times.end());
        double median = rankOf(times, 0.5);
        char window[32];
        if (benchWindows[w].to < 0.0f)
            snprintf(window, sizeof window, "[%g, end)", benchWindows[w].from);
        else
            snprintf(window, sizeof window, "[%g, %g)", benchWindows[w].from, benchWindows[w].to);
        printf("%-14s %6d %10.2f %8.2f %8.1f  %s\n", window, frames, median, rankOf(times, 0.95),
               1000.0 / median, benchWindows[w].scenes);
        fflush(stdout);
    }
    renderProgressEnd(&progress);
}
