// The stopwatch: named, nested stretches of work, one line "label in 1.2345s" each on stderr.
// A frame's lines are held and written together when the frame ends.
#pragma once

struct StopwatchNode {
    const char* label;
    StopwatchNode* next;
    double start;
};

// Milliseconds since process start; replaceable so the printed line can be tested.
extern long (*stopwatchClock)();
// Nonzero (the production's setting): a frame's lines are written; 0 drops them, the
// start-up's lines still being written.
extern int stopwatchFrameLines;

StopwatchNode* zintStopwatchStart(const char* label);
// Prints "%s in %.4fs" for the node and gives it back; within a frame, holds the line instead.
void zintStopwatchStop(StopwatchNode* node);
// From here to zintStopwatchFrameEnd the lines are held, then written with one call.
void zintStopwatchFrameStart();
void zintStopwatchFrameEnd();
