// What the video's two ways of drawing share (video.cpp), and the parts of --jobs
// (video_parts.cpp): a process for each stretch of the frames, started by the first one.
#pragma once
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

struct RenderOptions;

// The frames of a video: frame k shows `from` + k / fps seconds into the soundtrack.
struct VideoStretch {
    double from; // seconds
    int frames;
};

// 1 once Ctrl-C (SIGINT) or SIGTERM came: the frames stop and nothing is kept.
extern volatile std::sig_atomic_t videoStopped;

VideoStretch videoStretch(const RenderOptions& options);
// The demo time of frame k.
float videoFrameTime(const VideoStretch& stretch, int fps, int k);
// A new temporary file whose name ends in suffix, open for writing and removed when the
// process ends; its name into path. Fatal, naming `what`, when it cannot be made.
FILE* videoTemporaryFile(const char* suffix, const char* what, std::string* path);
// zintFatal of format with a file name and a number.
[[noreturn]] void videoFatal(const char* format, const char* file, int number);

// Called around each frame: before it is drawn, and after, with the frames done so far.
struct VideoFrameHooks {
    void* context;
    void (*before)(void* context, float t);
    void (*after)(void* context, float t, int done);
};
// Draws frames first .. first + count - 1 into `file` through ffmpeg, with the sound of
// soundFile unless it is empty; stops early once videoStopped. The frames done; fatal when
// ffmpeg fails.
int videoDrawFrames(const RenderOptions& options, const VideoStretch& stretch, int first,
                    int count, const std::string& soundFile, const std::string& file,
                    const VideoFrameHooks& hooks);
// The name the video is written under until it is complete: NAME.unfinished.EXT beside it.
std::string videoUnfinishedName(const char* file);
// Gives the finished video its name; once stopped, removes it instead, says how far the run
// got (done of total frames) and exits with status 130.
void videoFinish(const std::string& unfinished, const char* file, int done, int total);
// The parts' files one after the other, with the stretch's sound, into `file`.
void videoJoinParts(const RenderOptions& options, const VideoStretch& stretch,
                    const std::vector<std::string>& parts, const std::string& file);

// How many processes draw the video: --jobs (by default one for every two cores), fewer
// when the parts would be too short to pay for their start-up.
int videoPartCount(const RenderOptions& options, const VideoStretch& stretch);
// --part: frames F to F + N - 1 alone, without sound, into options.videoFile; each frame
// done is counted on stdout.
void renderVideoPart(const RenderOptions& options, const VideoStretch& stretch);
// The whole video in `parts` processes of this program, each a contiguous stretch of frames,
// joined into options.videoFile.
void renderVideoInParts(const RenderOptions& options, const VideoStretch& stretch, int parts);
