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
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The temporary sound file, removed however the run ends (zintFatal exits too).
static char videoAudioPath[1024];

static void removeAudioFile()
{
    remove(videoAudioPath);
}

[[noreturn]] static void videoFatal(const char* format, const char* file, int number)
{
    char message[1200];
    snprintf(message, sizeof message, format, file, number);
    zintFatal(message);
}

void renderVideoCheck()
{
    if (!platformFindProgram("ffmpeg"))
        zintFatal("ffmpeg not found on PATH: --video writes its file through ffmpeg (on Debian: "
                  "apt-get install ffmpeg)");
}

// The soundtrack's samples of [first, first + count) into the temporary file.
static void writeAudioFile(int64_t first, int64_t count)
{
    int error = 0;
    FILE* file = platformTemporaryFile(".f32", videoAudioPath, sizeof videoAudioPath, &error);
    if (!file)
        videoFatal("%s could not be made (%d)", "a temporary sound file", error);
    atexit(removeAudioFile);
    std::vector<float> stereo;
    renderSoundtrackSamples(first, count, &stereo);
    if (fwrite(stereo.data(), sizeof(float), stereo.size(), file) != stereo.size() ||
        fclose(file) != 0)
        videoFatal("%s could not be written (%d)", videoAudioPath, errno);
}

// ffmpeg reading frames of the area from the returned stream.
static FILE* startFfmpeg(const RenderOptions& options, Viewport area, PlatformProcess** ffmpeg)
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
    int error = 0;
    FILE* pipe = platformStartWriting(args, ffmpeg, &error);
    if (!pipe)
        videoFatal("ffmpeg could not be started for %s (%d)", options.videoFile, error);
    return pipe;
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

    Viewport area = renderPictureArea(options);
    PlatformProcess* ffmpeg = nullptr;
    FILE* pipe = startFfmpeg(options, area, &ffmpeg);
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
                       platformWaitProcess(ffmpeg));
        }
        renderProgressStep(&progress);
    }
    fclose(pipe);
    int status = platformWaitProcess(ffmpeg);
    if (status != 0)
        videoFatal("ffmpeg could not make %s (exit status %d)", options.videoFile, status);
    renderProgressEnd(&progress);
}
