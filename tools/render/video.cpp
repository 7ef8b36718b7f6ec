// Frames go to ffmpeg on its standard input (video_stream.cpp); the sound goes first to a
// temporary file of raw float samples, ffmpeg's second input. ffmpeg encodes H.264 and AAC
// (FFV1 and FLAC with --lossless) and picks the container by the file's name (MP4 for .mp4).
// The file is written under a name of its own (NAME.unfinished.EXT beside it) and takes its
// own name only once ffmpeg has finished it: a video cut short never looks like a whole one.
// With several jobs the frames are cut into parts, each drawn by a process of its own
// (video_parts.cpp) into a file of its own, and joined with the sound at the end.
#include "video.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "snapshot.h"
#include "soundtrack.h"
#include "video_parts.h"
#include "video_stream.h"

#include "app/fatal.h"
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

volatile std::sig_atomic_t videoStopped = 0;

static void stopVideo(int)
{
    videoStopped = 1;
}

// Files of the run's own, removed however it ends (zintFatal exits too).
static std::vector<std::string> temporaryFiles;

static void removeTemporaryFiles()
{
    for (const std::string& path : temporaryFiles)
        remove(path.c_str());
}

static void keepTemporary(const std::string& path)
{
    if (temporaryFiles.empty())
        atexit(removeTemporaryFiles);
    temporaryFiles.push_back(path);
}

FILE* videoTemporaryFile(const char* suffix, const char* what, std::string* path)
{
    char name[1024];
    int error = 0;
    FILE* file = platformTemporaryFile(suffix, name, sizeof name, &error);
    if (!file)
        videoFatal("%s could not be made (%d)", what, error);
    keepTemporary(name);
    *path = name;
    return file;
}

[[noreturn]] void videoFatal(const char* format, const char* file, int number)
{
    char message[1200];
    snprintf(message, sizeof message, format, file, number);
    zintFatal(message);
}

void renderVideoCheck()
{
    signal(SIGINT, stopVideo);
    signal(SIGTERM, stopVideo);
    if (!platformFindProgram("ffmpeg"))
        zintFatal("ffmpeg not found on PATH: --video writes its file through ffmpeg (on Debian: "
                  "apt-get install ffmpeg)");
}

VideoStretch videoStretch(const RenderOptions& options)
{
    double from = renderSecondsOf(options.from);
    double end = options.to < 0.0f ? renderSoundtrackSeconds() : renderSecondsOf(options.to);
    return {from, std::max(1, int(std::lround((end - from) * options.fps)))};
}

float videoFrameTime(const VideoStretch& stretch, int fps, int k)
{
    return renderPatternsAt(stretch.from + double(k) / fps);
}

// The soundtrack's samples of the stretch, exactly as long as its frames, so neither stream
// outlasts the other, in a new temporary file: its name.
static std::string writeAudioFile(const VideoStretch& stretch, int fps)
{
    std::string path;
    FILE* file = videoTemporaryFile(".f32", "a temporary sound file", &path);
    int64_t first = std::llround(stretch.from * RENDER_AUDIO_RATE);
    int64_t count = std::llround(double(stretch.frames) * RENDER_AUDIO_RATE / fps);
    std::vector<float> stereo;
    renderSoundtrackSamples(first, count, &stereo);
    if (fwrite(stereo.data(), sizeof(float), stereo.size(), file) != stereo.size() ||
        fclose(file) != 0)
        videoFatal("%s could not be written (%d)", path.c_str(), errno);
    return path;
}

static void addSoundInput(std::vector<std::string>* args, const std::string& soundFile)
{
    args->insert(args->end(), {"-f", "f32le", "-ar", std::to_string(RENDER_AUDIO_RATE), "-ac",
                               "2", "-i", soundFile});
}

// How the video, and the sound if there is any, are encoded into `file`.
static void addEncoding(std::vector<std::string>* args, const RenderOptions& options,
                        int withSound, const std::string& file)
{
    if (options.lossless)
        args->insert(args->end(), {"-c:v", "ffv1", "-pix_fmt", "gbrp"});
    else
        args->insert(args->end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                   "-pix_fmt", "yuv420p"});
    if (withSound && options.lossless)
        args->insert(args->end(), {"-c:a", "flac"});
    else if (withSound)
        args->insert(args->end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"});
    args->push_back(file);
}

// ffmpeg with `args` after its own quiet options: the stream of its standard input.
static FILE* startFfmpeg(const std::vector<std::string>& args, const std::string& file,
                         PlatformProcess** ffmpeg)
{
    std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
                                     "-y"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    int error = 0;
    FILE* pipe = platformStartWriting(argv.data(), ffmpeg, &error);
    if (!pipe)
        videoFatal("ffmpeg could not be started for %s (%d)", file.c_str(), error);
    return pipe;
}

// ffmpeg taking raw frames of `area` on its standard input (their rows top first, or bottom
// first), with the sound of soundFile unless it is empty, into `file`.
static FILE* startEncoder(const RenderOptions& options, Viewport area, int topRowFirst,
                          const std::string& soundFile, const std::string& file,
                          PlatformProcess** ffmpeg)
{
    std::vector<std::string> args = {
        "-f", "rawvideo", "-pix_fmt", "bgra", "-video_size",
        std::to_string(area.width) + "x" + std::to_string(area.height), "-framerate",
        std::to_string(options.fps), "-i", "pipe:0"};
    if (!soundFile.empty()) {
        addSoundInput(&args, soundFile);
        args.insert(args.end(), {"-map", "0:v", "-map", "1:a"});
    }
    if (!topRowFirst)
        args.insert(args.end(), {"-vf", "vflip"}); // as GL reads the frame buffer
    addEncoding(&args, options, !soundFile.empty(), file);
    return startFfmpeg(args, file, ffmpeg);
}

