// The schedule of the production: from the demo time alone, the calls of the main scene
// stage, the overlay stage, the post stage and the late stage of one frame.
#pragma once
#include "direction/plan.h"

// Fills plan with every call the frame at demo time t makes, in drawing order, and the
// frame's glow gain, glow colour, pulse and warp values.
void demoPlanFrame(float t, FramePlan* plan);
