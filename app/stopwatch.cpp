// Stopwatch stack: one pooled node per running stretch; stopping prints the elapsed time. The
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

// Nodes for the stretches running at once, reused frame after frame instead of a heap
// allocation per stretch; deeper nesting than this takes them from the heap.
static StopwatchNode nodePool[32];
static StopwatchNode* freeNodes = nullptr;
static bool poolLinked = false;

static bool fromPool(const StopwatchNode* node)
{
    return node >= nodePool && node < nodePool + sizeof nodePool / sizeof nodePool[0];
}

StopwatchNode* zintStopwatchStart(const char* label)
{
    if (!poolLinked) {
        for (StopwatchNode& node : nodePool) {
            node.next = freeNodes;
            freeNodes = &node;
        }
        poolLinked = true;
    }
    StopwatchNode* node = freeNodes;
    if (node)
        freeNodes = node->next;
    else
        node = new StopwatchNode;
    *node = StopwatchNode{label, stopwatchStack, (double)stopwatchClock()};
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
    if (fromPool(node)) {
        node->next = freeNodes;
        freeNodes = node;
    } else {
        delete node;
    }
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
