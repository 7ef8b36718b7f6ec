// A frame's plan as one line of JSON, so the schedule can be checked without pixels.
#pragma once
#include "direction/plan.h"

#include <string>

// One JSON object on one line, without the newline: the time, the calls of each stage
// ("overlays" grouped by overlay number), the glow gain after each stage, the zoom-glow
// choice, warp amount, pulse, warp phase and the colour handed to the glow. A call is
// [name, [arguments]]; a texture is named by its file stem, a flags word is an integer, a
// number has full single precision.
std::string demoTraceLine(const FramePlan* plan);
// Points every texture global the loading sequence has not filled at a record of its own, so
// that a plan made without loading names its pictures. The records are never drawn.
void demoTraceStandIns();
