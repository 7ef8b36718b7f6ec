// grobulant-render: the production's own start-up and frame code driven by the offline clock:
// pictures per demo time, a video, a contact sheet, a benchmark table, or the timeline's calls
// as JSON. Run from the folder that holds data/. Needs no display: without one it renders
// offscreen (SDL's offscreen driver), and under one its window stays hidden. It never waits for a click:
// warnings and fatal errors go to stderr (fatal ones exit 1).
#include "bench.h"
#include "frame.h"
#include "options.h"
#include "progress.h"
#include "scene.h"
#include "sheet.h"
#include "snapshot.h"
#include "soundtrack.h"
#include "video.h"

#include "app/extensions.h"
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

// Where the pictures and the soundtrack come from. 0 when the working folder holds data/,
// else 1 after saying where to run from: the production itself would only name the first
// picture it misses.
static int refuseWithoutData(const char* program)
{
    std::error_code error;
    if (fs::is_directory("data", error))
        return 0;
    std::string here = fs::current_path(error).string();
    fs::path folder = fs::path(program).parent_path();
    std::string hint = "the build folder, where the build generates it";
    if (!folder.empty() && fs::is_directory(folder / "data", error))
        hint = "this program's own folder: cd " + folder.string();
    fprintf(stderr,
            "grobulant-render: no data/ folder in %s: run it from the folder that holds data/ "
            "(%s)\n",
            here.empty() ? "." : here.c_str(), hint.c_str());
    return 1;
}

// Whether a file can be made in `dir`, tried with a file of our own that is removed at once:
// permission bits alone miss read-only file systems and access lists.
static int folderTakesFiles(const fs::path& dir)
{
    fs::path probe = dir / ".grobulant-render-probe";
    FILE* file = fopen(probe.string().c_str(), "wb");
    if (!file)
        return 0;
    fclose(file);
    std::error_code error;
    fs::remove(probe, error);
    return 1;
}

// Null when `dir` is a folder the pictures can go into, made if missing; else what is wrong.
static const char* outputFolderProblem(const char* dir)
{
    static std::string problem;
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_directory(dir, error))
        return "is not a folder";
    if (!fs::is_directory(dir, error) && !fs::create_directory(dir, error)) {
        problem = "could not be made: " + error.message();
        return problem.c_str();
    }
    return folderTakesFiles(dir) ? nullptr : "is a folder that cannot be written to";
}

// Null when `file` can be written (made, or replaced), else what is wrong; nothing is made.
static const char* outputFileProblem(const char* file)
{
    static std::string problem;
    std::error_code error;
    if (fs::exists(file, error)) {
        if (fs::is_directory(file, error))
            return "is a folder";
        // Opened for appending, so an existing file is left as it is.
        FILE* existing = fopen(file, "ab");
        if (!existing)
            return "cannot be replaced: it is write-protected";
        fclose(existing);
        return nullptr;
    }
    // The path library's parent, not the last '/': on Windows a backslash or a drive
    // ("C:s.png") ends the folder too. Named with a closing separator, like a folder.
    fs::path parent = fs::path(file).parent_path();
    std::string folder = parent.empty() ? "." : (parent / "").string();
    if (!fs::is_directory(folder, error))
        problem = "cannot be written: there is no folder " + folder;
    else if (!folderTakesFiles(folder))
        problem = "cannot be written: the folder " + folder + " is write-protected";
    else
        return nullptr;
    return problem.c_str();
}

// 0 when the run's pictures, sheet or video can be written, else the status of the refusal:
// a run should not render for minutes to fail at the end.
static int checkOutput(const RenderOptions& options)
{
    const char* option = nullptr;
    const char* value = nullptr;
    const char* problem = nullptr;
    if (options.mode == RENDER_MODE_FRAMES || options.mode == RENDER_MODE_SCENE)
        option = "--out", value = options.outDir, problem = outputFolderProblem(value);
    else if (options.mode == RENDER_MODE_SHEET)
        option = "--sheet", value = options.sheetFile, problem = outputFileProblem(value);
    else if (options.mode == RENDER_MODE_VIDEO)
        option = "--video", value = options.videoFile, problem = outputFileProblem(value);
    return problem ? renderRefuse(option, value, problem) : 0;
}

static void renderFrames(const RenderOptions& options)
{
    RenderProgress progress;
    renderProgressStart(&progress, "frames", int(options.frameTimes.size()));
    for (float t : options.frameTimes) {
        renderDrawAt(t);
        char path[4096];
        renderPicturePath(path, sizeof path, options, t);
        renderSnapshot(path, renderPictureArea(options));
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
    options.arguments = argv;
    int status = renderParseArguments(argc, argv, &options);
    if (status != RENDER_RUN)
        return status;
    if (refuseWithoutData(argv[0]))
        return 1;
    platformUseOffscreenWithoutDisplay();
    platformUnattended = 1;
    status = renderCheckTimes(&options, renderSoundtrackSeconds());
    if (status != RENDER_RUN)
        return status;
    if (options.mode == RENDER_MODE_TRACE) {
        renderTrace(options);
        return 0;
    }
    if (int refused = checkOutput(options))
        return refused;
    // A video without ffmpeg fails at once, not after start-up.
    if (options.mode == RENDER_MODE_VIDEO)
        renderVideoCheck();
    viewerWaits = 0;
    // Nobody watches the frames, so the swap interval the driver keeps is nobody's concern.
    swapIntervalWarns = 0;
    zintMusicSetOffline(1);
    // The tool's progress line stays readable without the production's per-frame lines.
    stopwatchFrameLines = options.stopwatch;
    glowReference = options.reference;
#ifdef GROBULANT_GL_LAYER
    glesLayer = options.gles;
#endif
    const auto startUp = std::chrono::steady_clock::now();
    demoStartUp();

    switch (options.mode) {
    case RENDER_MODE_VIDEO:
        renderVideo(options);
        break;
    case RENDER_MODE_SHEET:
        renderSheet(options);
        break;
    case RENDER_MODE_BENCH:
        renderBench(options, platformHasDisplay(), startUp);
        break;
    case RENDER_MODE_SCENE:
        renderScene(options);
        break;
    default:
        renderFrames(options);
    }

#ifdef GROBULANT_GL_LAYER
    if (options.gles)
        glesReport(stderr);
#endif
    demoShutdown();
    return 0;
}
