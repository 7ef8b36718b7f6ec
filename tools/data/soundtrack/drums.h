// The drum kit and the noise effects: every hit is synthesized from oscillators and seeded noise
// straight into a bus at a given frame, with a short ramp at both ends.
#pragma once

#include "synth.h"

// Sine kick with a falling pitch; `decay` (seconds) sets how long its body rings.
void drumKick(Bus* bus, long at, float velocity, float decay);
void drumClap(Bus* bus, long at, float velocity);
void drumSnare(Bus* bus, long at, float velocity);
// Closed (short decay) or open (long decay) hi-hat, panned.
void drumHat(Bus* bus, long at, float velocity, float decay, float pan);
void drumCrash(Bus* bus, long at, float velocity);
// Band-passed noise whose centre rises from `fromHz` to `toHz` while it swells over `frames`.
void fxRiser(Bus* bus, long at, long frames, float velocity, float fromHz, float toHz);
// A low boom that marks a drop.
void fxImpact(Bus* bus, long at, float velocity);
