// A part must draw its first frame exactly as one process drawing the whole video would.
// Every frame clears the whole window before it draws (its first scene does), and captures
// and glows write every texel they later read, so no pixel of one frame reaches the next: a
// part needs no warm-up frames. What the frames before it leave behind lives in memory: the
// shared generator, which every frame moves on by the grain's two draws, and the state a
// scene makes on its first call (the tunnels' particle sets, drawn from the generator). So a
// part walks the frames before its own by their plans alone: a frame that calls a scene
// function no earlier frame called is drawn (and dropped), every other one only moves the
// generator on. Each part checks, on its own frames, that a frame calling only known scenes
// moves the generator by exactly the grain's draws: a scene that starts drawing numbers of its
// own fails the run instead of giving a video whose parts differ.
#include "video_parts.h"

#include "frame.h"
#include "options.h"
#include "progress.h"

#include "app/fatal.h"
#include "direction/plan.h"
#include "direction/timeline_plan.h"
#include "platform/process.h"
#include "render/numeric.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The grain's offset: the generator's draws of a frame whose scenes have all been called.
static const int drawsPerFrame = 2;
// One process drawing a video keeps 3 to 4.5 cores busy at 640x480 and 6 to 7 at 1920x1080,
// ffmpeg's encoding included: the driver's rasterizer threads wait for the main thread's
// draw calls and for each capture. With the rasterizer's threads shared out among the parts
// (shareRasterizerThreads), one process for every two cores draws a video faster than one for
// every three (6.3 s against 7.0 s for 835 frames at 640x480 on 15 cores); at 1920x1080 the
// parts are a little over-subscribed, which costs next to nothing.
static const int coresAJob = 2;
// Fewer frames than this a part are not worth a process's start-up.
static const int shortestPart = 16;

int videoPartCount(const RenderOptions& options, const VideoStretch& stretch)
{
    int jobs = options.jobs;
    if (jobs == 0)
        jobs = std::max(1, platformProcessorCount() / coresAJob);
    return std::max(1, std::min(jobs, stretch.frames / shortestPart));
}

// ---- one part --------------------------------------------------------------------------------

struct PartWalk {
    bool called[CALL_FUNCTION_COUNT] = {};
    int ordinary = 0;    // the frame being drawn calls only scenes called before
    uint32_t before = 0; // the generator before it
};

// 1 when the frame at t calls a scene function no frame before it called.
static int callsSomethingNew(PartWalk* walk, float t)
{
    static FramePlan plan;
    demoPlanFrame(t, &plan);
    int fresh = 0;
    for (int i = 0; i < plan.callCount; i++) {
        bool& called = walk->called[plan.calls[i].function];
        fresh |= !called;
        called = true;
    }
    return fresh;
}

// The generator after an ordinary frame that starts from `state`, by its own steps.
static uint32_t afterOrdinaryFrame(uint32_t state)
{
    const uint32_t kept = randomState;
    randomState = state;
    for (int i = 0; i < drawsPerFrame; i++)
        zintRand15();
    const uint32_t after = randomState;
    randomState = kept;
    return after;
}

static void beforePartFrame(void* context, float t)
{
    PartWalk* walk = (PartWalk*)context;
    walk->ordinary = !callsSomethingNew(walk, t);
    walk->before = randomState;
}

static void afterPartFrame(void* context, float t, int done)
{
    const PartWalk* walk = (const PartWalk*)context;
    if (walk->ordinary && randomState != afterOrdinaryFrame(walk->before)) {
        char message[300];
        snprintf(message, sizeof message,
                 "the frame at demo time %.4f drew other numbers from the shared generator than "
                 "the grain's %d: the parts of --jobs would differ from one process's frames "
                 "(--jobs 1 draws the video whole)",
                 t, drawsPerFrame);
        zintFatal(message);
    }
    // Whoever started the part has gone when the count cannot be written: it stops.
    if (printf("%d\n", done) < 0 || fflush(stdout) != 0)
        videoStopped = 1;
}

