// Self-shadowing precalculation: rays to the light, a recursive split by planes through the
// light, and the brute-force leaf. All work lists live in the scratch arena, node by node.
#include "geometry/shadow.h"

#include "app/arena.h"
#include "app/fatal.h"
#include "app/stopwatch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Recursion depth of the top call, and the fewest receivers a node still splits.
static const int shadowDepth = 20;
static const int splitMinimum = 10;

// NOTE: the leaf's cone test (d_o^2 < (d_o^2 + r^2) c) lets an occluder as far as (never quite)
// sqrt(2) r from a plane shadow receivers across it. Handing on only the occluders within r of
// the plane lost those pairs and left bright seams along the planes; 1.5 r covers the whole
// cone with room for rounding, so the split gives exactly the all-pairs result.
static const float occluderMargin = 1.5f;

// Which lists of a node a point went to.
enum : uint8_t { SIDE_POSITIVE = 1, SIDE_NEGATIVE = 2 };

static void* scratch(size_t bytes)
{
    if (bytes > UINT32_MAX)
        zintFatal("out of tempmalloc");
    return tempmalloc((uint32_t)bytes);
}

// ---- rays ------------------------------------------------------------------------------------

void zintShadowRays(const Vec3* points, int n, const Vec3* light, ShadowRay* out)
{
    for (int i = 0; i < n; i++) {
        const Vec3 v = {light->x - points[i].x, light->y - points[i].y, light->z - points[i].z};
        const float distance = std::sqrt(zintDot(&v, &v));
        zintVec3Set(&out[i].direction, v.x / distance, v.y / distance, v.z / distance);
        out[i].distance = distance;
    }
}

// ---- leaf ------------------------------------------------------------------------------------

void zintShadowLeaf(const ShadowRay* receivers, int nR, const ShadowRay* occluders, int nO,
                    float* values, float radius, float factor)
{
    const float radius2 = radius * radius;
    for (int o = 0; o < nO; o++) {
        const ShadowRay& occluder = occluders[o];
        const float d2 = occluder.distance * occluder.distance;
        const float cone = d2 + radius2;
        const float reach = radius + occluder.distance;
        for (int r = 0; r < nR; r++) {
            const float c = zintDot(&receivers[r].direction, &occluder.direction);
            // Strict on both sides: the cone's edge and a sphere touching the receiver from in
            // front cast nothing, and a point never shadows itself.
            if (d2 < cone * c && reach < receivers[r].distance)
                values[r] *= factor;
        }
    }
}

// ---- recursion -------------------------------------------------------------------------------

// The splitting plane's unit normal, or false when the receivers give no plane (their
// directions sum along the family's axis) or the sum is unusable.
static bool splitNormal(const ShadowRay* receivers, int nR, int depth, Vec3* normal)
{
    Vec3 sum = {0.0f, 0.0f, 0.0f};
    for (int r = 0; r < nR; r++)
        zintVec3Set(&sum, sum.x + receivers[r].direction.x, sum.y + receivers[r].direction.y,
                    sum.z + receivers[r].direction.z);
    // Both families contain the light and the mean direction; alternating them cuts the
    // receivers into wedges instead of ever thinner slices.
    if (depth & 1)
        zintVec3Set(normal, sum.y, -sum.x, 0.0f);
    else
        zintVec3Set(normal, 0.0f, sum.z, -sum.y);
    if (!std::isnormal(zintDot(normal, normal)))
        return false;
    zintNormalize(normal);
    return true;
}

