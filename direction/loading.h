// The loading screen: a white bar along the bottom of the window that grows with every built
// asset, and the loading-screen picture brightening over the letterbox, until start-up
// declares loading done.
#pragma once
#include "texture/texture.h"

// Progress so far: 0.1 per step, about 16.5 when loading ends.
extern float loadProgress;
// Set by start-up once every asset is built; from then on zintLoadingStep does nothing.
extern int loadingDone;
// The picture faded in behind the bar; null until the loading sequence has built it.
extern Texture* loadingScreenTexture;

// Draws and shows one loading-screen frame, then advances loadProgress by 0.1.
void zintLoadingStep();
