// grobulant-render: the production's own start-up and frame code driven by the offline clock:
// pictures per demo time, a video, a contact sheet, a benchmark table, or the timeline's calls
// as JSON. Run from the folder that holds data/. Needs no display: without one it renders on
// SDL's offscreen driver, and under one its window stays hidden. It never waits for a click:
// warnings and fatal errors go to stderr (fatal ones exit 1).
#include "bench.h"
#include "frame.h"
#include "options.h"
#include "progress.h"
#include "scene.h"
#include "sheet.h"
#include "snapshot.h"
#include "video.h"

#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "app/window.h"
#include "compose/glow.h"
#include "direction/plan_trace.h"
#include "direction/timeline_plan.h"
#include "platform/window.h"
#include "sound/music.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int hasDisplay()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Fatal, before any window exists, when the pictures would have nowhere to go.
static void makeOutputFolder(const char* dir)
{
    if (mkdir(dir, 0777) == 0 || errno == EEXIST)
        return;
    char message[600];
    snprintf(message, sizeof message, "%s could not be made: %s", dir, strerror(errno));
    zintFatal(message);
}

static void renderFrames(const RenderOptions& options)
{
    makeOutputFolder(options.outDir);
    RenderProgress progress;
    renderProgressStart(&progress, "frames", int(options.frameTimes.size()));
    for (float t : options.frameTimes) {
        renderDrawAt(t);
        char path[4096];
        snprintf(path, sizeof path, "%s/t%.3f.png", options.outDir, t);
        renderSnapshot(path, settings.screenWidth, settings.screenHeight);
        renderFinishFrame();
        renderProgressStep(&progress);
    }
    renderProgressEnd(&progress);
}

// One line of JSON per demo time on stdout: the frame's plan, decided from the time alone,
// so it needs neither a window nor the pictures.
static void renderTrace(const RenderOptions& options)
{
    static FramePlan plan;
    demoTraceStandIns();
    for (float t : options.traceTimes) {
        demoPlanFrame(t, &plan);
        printf("%s\n", demoTraceLine(&plan).c_str());
    }
}

int main(int argc, char** argv)
{
    RenderOptions options;
    int status = renderParseArguments(argc, argv, &options);
    if (status != RENDER_RUN)
        return status;
    if (!options.traceTimes.empty()) {
        renderTrace(options);
        return 0;
    }

    // A display given explicitly through SDL_VIDEODRIVER still wins.
    if (!hasDisplay())
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platformUnattended = 1;
    // A video without ffmpeg fails at once, not after start-up.
    if (options.videoFile)
        renderVideoCheck();
    viewerWaits = 0;
    zintMusicSetOffline(1);
    // The tool's progress line stays readable without the production's per-frame lines.
    stopwatchFrameLines = options.stopwatch;
    glowReference = options.reference;
    const auto startUp = std::chrono::steady_clock::now();
    demoStartUp();

    if (options.videoFile)
        renderVideo(options);
    else if (options.sheetFile)
        renderSheet(options);
    else if (options.bench)
        renderBench(options, hasDisplay(), startUp);
    else if (options.sceneFunction >= 0) {
        makeOutputFolder(options.outDir);
        renderScene(options);
    }
    else
        renderFrames(options);

    demoShutdown();
    return 0;
}
