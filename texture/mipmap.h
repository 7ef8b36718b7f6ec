// The CPU half of the mip chain: one level of the 16-tap windowed-sinc filter in squared
// light, so a loader, a test or a benchmark can run it without a GL context.
#pragma once
#include <cstdint>

// The 16 normalised filter taps (symmetric, centre taps about 0.4127).
void zintMipWeights(float weights[16]);
// Replaces the width x height RGBA level in pixels by the next smaller one, packed at the
// new width, and halves each side that is above 1. plane holds width x height floats,
// padded (width + 16) x (height + 16); both are only work space.
void zintMipDownsample(int* width, int* height, uint8_t* pixels, const float weights[16],
                       float* plane, float* padded);
