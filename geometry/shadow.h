// Self-shadowing of a point set under one point light: every occluder is a small sphere that
// keeps `factor` of the light from the receivers behind it. The sets are split recursively by
// planes through the light so that only nearby receivers and occluders are compared, with the
// same result as comparing every pair.
#pragma once
#include "render/numeric.h"

// A point as the light sees it.
struct ShadowRay {
    Vec3 direction; // unit vector from the point to the light
    float distance; // from the point to the light
};

// One light factor in [0, 1] per receiver, in receiver order, in a heap array the caller keeps.
// Scratch arena for the work, stopwatch "ps_xrecurse" around the recursion.
float* zintShadowFactors(const Vec3* receivers, int nR, const Vec3* occluders, int nO,
                         const Vec3* light, float radius, float factor);
// One node of the recursion: splits by a plane through the light (families alternating with
// depth), recurses, and writes each receiver's updated value back in place.
void zintShadowNode(const ShadowRay* receivers, int nR, const ShadowRay* occluders, int nO,
                    float* values, float radius, int depth, float factor);
// Every occluder against every receiver: values[r] *= factor per occluder in front of r.
void zintShadowLeaf(const ShadowRay* receivers, int nR, const ShadowRay* occluders, int nO,
                    float* values, float radius, float factor);
// The rays of n points as seen from the light.
void zintShadowRays(const Vec3* points, int n, const Vec3* light, ShadowRay* out);
