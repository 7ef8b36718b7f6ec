// The overlay stage: fourteen groups of image layers and two small scene calls drawn into the
// capture area over the main scene, each with its own windows and beat conditions.
#pragma once
#include "direction/plan.h"

// Plans the overlays that draw at demo time t, in their fixed order 1 to 14, into plan's
// overlay stage; reads glowGain as the main scene stage left it and changes it (overlay 4 adds
// to it, overlay 11 doubles it inside its window and multiplies it by 1.3 outside).
void demoOverlays(float t, float* glowGain, FramePlan* plan);
