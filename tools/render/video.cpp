// Raw RGB frames go to ffmpeg on its standard input; the sound goes first to a temporary file
// of raw float samples, ffmpeg's second input. ffmpeg encodes H.264 and AAC and picks the
// container by the file's name (MP4 for .mp4).
#include "video.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "snapshot.h"
#include "soundtrack.h"

#include "app/fatal.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// The temporary sound file, removed however the run ends (zintFatal exits too).
static char videoAudioPath[] = "/tmp/grobulant-render-XXXXXX.f32";

static void removeAudioFile()
{
    unlink(videoAudioPath);
}

[[noreturn]] static void videoFatal(const char* format, const char* file, int number)
{
    char message[1200];
    snprintf(message, sizeof message, format, file, number);
    zintFatal(message);
}

static int onPath(const char* program)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return 1;
        at = end + 1;
    }
    return 0;
}

void renderVideoCheck()
{
    if (!onPath("ffmpeg"))
        zintFatal("ffmpeg not found on PATH: --video writes its file through ffmpeg (on Debian: "
                  "apt-get install ffmpeg)");
}

// The soundtrack's samples of [first, first + count) into the temporary file.
static void writeAudioFile(int64_t first, int64_t count)
{
    int fd = mkstemps(videoAudioPath, 4);
    if (fd < 0)
        videoFatal("%s could not be made (%d)", videoAudioPath, errno);
    atexit(removeAudioFile);
    std::vector<float> stereo;
    renderSoundtrackSamples(first, count, &stereo);
    size_t bytes = stereo.size() * sizeof(float);
    const char* at = (const char*)stereo.data();
    while (bytes > 0) {
        ssize_t n = write(fd, at, bytes);
        if (n <= 0)
            videoFatal("%s could not be written (%d)", videoAudioPath, errno);
        at += n;
        bytes -= size_t(n);
    }
    close(fd);
}

// ffmpeg reading frames from the returned stream; its process id in *pid.
static FILE* startFfmpeg(const RenderOptions& options, Viewport area, pid_t* pid)
{
    std::string size = std::to_string(area.width) + "x" + std::to_string(area.height);
    std::string fps = std::to_string(options.fps);
    std::string rate = std::to_string(RENDER_AUDIO_RATE);
    const char* args[] = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        // GL's rows come bottom first.
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size.c_str(), "-framerate",
        fps.c_str(), "-i", "pipe:0",
        "-f", "f32le", "-ar", rate.c_str(), "-ac", "2", "-i", videoAudioPath,
        "-map", "0:v", "-map", "1:a", "-vf", "vflip",
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", options.videoFile, nullptr};
    int fds[2];
    if (pipe(fds) != 0)
        videoFatal("no pipe to ffmpeg for %s (%d)", options.videoFile, errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    int failed = posix_spawnp(pid, "ffmpeg", &actions, nullptr, (char**)args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (failed)
        videoFatal("ffmpeg could not be started for %s (%d)", options.videoFile, failed);
    return fdopen(fds[1], "wb");
}

// ffmpeg's exit status, or -1 when it died of a signal.
static int waitFfmpeg(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void renderVideo(const RenderOptions& options)
{
    double from = renderSecondsOf(options.from);
    double end = options.to < 0.0f ? renderSoundtrackSeconds() : renderSecondsOf(options.to);
    // The sound lasts exactly as long as the frames, so neither stream outlasts the other.
    int frames = std::max(1, int(std::lround((end - from) * options.fps)));
    int64_t firstSample = std::llround(from * RENDER_AUDIO_RATE);
    int64_t samples = std::llround(double(frames) * RENDER_AUDIO_RATE / options.fps);
    writeAudioFile(firstSample, samples);

    // A pipe closed by a failing ffmpeg is a write error here, not a silent death.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = 0;
    Viewport area = renderPictureArea(options);
    FILE* pipe = startFfmpeg(options, area, &pid);
    std::vector<unsigned char> rgb;
    RenderProgress progress;
    renderProgressStart(&progress, "video", frames);
    for (int k = 0; k < frames; k++) {
        renderDrawAt(renderPatternsAt(from + double(k) / options.fps));
        renderReadArea(area, &rgb);
        renderFinishFrame();
        if (fwrite(rgb.data(), 1, rgb.size(), pipe) != rgb.size()) {
            fclose(pipe);
            videoFatal("ffmpeg stopped taking frames for %s (exit status %d)", options.videoFile,
                       waitFfmpeg(pid));
        }
        renderProgressStep(&progress);
    }
    fclose(pipe);
    int status = waitFfmpeg(pid);
    if (status != 0)
        videoFatal("ffmpeg could not make %s (exit status %d)", options.videoFile, status);
    renderProgressEnd(&progress);
}
