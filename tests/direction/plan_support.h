// What the timeline and overlay tests share: a planned call read back by name, number and
// arguments, without drawing.
#pragma once
#include "direction/plan.h"

#include <string>
#include <vector>

// The calls of one stage (of one overlay, when overlay is not 0), in order, by name.
std::vector<const PlanCall*> stageCalls(const FramePlan& plan, int stage, int overlay = 0);
// The overlay numbers that draw, in order.
std::vector<int> drawingOverlays(const FramePlan& plan);
// The numeric arguments of a call (floats and integers as floats; others as NaN).
std::vector<float> numbers(const PlanCall& call);
// The call's name.
std::string callName(const PlanCall& call);
