// The command line of grobulant-render. Every option is one row of a table: the function that
// takes its value, the ways of rendering that use it and the one it chooses, if any. A new
// option is one row; a new way of rendering, a row that chooses it and its own checks.
#include "options.h"

#include "scene.h"

#include "frame.h"

#include "app/dialog.h"
#include "app/settings.h"
#include "direction/plan.h"
#include "sound/music.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const char* const usageLine =
    "usage: grobulant-render [--size 640x480|800x600|1024x768|1280x720|1920x1080] [--fsaa] "
    "[--reference] [--stopwatch] [--gles] "
    "(--frames T1,T2,... --out DIR | --video FILE --fps N [--from T] [--to T] [--jobs N] "
    "[--lossless] | "
    "--sheet FILE [--step P] [--cols N] | --bench [--step P] | --trace T1,T2,... | "
    "--scene NAME --args A,B,... --frames T1,T2,... --out DIR [--post])";

// What --help adds below the usage line.
static const char* const helpText =
    "Renders the production offline from the folder that holds data/; demo times T and steps P\n"
    "are in patterns (16 beats at 138 BPM, about 6.96 s).\n"
#ifdef _WIN32
    "It draws through the desktop's OpenGL driver (WGL) in a window that is never shown.\n"
#else
    "Without a display (DISPLAY and WAYLAND_DISPLAY unset) it draws on SDL's offscreen driver\n"
    "(EGL: libegl1 and a driver such as Mesa's llvmpipe); under a display its window stays\n"
    "hidden.\n"
#endif
    "  --size WxH        640x480 (default), 800x600 or 1024x768, the dialog's sizes, whose\n"
    "                    pictures are the whole window; or 1280x720 or 1920x1080, whose pictures\n"
    "                    are the letterbox alone (the 16:9 band between the black bars)\n"
    "  --fsaa            4x multisampling\n"
    "  --frames T1,...   one PNG of the picture per demo time, into --out DIR as tT.png\n"
    "  --out DIR         folder of the --frames pictures, made if missing\n"
    "  --video FILE      a video through ffmpeg (H.264 and AAC in MP4 for a .mp4 name) with the\n"
    "                    soundtrack's own samples; frame k shows demo time T + k/fps\n"
    "                    seconds; the file appears once complete (stopped part way, by Ctrl-C,\n"
    "                    the run keeps nothing and exits 130)\n"
    "  --fps N           frames per second of the video (1 to 240)\n"
    "  --from T --to T   the stretch of the video (default: 0 to the soundtrack's end)\n"
    "  --jobs N          the video drawn in N processes at once (1 to 64; default: one for\n"
    "                    every two cores), each a stretch of its frames, joined into one file\n"
    "                    whose every frame is what one process draws\n"
    "  --lossless        the video without loss (FFV1 and FLAC; a .mkv name): frames to compare\n"
    "  --part F,N        used by --jobs: frames F to F+N-1 of the video alone, no sound, each\n"
    "                    frame counted on stdout\n"
    "  --sheet FILE      a PNG contact sheet of the whole production, each thumbnail (a\n"
    "                    quarter of the window each way) labelled with its demo time\n"
    "  --step P          patterns between sheet thumbnails (default 0.5) or bench frames\n"
    "                    (default 0.0625, a beat)\n"
    "  --cols N          thumbnails per sheet row (default 8)\n"
    "  --bench           frame times of every timeline window, VSync off, as a table\n"
    "  --trace T1,...    the calls the timeline makes at each demo time, one JSON line each on\n"
    "                    stdout; no window, no picture\n"
    "  --scene NAME      one scene function alone, called as NAME(T, A, B, ...) at each --frames\n"
    "                    scene time T, one PNG of the capture area as the scene drew it per T,\n"
    "                    into --out DIR as NAME-tT.png\n"
    "  --args A,B,...    the scene's arguments after its time\n"
    "  --post            the scene through the timeline's post stage at demo time T (capture,\n"
    "                    warp, glow, composite): a PNG of the picture\n"
    "  --reference       the glow's plain path, which the production's faster one is measured\n"
    "                    against: each level's eight taps blended one by one, the levels added\n"
    "                    one pass each\n"
    "  --stopwatch       the production's per-frame stopwatch lines on stderr too (without it\n"
    "                    only the start-up's)\n"
    "  --gles            the production's GL 1.x drawn through our layer on an OpenGL ES 3\n"
    "                    context; its programs and per-frame work are reported on stderr\n"
    "Every option belongs to the ways of rendering that use it; any other is refused. Demo times\n"
    "lie from 0 to the soundtrack's end. Progress goes to stderr on runs longer than a few\n"
    "seconds. Errors exit 1, bad arguments 2.\n"
    "The scene functions and their arguments:";

