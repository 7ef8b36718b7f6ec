// Draws a frame's plan: every planned call made with its arguments, in order.
#pragma once
#include "direction/plan.h"

// Makes plan's calls in order.
void demoExecutePlan(const FramePlan* plan);
// Makes plan's call at index first; a composite also lays the late stage's calls after it in
// its pass where the glow can. The index of the last call made.
int demoExecuteFrom(const FramePlan* plan, int first);
// Makes one planned call.
void demoExecuteCall(const PlanCall& call);
