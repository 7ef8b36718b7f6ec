// Vector helpers, clamp, next power of two and the shared linear congruential generator.
#include "render/numeric.h"

#include <cmath>

// The vector helpers write through the caller's pointers and return the output pointer, so calls
// can be nested. Both random functions step the same 32-bit state, so a draw from either shifts
// the sequence the other sees.
uint32_t randomState = 0;

// ---- vectors ---------------------------------------------------------------------------------

Vec3* zintVec3Set(Vec3* out, float x, float y, float z)
{
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

float zintDot(const Vec3* a, const Vec3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vec3* zintNormalize(Vec3* v)
{
    const float s = (float)(1.0 / std::sqrt((double)zintDot(v, v)));
    v->x *= s;
    v->y *= s;
    v->z *= s;
    return v;
}

Vec3* zintTriangleNormal(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* out)
{
    // Both edges are copied before out is written, so out may be one of the corners.
    const Vec3 d = {a->x - c->x, a->y - c->y, a->z - c->z};
    const Vec3 e = {b->x - c->x, b->y - c->y, b->z - c->z};
    zintVec3Set(out, d.y * e.z - d.z * e.y, d.z * e.x - d.x * e.z, d.x * e.y - d.y * e.x);
    return zintNormalize(out);
}

// ---- scalars ---------------------------------------------------------------------------------

float zintClamp01(float x)
{
    // NaN fails both comparisons and comes back unchanged.
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}

int zintNextPow2(int a)
{
    int result = 0;
    // For a = 100, k = 6 matches (64 < 100 <= 128) and gives 128; 64 matches at k = 5 and stays
    // 64.
    for (int k = 0; k < 16; k++)
        if ((1 << k) < a && a <= (1 << (k + 1)))
            result = 1 << (k + 1);
    return result;
}

// ---- shared generator ------------------------------------------------------------------------

static void advance()
{
    // Unsigned overflow supplies the modulo 2^32.
    randomState = randomState * 69069u + 1u;
}

int zintRand15()
{
    advance();
    // Takes the high bits, since the lowest bit merely alternates.
    return (int)(randomState >> 17);
}

float zintRandFloat()
{
    advance();
    // NOTE: 4292967296 is 2^32 - 2000000, not 2^32; every generated asset depends on it.
    return (float)((double)randomState * (1.0 / 4292967296.0));
}
