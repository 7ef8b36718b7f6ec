// --bench: frame times of every window of the timeline's schedule.
#pragma once
#include <chrono>

struct RenderOptions;

// Renders each window at every options.step patterns (a beat by default), VSync off, and
// prints a table on stdout: window, frames, median time of the whole frame (swap included, as
// the production's frame) and that median in textured passes over the letterbox timed beside
// the window, the same ratio of processor time (all the process's threads: steadier than
// wall time on a loaded machine), 95th-percentile time, frames per second, the median time of
// each of the frame's four stages drawn alone, the scenes called; then what one textured pass
// over the letterbox costs, the floor under every layer and glow level, what the buffer swap
// alone costs (on a display: the copy to the window), and the time from
// startUp (just before the start-up) to the first scene frame drawn, and the window whose
// frame costs the most passes. onDisplay: the run has a
// display, and its window is shown for the measurement.
void renderBench(const RenderOptions& options, int onDisplay,
                 std::chrono::steady_clock::time_point startUp);
