// Draws a frame's plan: every planned call made with its arguments, in order.
#pragma once
#include "direction/plan.h"

// Makes plan's calls in order.
void demoExecutePlan(const FramePlan* plan);
// Makes one planned call.
void demoExecuteCall(const PlanCall& call);