// Each returns null when it took the value, else what is wrong with it.
typedef const char* (*TakeOption)(RenderOptions* options, const char* value);

// The video sizes beyond the dialog's: the window is the 4:3 one whose letterbox (three
// quarters of its height) is exactly this size, so the production draws as it always does and
// the pictures keep only the letterbox. The capture area is four fifths of the width and half
// as high: the glow's reach is counted in capture pixels, and a capture as wide as the window
// narrows it enough to change the look (the strongest glows of the finale lose 1024x768's
// haze); at four fifths the 1080 picture still draws its scenes with half as much detail again
// as 1024x768 and keeps its look, and a width that is a multiple of 256 halves exactly down to
// the smallest glow levels.
static const struct {
    int width, height;
    int captureWidth, captureHeight;
} letterboxSizes[] = {{1280, 720, 1024, 512}, {1920, 1080, 1536, 768}};

static const char* takeSize(RenderOptions* options, const char* value)
{
    int width = 0;
    int height = 0;
    char rest = 0;
    static const char* const problem =
        "is not one of 640x480, 800x600, 1024x768, 1280x720, 1920x1080";
    if (sscanf(value, "%dx%d%c", &width, &height, &rest) != 2)
        return problem;
    options->letterboxPicture = 0;
    if (zintChooseResolution(width, height))
        return nullptr;
    for (const auto& size : letterboxSizes) {
        if (size.width != width || size.height != height)
            continue;
        settings.screenWidth = width;
        settings.screenHeight = height * 4 / 3;
        settings.captureWidth = size.captureWidth;
        settings.captureHeight = size.captureHeight;
        options->letterboxPicture = 1;
        return nullptr;
    }
    return problem;
}

static const char* takeFsaa(RenderOptions*, const char*)
{
    settings.fsaa = 1;
    return nullptr;
}

// Finite numbers separated by commas (none below 0 when nonNegative) into numbers; 0 when
// value is anything else.
static int takeNumbers(std::vector<float>* numbers, const char* value, int nonNegative)
{
    numbers->clear();
    const char* at = value;
    for (;;) {
        char* end = nullptr;
        float x = strtof(at, &end);
        if (end == at || (*end != ',' && *end != 0) || !std::isfinite(x) ||
            (nonNegative && x < 0.0f))
            return 0;
        numbers->push_back(x);
        if (*end == 0)
            return 1;
        at = end + 1;
    }
}

// Demo times in patterns, as the timeline counts them; the clock starts at 0.
static const char* takeTimes(std::vector<float>* times, const char* value)
{
    return takeNumbers(times, value, 1)
               ? nullptr
               : "wants demo times of 0 or more, in patterns, separated by commas";
}

static const char* takeFrames(RenderOptions* options, const char* value)
{
    return takeTimes(&options->frameTimes, value);
}

static const char* takeTrace(RenderOptions* options, const char* value)
{
    return takeTimes(&options->traceTimes, value);
}

static const char* takeOut(RenderOptions* options, const char* value)
{
    if (!*value)
        return "wants a folder";
    options->outDir = value;
    return nullptr;
}

// A demo time (0 or more) or, when not zeroAllowed, a step (above 0), in patterns.
static const char* takePatterns(const char* value, int zeroAllowed, float* into)
{
    char* end = nullptr;
    float t = strtof(value, &end);
    if (end == value || *end != 0 || !std::isfinite(t) || t < 0.0f || (!zeroAllowed && t == 0.0f))
        return zeroAllowed ? "wants a demo time of 0 or more, in patterns"
                           : "wants a number of patterns above 0";
    *into = t;
    return nullptr;
}

// 1 when value is a whole number from low to high, put into `into`.
static int takeCount(const char* value, int low, int high, int* into)
{
    char* end = nullptr;
    long n = strtol(value, &end, 10);
    if (end == value || *end != 0 || n < low || n > high)
        return 0;
    *into = int(n);
    return 1;
}

