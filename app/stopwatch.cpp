// Stopwatch stack: one heap node per running stretch; stopping prints the elapsed time. The
// growth cloud stops some thirty stretches a frame: one unbuffered write each would cost the
// frame as many system calls, so a frame's lines go out in one.
#include "app/stopwatch.h"

#include "platform/window.h"

#include <cstdio>
#include <string>

long (*stopwatchClock)() = platformClock;
int stopwatchFrameLines = 1;
static StopwatchNode* stopwatchStack = nullptr;
static bool holding = false;
// The held lines of the frame; its capacity stays from frame to frame.
static std::string heldLines;

StopwatchNode* zintStopwatchStart(const char* label)
{
    StopwatchNode* node = new StopwatchNode{label, stopwatchStack, (double)stopwatchClock()};
    stopwatchStack = node;
    return node;
}

void zintStopwatchStop(StopwatchNode* node)
{
    stopwatchStack = node->next;
    const double elapsed = (double)(stopwatchClock() - (long)node->start) / 1000.0;
    if (!holding) {
        std::fprintf(stderr, "%s in %.4fs\n", node->label, elapsed);
    } else if (stopwatchFrameLines) {
        char line[256];
        std::snprintf(line, sizeof line, "%s in %.4fs\n", node->label, elapsed);
        heldLines += line;
    }
    delete node;
}

void zintStopwatchFrameStart()
{
    holding = true;
}

void zintStopwatchFrameEnd()
{
    holding = false;
    if (heldLines.empty())
        return;
    std::fwrite(heldLines.data(), 1, heldLines.size(), stderr);
    heldLines.clear();
}
