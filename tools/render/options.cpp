// The command line of grobulant-render. Every option is one row of a table with the function
// that takes its value, so a new way of rendering is a new row and a new mode check.
#include "options.h"

#include "scene.h"

#include "app/dialog.h"
#include "app/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* const usageLine =
    "usage: grobulant-render [--size 640x480|800x600|1024x768] [--fsaa] [--reference] "
    "[--stopwatch] "
    "(--frames T1,T2,... --out DIR | --video FILE --fps N [--from T] [--to T] | "
    "--sheet FILE [--step P] [--cols N] | --bench [--step P] | --trace T1,T2,... | "
    "--scene NAME --args A,B,... --frames T1,T2,... --out DIR [--post])";

// What --help adds below the usage line.
static const char* const helpText =
    "Renders the production offline from the folder that holds data/; demo times T and steps P\n"
    "are in patterns (16 beats at 138 BPM, about 6.96 s). Without a display it draws on SDL's\n"
    "offscreen driver.\n"
    "  --size WxH        640x480 (default), 800x600 or 1024x768\n"
    "  --fsaa            4x multisampling\n"
    "  --frames T1,...   one PNG of the whole window per demo time, into --out DIR\n"
    "  --out DIR         folder of the --frames pictures, made if missing\n"
    "  --video FILE      a video through ffmpeg (H.264 and AAC in MP4 for a .mp4 name) with the\n"
    "                    soundtrack's own samples; frame k shows demo time T + k/fps seconds\n"
    "  --fps N           frames per second of the video (1 to 240)\n"
    "  --from T --to T   the stretch of the video (default: 0 to the soundtrack's end)\n"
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
    "                    warp, glow, composite): a PNG of the whole window\n"
    "  --reference       the glow's levels added one pass each, the plain path the production's\n"
    "                    faster composite is measured against\n"
    "  --stopwatch       the production's per-frame stopwatch lines on stderr too (without it\n"
    "                    only the start-up's)\n"
    "Progress goes to stderr on runs longer than a few seconds. Errors exit 1, bad arguments 2.\n"
    "The scene functions and their arguments:";

// Each returns null when it took the value, else what is wrong with it.
typedef const char* (*TakeOption)(RenderOptions* options, const char* value);

static const char* takeSize(RenderOptions*, const char* value)
{
    int width = 0;
    int height = 0;
    char rest = 0;
    if (sscanf(value, "%dx%d%c", &width, &height, &rest) != 2 ||
        !zintChooseResolution(width, height))
        return "is not one of 640x480, 800x600, 1024x768";
    return nullptr;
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

static const char* takeBench(RenderOptions* options, const char*)
{
    options->bench = 1;
    return nullptr;
}

static const char* takeScene(RenderOptions* options, const char* value)
{
    options->sceneFunction = renderSceneFunction(value);
    return options->sceneFunction < 0 ? "is not a scene function (--help lists them)" : nullptr;
}

static const char* takeArgs(RenderOptions* options, const char* value)
{
    options->hasSceneArgs = 1;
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

static const struct {
    const char* name;
    int takesValue;
    TakeOption take;
} optionTable[] = {
    {"--size", 1, takeSize},
    {"--fsaa", 0, takeFsaa},
    {"--frames", 1, takeFrames},
    {"--out", 1, takeOut},
    {"--trace", 1, takeTrace},
    {"--video", 1, takeVideo},
    {"--fps", 1, takeFps},
    {"--from", 1, takeFrom},
    {"--to", 1, takeTo},
    {"--sheet", 1, takeSheet},
    {"--step", 1, takeStep},
    {"--cols", 1, takeCols},
    {"--bench", 0, takeBench},
    {"--scene", 1, takeScene},
    {"--args", 1, takeArgs},
    {"--post", 0, takePost},
    {"--reference", 0, takeReference},
    {"--stopwatch", 0, takeStopwatch},
};

// value is what was given with the argument, empty for none.
static int refuse(const char* argument, const char* value, const char* problem)
{
    fprintf(stderr, "grobulant-render: %s%s%s %s\n%s\n", argument, *value ? " " : "", value,
            problem, usageLine);
    return 2;
}

// Only one way of rendering runs, with what it needs. 0 when that holds, else the status of
// the refusal.
static int renderCheckModes(const RenderOptions* options)
{
    // --scene draws at the --frames times, so the two make one way of rendering.
    int modes = !options->frameTimes.empty() + !!options->videoFile + !!options->sheetFile +
                options->bench + (options->sceneFunction >= 0 && options->frameTimes.empty());
    if (modes > 1)
        return refuse("--frames, --video, --sheet, --bench and --scene", "", "go one at a time");
    if ((options->hasSceneArgs || options->post) && options->sceneFunction < 0)
        return refuse(options->post ? "--post" : "--args", "", "goes only with --scene");
    if (options->videoFile && !options->fps)
        return refuse("--fps", "", "is missing: --video needs a frame rate");
    if (options->to >= 0.0f && options->to <= options->from)
        return refuse("--to", "", "must come after --from");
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

    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            printf("%s\n%s\n", usageLine, helpText);
            renderSceneList(stdout);
            return 0;
        }
        int known = 0;
        for (const auto& option : optionTable) {
            if (strcmp(argv[i], option.name))
                continue;
            known = 1;
            const char* value = "";
            if (option.takesValue) {
                if (i + 1 >= argc)
                    return refuse(argv[i], "", "wants a value");
                value = argv[++i];
            }
            if (const char* problem = option.take(options, value))
                return refuse(option.name, value, problem);
        }
        if (!known)
            return refuse(argv[i], "", "is not an option");
    }
    if (!options->traceTimes.empty()) {
        if (!options->frameTimes.empty() || options->outDir || options->videoFile ||
            options->sheetFile || options->bench)
            return refuse("--trace", "", "draws no picture: it goes alone");
        return RENDER_RUN;
    }
    if (int refused = renderCheckModes(options))
        return refused;
    if (options->videoFile || options->sheetFile || options->bench)
        return RENDER_RUN;
    if (options->sceneFunction >= 0) {
        if (const char* problem =
                renderSceneArgsProblem(options->sceneFunction, options->sceneArgs))
            return refuse("--args", "", problem);
    }
    if (options->frameTimes.empty())
        return refuse("--frames", "", "is missing: nothing to render (nor --video, --sheet, --bench)");
    if (!options->outDir)
        return refuse("--out", "", "is missing: --frames needs a folder for its pictures");
    return RENDER_RUN;
}