static const char* takeFileName(const char* value, const char** into)
{
    if (!*value)
        return "wants a file name";
    *into = value;
    return nullptr;
}

static const char* takeVideo(RenderOptions* options, const char* value)
{
    return takeFileName(value, &options->videoFile);
}

static const char* takeFps(RenderOptions* options, const char* value)
{
    return takeCount(value, 1, 240, &options->fps) ? nullptr
                                                   : "wants whole frames per second, 1 to 240";
}

static const char* takeFrom(RenderOptions* options, const char* value)
{
    return takePatterns(value, 1, &options->from);
}

static const char* takeTo(RenderOptions* options, const char* value)
{
    return takePatterns(value, 1, &options->to);
}

static const char* takeJobs(RenderOptions* options, const char* value)
{
    return takeCount(value, 1, 64, &options->jobs) ? nullptr : "wants 1 to 64 processes";
}

static const char* takeLossless(RenderOptions* options, const char*)
{
    options->lossless = 1;
    return nullptr;
}

static const char* takePart(RenderOptions* options, const char* value)
{
    int first = -1;
    int count = 0;
    char rest = 0;
    if (sscanf(value, "%d,%d%c", &first, &count, &rest) != 2 || first < 0 || count < 1)
        return "wants the first frame (0 or more) and a count of frames (1 or more)";
    options->partFirst = first;
    options->partCount = count;
    return nullptr;
}

static const char* takeSheet(RenderOptions* options, const char* value)
{
    return takeFileName(value, &options->sheetFile);
}

static const char* takeStep(RenderOptions* options, const char* value)
{
    return takePatterns(value, 0, &options->step);
}

static const char* takeCols(RenderOptions* options, const char* value)
{
    return takeCount(value, 1, 64, &options->cols) ? nullptr : "wants 1 to 64 thumbnails a row";
}

// --bench: choosing its way of rendering is all it does.
static const char* takeBench(RenderOptions*, const char*)
{
    return nullptr;
}

static const char* takeScene(RenderOptions* options, const char* value)
{
    options->sceneFunction = renderSceneFunction(value);
    return options->sceneFunction < 0 ? "is not a scene function (--help lists them)" : nullptr;
}

static const char* takeArgs(RenderOptions* options, const char* value)
{
    return takeNumbers(&options->sceneArgs, value, 0) ? nullptr
                                                      : "wants numbers separated by commas";
}

static const char* takePost(RenderOptions* options, const char*)
{
    options->post = 1;
    return nullptr;
}

static const char* takeReference(RenderOptions* options, const char*)
{
    options->reference = 1;
    return nullptr;
}

static const char* takeStopwatch(RenderOptions* options, const char*)
{
    options->stopwatch = 1;
    return nullptr;
}

static const char* takeGles(RenderOptions* options, const char*)
{
#ifdef GROBULANT_GL_LAYER
    options->gles = 1;
    return nullptr;
#else
    (void)options;
    return "needs a build with the GL layer (GROBULANT_GL_LAYER)";
#endif
}

// Each option with the ways of rendering that use it (any other refuses it) and the way of
// rendering it chooses, if it chooses one.
static const int picturing = RENDER_MODE_FRAMES | RENDER_MODE_VIDEO | RENDER_MODE_SHEET |
                              RENDER_MODE_BENCH | RENDER_MODE_SCENE;
