// The small numeric toolbox every subsystem shares: Vec3 and its operations, a clamp, the
// next power of two, and the one linear congruential generator whose fixed seeds make the
// procedural assets reproducible.
#pragma once
#include <cstdint>

struct Vec3 {
    float x, y, z;
};

Vec3* zintVec3Set(Vec3* out, float x, float y, float z);
float zintDot(const Vec3* a, const Vec3* b);
// Scales v to unit length in place; a zero vector becomes NaNs (no caller passes one).
Vec3* zintNormalize(Vec3* v);
// Unit normal of the triangle: (a - c) x (b - c), normalized.
Vec3* zintTriangleNormal(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* out);
float zintClamp01(float x);
// Smallest 2^k >= a for 2 <= a <= 65536 (k >= 1); 0 for anything else, 1 included.
int zintNextPow2(int a);

// The shared generator's state; seeded directly by whoever needs a fixed sequence.
extern uint32_t randomState;
// Advance; 0..32767.
int zintRand15();
// Advance; [0, 1.000466): the divisor is 2^32 - 2000000, so results can pass 1 slightly.
float zintRandFloat();
