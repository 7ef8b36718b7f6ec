// Numeric helpers and the shared generator: the exact values procedural assets depend on.
#include "render/numeric.h"

#include <gtest/gtest.h>

// Checks the helpers against exact or near-exact values, because procedural assets are rebuilt
// from them and a small change would alter the result. The generator keeps its state in the global
// randomState, so its tests write that first and then count the draws.
TEST(NextPow2, MatchesTheTableOfPowers)
{
    // Only 2 to 65536 has an answer; anything outside gives 0, even 1, itself a power of two.
    const struct { int in, out; } cases[] = {
        {2, 2}, {3, 4}, {4, 4}, {5, 8}, {480, 512}, {512, 512}, {513, 1024},
        {768, 1024}, {65535, 65536}, {65536, 65536}, {65537, 0}, {1, 0}, {0, 0}, {-4, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(zintNextPow2(c.in), c.out) << "a = " << c.in;
}

TEST(Clamp01, ClampsToTheUnitInterval)
{
    const struct { float in, out; } cases[] = {
        {-0.1f, 0.0f}, {1.5f, 1.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f},
    };
    for (auto c : cases)
        EXPECT_EQ(zintClamp01(c.in), c.out) << "x = " << c.in;
}

TEST(Generator, AdvancesByTheFixedRecurrence)
{
    // State 0 steps to 1 and then to 69070; the result is the top 15 bits, so both draws return 0.
    randomState = 0;
    EXPECT_EQ(zintRand15(), 0);
    EXPECT_EQ(randomState, 1u);
    zintRand15();
    EXPECT_EQ(randomState, 69070u);
    randomState = 12345;
    EXPECT_EQ(zintRand15(), (int)((12345u * 69069u + 1u) >> 17));
}

TEST(Generator, SeedUsedForTheGrowthAggregateReachesItsKnownState)
{
    randomState = 1776291;
    for (int i = 0; i < 2048; i++)
        zintRandFloat();
    EXPECT_EQ(randomState, 0x33A852A3u);
}

TEST(Generator, FloatCanPassOneByTheDivisorsMargin)
{
    // The state after this advance is 4294967295, the largest there is.
    randomState = 3023745526u;
    const float r = zintRandFloat();
    EXPECT_EQ(randomState, 4294967295u);
    EXPECT_NEAR(r, 1.000466f, 1e-6f);
    // A caller scaling this to an index must allow for the overshoot: int(r * 4) can be 4.
    EXPECT_GT(r, 1.0f);

    randomState = 1511872763u; // the next state is 0
    EXPECT_EQ(zintRandFloat(), 0.0f);
}

TEST(Vectors, TriangleNormalIsTheUnitCrossProduct)
{
    const Vec3 a = {1, 0, 0}, b = {0, 1, 0}, c = {0, 0, 0};
    Vec3 n;
    EXPECT_EQ(zintTriangleNormal(&a, &b, &c, &n), &n);
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.z, 1.0f);

    // Swapping two corners flips the normal; c is subtracted from both edges.
    const Vec3 p = {3, 1, 2}, q = {1, 5, 2}, r = {1, 1, 2};
    // The edges from r are (0, 4, 0) and (2, 0, 0), whose cross product is (0, 0, -8).
    zintTriangleNormal(&q, &p, &r, &n);
    EXPECT_FLOAT_EQ(n.z, -1.0f);
}

TEST(Vectors, NormalizeAndDot)
{
    Vec3 v;
    zintVec3Set(&v, 3, 0, 4);
    EXPECT_FLOAT_EQ(zintDot(&v, &v), 25.0f);
    EXPECT_EQ(zintNormalize(&v), &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}
