// grobulant-render: the production's own start-up and frame code driven by the offline clock:
// pictures per demo time, a video, a contact sheet or a benchmark table. Run from the folder that holds data/. Needs no display: without
// one it renders on SDL's offscreen driver, and under one its window stays hidden. It never
// waits for a click: warnings and fatal errors go to stderr (fatal ones exit 1).
#include "bench.h"
#include "frame.h"
#include "options.h"
#include "progress.h"
#include "sheet.h"
#include "snapshot.h"
#include "video.h"

#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/window.h"
#include "sound/music.h"

#include <sys/stat.h>

#include <cerrno>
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

int main(int argc, char** argv)
{
    RenderOptions options;
    int status = renderParseArguments(argc, argv, &options);
    if (status != RENDER_RUN)
        return status;

    // A display given explicitly through SDL_VIDEODRIVER still wins.
    if (!hasDisplay())
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platformUnattended = 1;
    // A video without ffmpeg fails at once, not after start-up.
    if (options.videoFile)
        renderVideoCheck();
    viewerWaits = 0;
    zintMusicSetOffline(1);
    demoStartUp();

    if (options.videoFile)
        renderVideo(options);
    else if (options.sheetFile)
        renderSheet(options);
    else if (options.bench)
        renderBench(options, hasDisplay());
    else
        renderFrames(options);

    demoShutdown();
    return 0;
}