void renderVideoPart(const RenderOptions& options, const VideoStretch& stretch)
{
    if (int64_t(options.partFirst) + options.partCount > stretch.frames) {
        char message[200];
        snprintf(message, sizeof message,
                 "--part %d,%d ends past the video's last frame (frame %d)", options.partFirst,
                 options.partCount, stretch.frames - 1);
        zintFatal(message);
    }
    PartWalk walk;
    for (int k = 0; k < options.partFirst; k++) {
        float t = videoFrameTime(stretch, options.fps, k);
        if (callsSomethingNew(&walk, t)) {
            renderDrawAt(t);
            renderFinishFrame();
        } else {
            for (int i = 0; i < drawsPerFrame; i++)
                zintRand15();
        }
    }
    videoDrawFrames(options, stretch, options.partFirst, options.partCount, "",
                    options.videoFile, {&walk, beforePartFrame, afterPartFrame});
    if (videoStopped)
        exit(130);
}

// ---- the parts together ----------------------------------------------------------------------

struct RunningPart {
    int first = 0, count = 0;
    std::string file;
    PlatformProcess* process = nullptr;
    FILE* counts = nullptr;
    std::atomic<int> done{0};
    std::atomic<int> status{0};
    std::atomic<bool> ended{false};
};

// Reads the part's frame counts until it ends, then its exit status.
static void hearPart(RunningPart* part)
{
    char line[32];
    while (fgets(line, sizeof line, part->counts))
        part->done = atoi(line);
    fclose(part->counts);
    part->status = platformWaitProcess(part->process);
    part->ended = true;
}

// This run's command line for one part: the same options, the part's own file and frames.
static std::vector<std::string> partArguments(const RenderOptions& options,
                                              const RunningPart& part)
{
    std::vector<std::string> args;
    for (char** arg = options.arguments; *arg; arg++) {
        if (!strcmp(*arg, "--jobs") && arg[1]) {
            arg++;
            continue;
        }
        args.push_back(*arg);
        if (!strcmp(*arg, "--video") && arg[1]) {
            args.push_back(part.file);
            arg++;
        }
    }
    args.push_back("--part");
    args.push_back(std::to_string(part.first) + "," + std::to_string(part.count));
    return args;
}

static void startPart(const RenderOptions& options, RunningPart* part)
{
    fclose(videoTemporaryFile(".mkv", "a temporary file for a part of the video", &part->file));
    std::vector<std::string> args = partArguments(options, *part);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    int error = 0;
    part->counts = platformStartReading(argv.data(), &part->process, &error);
    if (!part->counts)
        videoFatal("%s could not be started again for a part of the video (%d)", argv[0],
                   error);
    std::thread(hearPart, part).detach();
}

static RunningPart* running;

// Mesa's software rasterizer starts a thread for every processor in every process: parts
// many times the processors, whose threads meet at the end of every pass and wait there for
// whichever one the system has put aside. Each part gets its share instead.
static void shareRasterizerThreads(int parts)
{
    const int share = std::max(2, platformProcessorCount() / parts);
    platformSetEnvironmentDefault("LP_NUM_THREADS", std::to_string(share).c_str());
}

void renderVideoInParts(const RenderOptions& options, const VideoStretch& stretch, int parts)
{
    // Never freed, and held by a global, not a local: a stop leaves the threads that hear
    // them running until the process ends, so nothing may destroy them at exit.
    running = new RunningPart[size_t(parts)];
    shareRasterizerThreads(parts);
    for (int i = 0; i < parts; i++) {
        running[i].first = int(int64_t(stretch.frames) * i / parts);
        running[i].count = int(int64_t(stretch.frames) * (i + 1) / parts) - running[i].first;
        startPart(options, &running[i]);
    }
    std::string unfinished = videoUnfinishedName(options.videoFile);
    RenderProgress progress;
    renderProgressStart(&progress, "video", stretch.frames);
    for (;;) {
        int done = 0;
        int ended = 0;
        for (int i = 0; i < parts; i++) {
            done += running[i].done;
            ended += running[i].ended;
        }
        renderProgressSet(&progress, done);
        if (videoStopped)
            videoFinish(unfinished, options.videoFile, done, stretch.frames);
        if (ended == parts)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<std::string> files;
    for (int i = 0; i < parts; i++) {
        const RunningPart& part = running[i];
        if (part.status != 0 && !videoStopped) {
            char message[400];
            snprintf(message, sizeof message,
                     "the process drawing frames %d to %d of %s (part %d of %d) failed (exit "
                     "status %d)",
                     part.first, part.first + part.count - 1, options.videoFile, i + 1, parts,
                     int(part.status));
            zintFatal(message);
        }
        files.push_back(part.file);
    }
    videoJoinParts(options, stretch, files, unfinished);
    videoFinish(unfinished, options.videoFile, stretch.frames, stretch.frames);
    renderProgressEnd(&progress);
}
