// Progress of a long run on stderr: frames done of all, frames per second, time left. Quiet
// for the first few seconds, so short runs print nothing.
#pragma once

struct RenderProgress {
    const char* what; // "video", "sheet", ...
    int total;
    int done;
    double start;     // seconds, on the player's monotonic clock
    double lastPrint; // 0 before the first line
};

// Starts counting `total` frames of `what`.
void renderProgressStart(RenderProgress* progress, const char* what, int total);
// One more frame done; a line at most once a second after the first few seconds.
void renderProgressStep(RenderProgress* progress);
// `done` frames done in all (counted elsewhere: the processes of --jobs); lines as Step.
void renderProgressSet(RenderProgress* progress, int done);
// The closing line (frames, seconds, frames per second), if any line was printed.
void renderProgressEnd(const RenderProgress* progress);
