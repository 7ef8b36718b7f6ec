// The asset loading sequence: every texture, mesh and point set the production shows, made
// once before the soundtrack starts, in a fixed order that advances the loading screen.
#pragma once
#include "direction/assets.h"

// One stretch of the sequence, run in table order.
struct LoadStretch {
    const char* name;  // what it builds, for timing figures
    void (*run)();
};

// The sequence cut into its stretches, in loading order.
extern const LoadStretch loadStretches[];
extern const int loadStretchCount;

// The texture of one manifest row (one loading step); the caller stores it.
Texture* zintLoadTextureRow(const TextureLoad& row);
// Runs every stretch in order. Fails only through the builders (a missing or bad picture,
// exhausted memory), which are fatal.
void zintLoadAll();
