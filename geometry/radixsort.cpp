// Sprite depth records, their least-significant-byte-first radix sort, and the draw list.
#include "geometry/radixsort.h"

#include "app/fatal.h"
#include "app/stopwatch.h"

#include <cstring>

SortRecord sortRecords[spriteLimit];
SortRecord sortScratch[spriteLimit];
int32_t sortHistogram[4][256];

// ---- radix sort ------------------------------------------------------------------------------

// The float's bits turned into an unsigned key whose order is the float order: negatives have
// every bit flipped (larger magnitude, smaller key), the rest get the sign bit set. -0.0 maps
// just below +0.0.
static inline uint32_t sortKey(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    const uint32_t flip = (uint32_t)((int32_t)bits >> 31) | 0x80000000u;
    return bits ^ flip;
}

// One stable counting pass on the byte at `shift`: each record goes to its byte's next slot.
static void scatter(const SortRecord* from, SortRecord* to, int n, int32_t* offsets, int shift)
{
    for (int i = 0; i < n; i++) {
        const uint32_t byte = (sortKey(from[i].key) >> shift) & 0xFF;
        to[offsets[byte]++] = from[i];
    }
}

void zintRadixsort(int n)
{
    if (n < 0 || n > spriteLimit)
        zintFatal("dumbass");

    std::memset(sortHistogram, 0, sizeof sortHistogram);
    for (int i = 0; i < n; i++) {
        const uint32_t k = sortKey(sortRecords[i].key);
        sortHistogram[0][k & 0xFF]++;
        sortHistogram[1][(k >> 8) & 0xFF]++;
        sortHistogram[2][(k >> 16) & 0xFF]++;
        sortHistogram[3][k >> 24]++;
    }
    for (int b = 0; b < 4; b++) {
        int32_t start = 0;
        for (int v = 0; v < 256; v++) {
            const int32_t c = sortHistogram[b][v];
            sortHistogram[b][v] = start;
            start += c;
        }
    }
    // An even number of passes, so the result lands back in the first array.
    scatter(sortRecords, sortScratch, n, sortHistogram[0], 0);
    scatter(sortScratch, sortRecords, n, sortHistogram[1], 8);
    scatter(sortRecords, sortScratch, n, sortHistogram[2], 16);
    scatter(sortScratch, sortRecords, n, sortHistogram[3], 24);
}

// ---- sprite order ----------------------------------------------------------------------------

int zintSpriteOrder(const Vec3* positions, int count, const Vec3* eye, const Vec3* target,
                    int flags)
{
    if (count < 0 || count > spriteLimit)
        zintFatal("dumbass");

    // Scaled by 1/|D|^2 so that a point as far along the view as the target has depth 1.
    Vec3 view = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    const float scale = 1.0f / zintDot(&view, &view);
    zintVec3Set(&view, view.x * scale, view.y * scale, view.z * scale);
    for (int i = 0; i < count; i++) {
        const Vec3 p = {positions[i].x - eye->x, positions[i].y - eye->y, positions[i].z - eye->z};
        sortRecords[i] = {zintDot(&p, &view), i};
    }

    if (flags & SPRITE_SORT) {
        StopwatchNode* watch = zintStopwatchStart("zintRadixsort");
        zintRadixsort(count);
        zintStopwatchStop(watch);
    }

    // Last record first: far to near after sorting, and of equal depths the higher index first.
    const bool keepBehind = (flags & SPRITE_BEHIND) != 0;
    int kept = 0;
    for (int i = count - 1; i >= 0; i--)
        if (keepBehind || sortRecords[i].key > 0.0f)
            sortScratch[kept++] = sortRecords[i];
    return kept;
}
