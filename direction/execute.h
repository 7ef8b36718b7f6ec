// Draws a frame's plan: every planned call made with its arguments, in order.
#pragma once
#include "direction/plan.h"

// Makes plan's calls in order; a scene that is not linked in is reported once on stderr and
// skipped.
void demoExecutePlan(const FramePlan* plan);
