// The command line of grobulant-render: what to render, where to put it, and the settings it
// fills in place of the setup dialog.
#pragma once
#include <cstddef>
#include <vector>

// The ways of rendering, one bit each; a run is exactly one of them.
enum RenderMode {
    RENDER_MODE_FRAMES = 1,
    RENDER_MODE_VIDEO = 2,
    RENDER_MODE_SHEET = 4,
    RENDER_MODE_BENCH = 8,
    RENDER_MODE_TRACE = 16,
    RENDER_MODE_SCENE = 32,
};

struct RenderOptions {
    int mode = 0;                  // the RenderMode of the run
    int letterboxPicture = 0;      // 1 for the 16:9 sizes: pictures are the window's letterbox
    std::vector<float> frameTimes; // --frames, demo times in patterns
    const char* outDir = nullptr;  // --out
    std::vector<float> traceTimes; // --trace, demo times in patterns
    const char* videoFile = nullptr; // --video
    int fps = 0;                     // --fps, frames per second of the video
    float from = 0.0f;               // --from, demo time the video starts at
    float to = -1.0f;                // --to, where it ends; below 0: the soundtrack's end
    int jobs = 0;                    // --jobs, processes the video is drawn in; 0: as the cores give
    int lossless = 0;                // --lossless, the video encoded without loss
    int partFirst = -1;              // --part, the first frame of the video one process draws...
    int partCount = 0;               // ...and how many; -1: the whole video
    char** arguments = nullptr;      // the command line, for the processes of --jobs
    const char* sheetFile = nullptr; // --sheet
    float step = 0.0f;               // --step, patterns between sheet or bench frames; 0: default
    int cols = 8;                    // --cols, thumbnails per row of the sheet
    int sceneFunction = -1;          // --scene, the plan's function number; -1: none
    std::vector<float> sceneArgs;    // --args, the scene's arguments after its time
    int post = 0;                    // --post, the scene through the timeline's post stage
    int reference = 0;               // --reference, the glow's plain path
    int stopwatch = 0;               // --stopwatch, the per-frame stopwatch lines too
    int gles = 0;                    // --gles, drawn through the GL layer on OpenGL ES 3
};

// What renderParseArguments returns when the arguments make a run.
constexpr int RENDER_RUN = -1;

// Reads the arguments into options and into the settings (size, FSAA; always windowed, no
// VSync, no loop). RENDER_RUN to go on; otherwise the process's exit status: 0 after --help,
// 2 after a message on stderr naming the bad argument, followed by the usage line.
int renderParseArguments(int argc, char** argv, RenderOptions* options);
// The check that needs the soundtrack's length (endSeconds): every demo time the run would
// draw lies within it, to the clock's millisecond. RENDER_RUN, or 2 after refusing the first
// one that does not, naming the end in patterns.
int renderCheckTimes(const RenderOptions* options, double endSeconds);
// Refuses `argument` (with its value, or "") for `problem` on stderr, with the usage line;
// returns 2, the exit status of a bad argument.
int renderRefuse(const char* argument, const char* value, const char* problem);
// The file of the picture at time t of --frames or --scene: DIR/tT.png or DIR/NAME-tT.png,
// T with three decimals.
void renderPicturePath(char* path, size_t size, const RenderOptions& options, float t);
