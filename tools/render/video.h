// --video: the production as a video file through ffmpeg, with the soundtrack's own samples,
// drawn in one process or in several at once (--jobs), each a stretch of the frames.
#pragma once

struct RenderOptions;

// Fatal when there is no ffmpeg on PATH; run before start-up, so the message comes at once.
// From then on Ctrl-C (or SIGTERM) stops the video, once start-up is done.
void renderVideoCheck();
// options.fps frames a second from demo time options.from (before the soundtrack's end, as
// renderCheckTimes makes sure) to options.to (the soundtrack's end when below 0): frame k shows
// the moment k/fps seconds after the start, however long it takes to draw. The sound is the
// same stretch of the soundtrack, as long as the frames last. The file appears only once it
// is complete: stopped part way (Ctrl-C), the run says so on stderr, keeps nothing and exits
// with status 130. With --part, only those frames, without sound.
void renderVideo(const RenderOptions& options);
