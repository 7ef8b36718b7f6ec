// The film grain laid over every finished frame.
#pragma once
#include "compose/layers.h"

// Lays grainTexture over the letterbox at one texel per pixel, at a new random offset each
// call (two draws of the shared generator). Alpha-blended at the texture's alpha of 12, it
// moves every pixel about 4.7 % towards a random grey. Leaves the texture matrix scaled.
void grainOverlay();
// The same grain as a layer of the composite's pass (zintGlowCompositeWithLayers), at the
// offset the next grainOverlay would have drawn (the same two draws of the generator).
void grainAsLate(LateLayer* out);
