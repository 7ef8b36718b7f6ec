// The CPU half of the sprite renderer: every sprite's depth along the view as a (key, index)
// record in two fixed global arrays, the stable radix sort over them, and the draw list the
// renderer walks from far to near. No heap, no comparisons; the arrays are reused every call.
#pragma once
#include "render/numeric.h"

#include <cstdint>

// Sprite flags.
constexpr int SPRITE_BLUR = 0x2;    // depth of field: blend two blur levels of a blur atlas
constexpr int SPRITE_SORT = 0x8;    // sort by depth, draw back to front
constexpr int SPRITE_BEHIND = 0x20; // keep sprites at or behind the eye plane (key <= 0)

// Most sprites one call may draw (and records the sort may take).
constexpr int spriteLimit = 100000;

// One sprite's depth (the target sits at depth 1) and its index in the caller's arrays.
struct SortRecord {
    float key;
    int32_t index;
};

// Input of the sort and, afterwards, its result.
extern SortRecord sortRecords[spriteLimit];
// Target of the sort's odd passes; after zintSpriteOrder, the draw list.
extern SortRecord sortScratch[spriteLimit];
// One group of 256 counters per key byte, least significant first.
extern int32_t sortHistogram[4][256];

// Sorts sortRecords[0..n) ascending by key, stable, -0.0 before +0.0; fatal "dumbass" unless
// 0 <= n <= spriteLimit.
void zintRadixsort(int n);

// Fills sortRecords with each sprite's depth, sorts with SPRITE_SORT (stopwatch
// "zintRadixsort"), then writes the draw list, far to near (or reverse input order unsorted),
// without the sprites at or behind the eye unless SPRITE_BEHIND, to sortScratch; returns its
// length. Fatal "dumbass" for a count outside 0..spriteLimit, before anything is written, so
// the renderer calls it before touching GL.
int zintSpriteOrder(const Vec3* positions, int count, const Vec3* eye, const Vec3* target,
                    int flags);

