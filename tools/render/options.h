// The command line of grobulant-render: what to render, where to put it, and the settings it
// fills in place of the setup dialog.
#pragma once
#include <vector>

struct RenderOptions {
    std::vector<float> frameTimes; // --frames, demo times in patterns
    const char* outDir = nullptr;  // --out
    std::vector<float> traceTimes; // --trace, demo times in patterns
    const char* videoFile = nullptr; // --video
    int fps = 0;                     // --fps, frames per second of the video
    float from = 0.0f;               // --from, demo time the video starts at
    float to = -1.0f;                // --to, where it ends; below 0: the soundtrack's end
    const char* sheetFile = nullptr; // --sheet
    float step = 0.0f;               // --step, patterns between sheet or bench frames; 0: default
    int cols = 8;                    // --cols, thumbnails per row of the sheet
    int bench = 0;                   // --bench
    int sceneFunction = -1;          // --scene, the plan's function number; -1: none
    std::vector<float> sceneArgs;    // --args, the scene's arguments after its time
    int hasSceneArgs = 0;            // whether --args was given
    int post = 0;                    // --post, the scene through the timeline's post stage
    int reference = 0;               // --reference, the glow composite's plain path
    int stopwatch = 0;               // --stopwatch, the per-frame stopwatch lines too
};

// What renderParseArguments returns when the arguments make a run.
constexpr int RENDER_RUN = -1;

// Reads the arguments into options and into the settings (size, FSAA; always windowed, no
// VSync, no loop). RENDER_RUN to go on; otherwise the process's exit status: 0 after --help,
// 2 after a message on stderr naming the bad argument, followed by the usage line.
int renderParseArguments(int argc, char** argv, RenderOptions* options);