int videoDrawFrames(const RenderOptions& options, const VideoStretch& stretch, int first,
                    int count, const std::string& soundFile, const std::string& file,
                    const VideoFrameHooks& hooks)
{
    Viewport area = renderPictureArea(options);
    PlatformProcess* ffmpeg = nullptr;
    VideoStream* stream = videoStreamOpen(area);
    videoStreamWriteTo(stream, startEncoder(options, area, videoStreamTopRowFirst(stream),
                                            soundFile, file, &ffmpeg));
    int done = 0;
    while (done < count && !videoStopped && !videoStreamFailed(stream)) {
        float t = videoFrameTime(stretch, options.fps, first + done);
        if (hooks.before)
            hooks.before(hooks.context, t);
        renderDrawAt(t);
        videoStreamFrame(stream);
        renderFinishFrame();
        done++;
        if (hooks.after)
            hooks.after(hooks.context, t, done);
    }
    int failed = videoStreamClose(stream, done < count);
    int status = platformWaitProcess(ffmpeg);
    if (videoStopped)
        return done;
    if (failed)
        videoFatal("ffmpeg stopped taking frames for %s (exit status %d)", file.c_str(), status);
    if (status != 0)
        videoFatal("ffmpeg could not make %s (exit status %d)", file.c_str(), status);
    return done;
}

std::string videoUnfinishedName(const char* file)
{
    fs::path path(file);
    fs::path name = path.stem();
    name += ".unfinished";
    name += path.extension();
    return (path.parent_path() / name).string();
}

void videoFinish(const std::string& unfinished, const char* file, int done, int total)
{
    if (videoStopped) {
        remove(unfinished.c_str());
        fprintf(stderr,
                "grobulant-render: stopped after %d of %d frames: the video was cut short, so "
                "nothing was written to %s\n",
                done, total, file);
        exit(130);
    }
    std::error_code error;
    fs::rename(unfinished, file, error);
    // Where renaming does not replace an existing file (some Windows runtimes).
    if (error && fs::exists(file)) {
        fs::remove(file, error);
        fs::rename(unfinished, file, error);
    }
    if (error) {
        remove(unfinished.c_str());
        std::string message = error.message();
        char text[1200];
        snprintf(text, sizeof text, "%s could not be written: %s", file, message.c_str());
        zintFatal(text);
    }
}

// One progress line a second on stderr.
static void countFrame(void* progress, float, int)
{
    renderProgressStep((RenderProgress*)progress);
}

static void renderVideoWhole(const RenderOptions& options, const VideoStretch& stretch)
{
    std::string soundFile = writeAudioFile(stretch, options.fps);
    std::string unfinished = videoUnfinishedName(options.videoFile);
    RenderProgress progress;
    renderProgressStart(&progress, "video", stretch.frames);
    int done = videoDrawFrames(options, stretch, 0, stretch.frames, soundFile, unfinished,
                               {&progress, nullptr, countFrame});
    videoFinish(unfinished, options.videoFile, done, stretch.frames);
    renderProgressEnd(&progress);
}

void videoJoinParts(const RenderOptions& options, const VideoStretch& stretch,
                    const std::vector<std::string>& parts, const std::string& file)
{
    std::string list;
    FILE* listFile = videoTemporaryFile(".txt", "a temporary list of the video's parts", &list);
    for (const std::string& part : parts)
        fprintf(listFile, "file '%s'\n", part.c_str());
    if (fclose(listFile) != 0)
        videoFatal("%s could not be written (%d)", list.c_str(), errno);
    std::string soundFile = writeAudioFile(stretch, options.fps);
    std::vector<std::string> args = {"-nostdin", "-f", "concat", "-safe", "0", "-i", list};
    addSoundInput(&args, soundFile);
    // The parts are encoded already: joined as they are, only the sound is encoded here.
    args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "copy"});
    std::vector<std::string> encoding;
    addEncoding(&encoding, options, 1, file);
    auto sound = std::find(encoding.begin(), encoding.end(), "-c:a");
    args.insert(args.end(), sound, encoding.end());
    PlatformProcess* ffmpeg = nullptr;
    fclose(startFfmpeg(args, file, &ffmpeg));
    int status = platformWaitProcess(ffmpeg);
    if (status != 0 && !videoStopped)
        videoFatal("ffmpeg could not join the parts of %s (exit status %d)", file.c_str(),
                   status);
}

void renderVideo(const RenderOptions& options)
{
    VideoStretch stretch = videoStretch(options);
    // Stopped during start-up: nothing is drawn, and no part is started.
    if (videoStopped && options.partFirst < 0)
        videoFinish(videoUnfinishedName(options.videoFile), options.videoFile, 0, stretch.frames);
    if (options.partFirst >= 0) {
        renderVideoPart(options, stretch);
        return;
    }
    int parts = videoPartCount(options, stretch);
    if (parts > 1)
        renderVideoInParts(options, stretch, parts);
    else
        renderVideoWhole(options, stretch);
}