void zintShadowNode(const ShadowRay* receivers, int nR, const ShadowRay* occluders, int nO,
                    float* values, float radius, int depth, float factor)
{
    Vec3 normal;
    // Without a plane the leaf keeps every receiver together with all of its occluders.
    if (depth == 0 || nR < splitMinimum || !splitNormal(receivers, nR, depth, &normal)) {
        zintShadowLeaf(receivers, nR, occluders, nO, values, radius, factor);
        return;
    }

    // Sides first, so that every list takes exactly its size and the write-back reuses them.
    auto* receiverSide = (uint8_t*)scratch((size_t)nR);
    auto* occluderSide = (uint8_t*)scratch((size_t)nO);
    int positiveR = 0, positiveO = 0, negativeO = 0;
    for (int r = 0; r < nR; r++) {
        // A receiver on the plane belongs to the positive side.
        receiverSide[r] = zintDot(&normal, &receivers[r].direction) >= 0.0f ? SIDE_POSITIVE
                                                                             : SIDE_NEGATIVE;
        positiveR += receiverSide[r] == SIDE_POSITIVE;
    }
    const float margin = occluderMargin * radius;
    for (int o = 0; o < nO; o++) {
        const float s = zintDot(&normal, &occluders[o].direction) * occluders[o].distance;
        occluderSide[o] = (uint8_t)((s >= -margin ? SIDE_POSITIVE : 0) |
                                    (s <= margin ? SIDE_NEGATIVE : 0));
        positiveO += (occluderSide[o] & SIDE_POSITIVE) != 0;
        negativeO += (occluderSide[o] & SIDE_NEGATIVE) != 0;
    }

    // Positive lists first, negative ones right after them, each in input order.
    auto* subReceivers = (ShadowRay*)scratch((size_t)nR * sizeof(ShadowRay));
    auto* subValues = (float*)scratch((size_t)nR * sizeof(float));
    auto* subOccluders = (ShadowRay*)scratch((size_t)(positiveO + negativeO) * sizeof(ShadowRay));
    int p = 0, n = positiveR;
    for (int r = 0; r < nR; r++) {
        const int at = receiverSide[r] == SIDE_POSITIVE ? p++ : n++;
        subReceivers[at] = receivers[r];
        subValues[at] = values[r];
    }
    p = 0;
    n = positiveO;
    for (int o = 0; o < nO; o++) {
        if (occluderSide[o] & SIDE_POSITIVE)
            subOccluders[p++] = occluders[o];
        if (occluderSide[o] & SIDE_NEGATIVE)
            subOccluders[n++] = occluders[o];
    }

    zintShadowNode(subReceivers, positiveR, subOccluders, positiveO, subValues, radius,
                   depth - 1, factor);
    zintShadowNode(subReceivers + positiveR, nR - positiveR, subOccluders + positiveO, negativeO,
                   subValues + positiveR, radius, depth - 1, factor);

    p = 0;
    n = positiveR;
    for (int r = 0; r < nR; r++)
        values[r] = subValues[receiverSide[r] == SIDE_POSITIVE ? p++ : n++];
    tmpfree(receiverSide);
}

// ---- entry -----------------------------------------------------------------------------------

float* zintShadowFactors(const Vec3* receivers, int nR, const Vec3* occluders, int nO,
                         const Vec3* light, float radius, float factor)
{
    auto* receiverRays = (ShadowRay*)scratch((size_t)nR * sizeof(ShadowRay));
    auto* occluderRays = (ShadowRay*)scratch((size_t)nO * sizeof(ShadowRay));
    auto* values = (float*)std::malloc((size_t)(nR > 0 ? nR : 1) * sizeof(float));
    if (!values)
        zintFatal("out of memory for the shadow factors");

    zintShadowRays(receivers, nR, light, receiverRays);
    zintShadowRays(occluders, nO, light, occluderRays);
    for (int r = 0; r < nR; r++)
        values[r] = 1.0f;

    StopwatchNode* watch = zintStopwatchStart("ps_xrecurse");
    zintShadowNode(receiverRays, nR, occluderRays, nO, values, radius, shadowDepth, factor);
    zintStopwatchStop(watch);

    for (int r = 0; r < nR; r++)
        values[r] = zintClamp01(values[r]);
    tmpfree(receiverRays);
    return values;
}
