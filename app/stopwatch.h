// The stopwatch: named, nested stretches of work, one line "label in 1.2345s" each on stderr.
#pragma once

struct StopwatchNode {
    const char* label;
    StopwatchNode* next;
    double start;
};

// Milliseconds since process start; replaceable so the printed line can be tested.
extern long (*stopwatchClock)();

StopwatchNode* zintStopwatchStart(const char* label);
// Prints "%s in %.4fs" for the node and frees it.
void zintStopwatchStop(StopwatchNode* node);
