// The mixing desk: one channel per part with its fader, side-chain and sends; the effect
// returns, the end fade and a look-ahead limiter that keeps every sample under the ceiling.
#pragma once

#include "synth.h"

#include <vector>

enum Part {
    PART_KICK,
    PART_SNARE, // claps, snares and rolls
    PART_HATS,
    PART_FX,    // crashes, risers, impacts
    PART_BASS,  // basses that sit between the kicks and duck under them
    PART_THUMP, // the bass that lands with the kick, never ducked
    PART_PAD,
    PART_STAB,
    PART_ARP,
    PART_LEAD,
    PART_SCRATCH,
    PART_COUNT
};

// Clears the desk for a piece of `frames` frames whose kicks fall on `kicks`.
void deskInit(Desk* desk, long frames, const std::vector<long>& kicks);
// The channel a part plays into.
Bus deskChannel(Desk* desk, Part part);
// Runs the effects, adds their returns, fades the end, limits, and writes the result to
// `master` (interleaved stereo). The desk's buffers are released.
void deskMaster(Desk* desk, std::vector<float>* master);
