// The assets the growth cloud and party name scenes draw by, made as the loading sequence
// makes them (pictures from build/data through their manifest rows), each at most once per
// test program, for tests that run before or without the whole loading sequence.
#pragma once
#include "texture/texture.h"

// The manifest row that fills slot, loaded into it unless it is already filled.
void loadSceneTexture(Texture** slot);
// The aggregate and its shading as loading leaves them.
void loadGrowthCloud();
// The unit box and the tube mesh.
void loadSceneMeshes();
// The mean of the red, green and blue of every capture-area pixel.
double captureBrightness();
