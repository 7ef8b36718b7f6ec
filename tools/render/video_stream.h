// The frames of a video on their way to ffmpeg while the next ones are drawn: each frame is
// copied within the driver, read back a frame later, once the driver has finished it, and
// written to ffmpeg's pipe by a thread of its own.
#pragma once
#include "render/camera.h"

#include <cstdio>

struct VideoStream;

// Bytes per pixel of what the stream hands to ffmpeg: BGRA (the order most drivers keep their
// pixels in, so the read is a copy).
constexpr int VIDEO_PIXEL_BYTES = 4;

// A stream of `area`'s pixels, for the current context; videoStreamWriteTo gives it its pipe
// before the first frame.
VideoStream* videoStreamOpen(Viewport area);
// 1 when the stream hands over each frame's rows top first (the driver turns the frame over
// as it copies it); 0 for bottom first, as GL reads a frame buffer.
int videoStreamTopRowFirst(const VideoStream* stream);
// From now on the frames go into `pipe` (which the stream closes at the end).
void videoStreamWriteTo(VideoStream* stream, FILE* pipe);
// Reads the frame just drawn (before the swap) and passes the one before it on.
void videoStreamFrame(VideoStream* stream);
// 0 while every frame has gone into the pipe; 1 once a write failed (ffmpeg gone).
int videoStreamFailed(VideoStream* stream);
// Passes the last frame on, waits for every write, closes the pipe and frees the stream:
// 0 when every frame was written, 1 when a write failed. abandon 1: the frames not yet
// written are dropped.
int videoStreamClose(VideoStream* stream, int abandon);
