// Send effects and the kick's side-chain: a tempo-locked ping-pong delay, a plate-like reverb
// and the gain curve that ducks the music under every kick.
#pragma once

#include "synth.h"

// Adds to `out` the echoes of `in`, bouncing between left and right every `delayFrames`.
// Echoes are darker and thinner than the source so they sit behind it.
void delayProcess(const Track& in, Track* out, long delayFrames, float feedback);
// Adds to `out` the reverberation of `in` (parallel combs into series all-passes per side).
void reverbProcess(const Track& in, Track* out, float size, float damping);
// Fills `gain` (one value per frame) with a curve that dips by `depth` at every kick frame and
// recovers with time constant `recover` seconds. The dip is a short ramp, never a step.
void duckCurve(std::vector<float>* gain, long frames, const std::vector<long>& kicks, float depth,
               float recover);
