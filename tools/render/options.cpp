// The command line of grobulant-render. Every option is one row of a table with the function
// that takes its value, so a new way of rendering is a new row and a new mode check.
#include "options.h"

#include "app/dialog.h"
#include "app/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* const usageLine =
    "usage: grobulant-render [--size 640x480|800x600|1024x768] [--fsaa] --frames T1,T2,... "
    "--out DIR | --trace T1,T2,...";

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

// Demo times in patterns, as the timeline counts them; the clock starts at 0.
static const char* takeTimes(std::vector<float>* times, const char* value)
{
    times->clear();
    const char* at = value;
    for (;;) {
        char* end = nullptr;
        float t = strtof(at, &end);
        if (end == at || (*end != ',' && *end != 0) || !std::isfinite(t) || t < 0.0f)
            return "wants demo times of 0 or more, in patterns, separated by commas";
        times->push_back(t);
        if (*end == 0)
            return nullptr;
        at = end + 1;
    }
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
};

// value is what was given with the argument, empty for none.
static int refuse(const char* argument, const char* value, const char* problem)
{
    fprintf(stderr, "grobulant-render: %s%s%s %s\n%s\n", argument, *value ? " " : "", value,
            problem, usageLine);
    return 2;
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
            printf("%s\n", usageLine);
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
        if (!options->frameTimes.empty() || options->outDir)
            return refuse("--trace", "", "draws no picture: it goes without --frames and --out");
        return RENDER_RUN;
    }
    if (options->frameTimes.empty())
        return refuse("--frames", "", "is missing: nothing to render");
    if (!options->outDir)
        return refuse("--out", "", "is missing: --frames needs a folder for its pictures");
    return RENDER_RUN;
}