static const struct {
    const char* name;
    int takesValue;
    TakeOption take;
    int usedBy;
    int chooses;
} optionTable[] = {
    {"--size", 1, takeSize, picturing, 0},
    {"--fsaa", 0, takeFsaa, picturing, 0},
    {"--frames", 1, takeFrames, RENDER_MODE_FRAMES | RENDER_MODE_SCENE, RENDER_MODE_FRAMES},
    {"--out", 1, takeOut, RENDER_MODE_FRAMES | RENDER_MODE_SCENE, 0},
    {"--video", 1, takeVideo, RENDER_MODE_VIDEO, RENDER_MODE_VIDEO},
    {"--fps", 1, takeFps, RENDER_MODE_VIDEO, 0},
    {"--from", 1, takeFrom, RENDER_MODE_VIDEO, 0},
    {"--to", 1, takeTo, RENDER_MODE_VIDEO, 0},
    {"--jobs", 1, takeJobs, RENDER_MODE_VIDEO, 0},
    {"--lossless", 0, takeLossless, RENDER_MODE_VIDEO, 0},
    {"--part", 1, takePart, RENDER_MODE_VIDEO, 0},
    {"--sheet", 1, takeSheet, RENDER_MODE_SHEET, RENDER_MODE_SHEET},
    {"--step", 1, takeStep, RENDER_MODE_SHEET | RENDER_MODE_BENCH, 0},
    {"--cols", 1, takeCols, RENDER_MODE_SHEET, 0},
    {"--bench", 0, takeBench, RENDER_MODE_BENCH, RENDER_MODE_BENCH},
    {"--trace", 1, takeTrace, RENDER_MODE_TRACE, RENDER_MODE_TRACE},
    {"--scene", 1, takeScene, RENDER_MODE_SCENE, RENDER_MODE_SCENE},
    {"--args", 1, takeArgs, RENDER_MODE_SCENE, 0},
    {"--post", 0, takePost, RENDER_MODE_SCENE, 0},
    {"--reference", 0, takeReference, picturing, 0},
    {"--stopwatch", 0, takeStopwatch, picturing, 0},
    {"--gles", 0, takeGles, picturing, 0},
};
constexpr int optionCount = int(sizeof optionTable / sizeof optionTable[0]);
static_assert(optionCount <= 32, "the options given are kept as bits of one word");

int renderRefuse(const char* argument, const char* value, const char* problem)
{
    fprintf(stderr, "grobulant-render: %s%s%s %s\n%s\n", argument, *value ? " " : "", value,
            problem, usageLine);
    return 2;
}

// The options that choose one of `modes`, in the table's order, as "--a, --b and --c"
// (`last` is "and" or "or").
static std::string modeOptions(int modes, const char* last)
{
    std::vector<const char*> names;
    for (const auto& option : optionTable)
        if (option.chooses & modes)
            names.push_back(option.name);
    std::string list;
    for (size_t i = 0; i < names.size(); i++) {
        if (i > 0)
            list += i + 1 == names.size() ? std::string(" ") + last + " " : ", ";
        list += names[i];
    }
    return list;
}

// The one way of rendering the given options choose into options->mode; 0 when they choose
// exactly one, else the status of the refusal. --scene draws at the --frames times, so the
// two make one way of rendering.
static int chooseMode(unsigned given, RenderOptions* options)
{
    int chosen = 0;
    for (int i = 0; i < optionCount; i++)
        if (given & (1u << i))
            chosen |= optionTable[i].chooses;
    if (chosen & RENDER_MODE_SCENE)
        chosen &= ~RENDER_MODE_FRAMES;
    if (chosen == 0) {
        std::string others = "is missing: nothing to render (nor " +
                             modeOptions(~RENDER_MODE_FRAMES, "or") + ")";
        return renderRefuse("--frames", "", others.c_str());
    }
    if (chosen & (chosen - 1)) {
        std::string all = modeOptions(~0, "and");
        return renderRefuse(all.c_str(), "", "go one at a time");
    }
    options->mode = chosen;
    return 0;
}

// Refuses the first given option the chosen way of rendering does not use, naming the ways
// that do.
static int refuseUnused(unsigned given, const RenderOptions* options)
{
    for (int i = 0; i < optionCount; i++) {
        if (!(given & (1u << i)) || (optionTable[i].usedBy & options->mode))
            continue;
        std::string problem = "is not used by " + modeOptions(options->mode, "and") +
                              " (only by " + modeOptions(optionTable[i].usedBy, "and") + ")";
        return renderRefuse(optionTable[i].name, "", problem.c_str());
    }
    return 0;
}

void renderPicturePath(char* path, size_t size, const RenderOptions& options, float t)
{
    if (options.mode == RENDER_MODE_SCENE)
        snprintf(path, size, "%s/%s-t%.3f.png", options.outDir,
                 planFunctionNames[options.sceneFunction], t);
    else
        snprintf(path, size, "%s/t%.3f.png", options.outDir, t);
}

// Two times of --frames whose pictures would have one file name, the second overwriting the
// first; 0 when there are none.
static int refuseSharedNames(const RenderOptions* options)
{
    const std::vector<float>& times = options->frameTimes;
    for (size_t i = 0; i < times.size(); i++)
        for (size_t j = i + 1; j < times.size(); j++) {
            char first[4096];
            char second[4096];
            renderPicturePath(first, sizeof first, *options, times[i]);
            renderPicturePath(second, sizeof second, *options, times[j]);
            if (strcmp(first, second))
                continue;
            char problem[4400];
            snprintf(problem, sizeof problem,
                     "has %g and %g, which would both be written to %s (a picture is named by "
                     "its time to three decimals)",
                     times[i], times[j], first);
            return renderRefuse("--frames", "", problem);
        }
    return 0;
}

