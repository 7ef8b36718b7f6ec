// The random-walk aggregate: walkers start on a sphere of radius 12, wander inward and freeze
// into the set when they come within 0.6 of a frozen point, bridged to it by seven points. The
// same set on every run, since the shared generator is seeded first.
#pragma once
#include "render/numeric.h"

// The aggregate grows until it holds at least this many points...
constexpr int growthTarget = 16384;
// ...and one round adds at most eight, so it never holds more than this.
constexpr int growthRoom = growthTarget + 7;

// The aggregate: growthRoom points of heap room, kept for the whole run.
extern Vec3* growthPoints;
// Points in growthPoints: growthTarget to growthRoom.
extern int growthCount;

// Seeds the shared generator for the aggregate: 1776291, advanced 2048 times (0x33A852A3).
void zintGrowthSeed();
// Grows growthPoints from the generator's current state, calling `loadingStep` (when given)
// each time the count reaches a multiple of 2048. A spatial grid finds contacts; the set is
// bit for bit the one a scan over every frozen point gives.
void zintGrowPoints(void (*loadingStep)() = nullptr);
