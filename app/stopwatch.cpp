// Stopwatch stack: one heap node per running stretch; stopping prints the elapsed time.
#include "app/stopwatch.h"

#include "platform/window.h"

#include <cstdio>

long (*stopwatchClock)() = platformClock;
static StopwatchNode* stopwatchStack = nullptr;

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
    std::fprintf(stderr, "%s in %.4fs\n", node->label, elapsed);
    delete node;
}