// What each way of rendering needs besides its own option. 0 when it has it, else the status
// of the refusal.
static int checkMode(const RenderOptions* options)
{
    switch (options->mode) {
    case RENDER_MODE_VIDEO:
        if (!options->fps)
            return renderRefuse("--fps", "", "is missing: --video needs a frame rate");
        if (options->to >= 0.0f && options->to <= options->from)
            return renderRefuse("--to", "", "must come after --from");
        return 0;
    case RENDER_MODE_SCENE:
        if (options->frameTimes.empty())
            return renderRefuse("--frames", "",
                                "is missing: --scene draws at the --frames scene times");
        if (const char* problem =
                renderSceneArgsProblem(options->sceneFunction, options->sceneArgs))
            return renderRefuse("--args", "", problem);
        [[fallthrough]];
    case RENDER_MODE_FRAMES:
        if (!options->outDir)
            return renderRefuse("--out", "",
                                "is missing: --frames needs a folder for its pictures");
        return refuseSharedNames(options);
    }
    return 0;
}

int renderParseArguments(int argc, char** argv, RenderOptions* options)
{
    // The production's start-up without its dialog: a window nobody watches, drawn as fast as
    // it goes, the soundtrack played once.
    settings.fullscreen = 0;
    settings.vsync = 0;
    settings.loopMusic = 0;
    settings.fsaa = 0;
    zintChooseResolution(640, 480);

    unsigned given = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            printf("%s\n%s\n", usageLine, helpText);
            renderSceneList(stdout);
            return 0;
        }
        int row = 0;
        while (row < optionCount && strcmp(argv[i], optionTable[row].name))
            row++;
        if (row == optionCount)
            return renderRefuse(argv[i], "", "is not an option");
        const char* value = "";
        if (optionTable[row].takesValue) {
            if (i + 1 >= argc)
                return renderRefuse(argv[i], "", "wants a value");
            value = argv[++i];
        }
        if (const char* problem = optionTable[row].take(options, value))
            return renderRefuse(optionTable[row].name, value, problem);
        given |= 1u << row;
    }
    if (int refused = chooseMode(given, options))
        return refused;
    if (int refused = refuseUnused(given, options))
        return refused;
    if (int refused = checkMode(options))
        return refused;
    return RENDER_RUN;
}

// Whole milliseconds into the soundtrack, as the clock takes a demo time: truncated.
static double clockMilliseconds(double seconds)
{
    return std::floor(seconds * 1000.0);
}

int renderCheckTimes(const RenderOptions* options, double endSeconds)
{
    const double end = clockMilliseconds(endSeconds);
    const double endPatterns = endSeconds * beatsPerMinute / (16.0 * 60.0);
    auto past = [end](float t) { return clockMilliseconds(renderSecondsOf(t)) > end; };
    auto refuseTime = [endPatterns](const char* option, float t, const char* where) {
        char value[32];
        char problem[100];
        snprintf(value, sizeof value, "%g", t);
        snprintf(problem, sizeof problem, "lies %s the soundtrack's end (%.2f patterns)", where,
                 endPatterns);
        return renderRefuse(option, value, problem);
    };
    // A scene's own times are not demo times, but with --post the post stage's are.
    if (options->mode == RENDER_MODE_FRAMES ||
        (options->mode == RENDER_MODE_SCENE && options->post)) {
        for (float t : options->frameTimes)
            if (past(t))
                return refuseTime("--frames", t, "past");
    }
    if (options->mode == RENDER_MODE_TRACE) {
        for (float t : options->traceTimes)
            if (past(t))
                return refuseTime("--trace", t, "past");
    }
    if (options->mode == RENDER_MODE_VIDEO) {
        // The video needs at least the millisecond it starts at.
        if (clockMilliseconds(renderSecondsOf(options->from)) >= end)
            return refuseTime("--from", options->from, "at or past");
        if (options->to >= 0.0f && past(options->to))
            return refuseTime("--to", options->to, "past");
    }
    return RENDER_RUN;
}
