// The loading screen: every texture and mesh builder ends with one step, so the bar measures
// the loading work; steps do nothing once start-up declares loading done.
#pragma once
#include "texture/texture.h"

// 0 at start, +0.1 per step.
extern float loadProgress;
// Set by start-up after the assets are built; from then on a step does nothing.
extern int loadingDone;
// The picture that fades in over the letterbox; null until it is loaded.
extern Texture* loadingScreenTexture;

// One tick of the loading screen.
void zintLoadingStep();
