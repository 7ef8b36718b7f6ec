// The assets the scene tests draw with, built as the loading sequence builds them (pictures
// from build/data/ through their manifest rows, meshes with the loading sequence's flags),
// each at most once per test program, so that the scene pictures look as they will in the
// production without running the whole loading sequence.
#pragma once
#include "texture/texture.h"

#include <initializer_list>

// Builds the manifest rows that fill these asset globals, unless already built.
void loadPictures(std::initializer_list<Texture**> slots);
// The unit box, the unit tile, the tube mesh and model 1, unless already built.
void loadSceneMeshes();
// What the arena scenes draw: their pictures, every model, the unit tile and box.
void loadArenaAssets();
// grainTexture, unless already built.
void loadGrain();
// The aggregate and its shading as loading leaves them.
void loadGrowthCloud();
// The mean of the red, green and blue of every capture-area pixel.
double captureBrightness();
