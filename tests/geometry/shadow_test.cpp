// Self-shadowing: the leaf's strict tests, which lists a split hands each point to, the clamp,
// and the recursion giving exactly the all-pairs result on dense clouds.
#include "geometry/shadow.h"

#include "app/arena.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

static float power(float factor, int k)
{
    float value = 1.0f;
    for (int i = 0; i < k; i++)
        value *= factor;
    return value;
}

static std::vector<float> factorsOf(const std::vector<Vec3>& points, Vec3 light, float radius,
                                    float factor)
{
    const int n = (int)points.size();
    float* values = zintShadowFactors(points.data(), n, points.data(), n, &light, radius, factor);
    std::vector<float> out(values, values + n);
    std::free(values);
    return out;
}

TEST(Shadow, EachOccludingSphereInFrontKeepsItsFactorOfTheLight)
{
    // Four points in a row towards the light, and one off to the side that nothing shadows
    // and that shadows nothing. Ten more far apart around them make the top call split.
    std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 0, 6}, {5, 0, 0}};
    for (int i = 0; i < 10; i++)
        points.push_back({30.0f * std::cos(0.628f * i), 30.0f * std::sin(0.628f * i), 0.0f});
    testing::internal::CaptureStderr();
    const std::vector<float> values = factorsOf(points, {0, 0, 10}, 0.45f, 0.97f);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("ps_xrecurse in [0-9]+\\.[0-9]{4}s\n"));
    const int inFront[] = {3, 2, 1, 0, 0};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(values[i], power(0.97f, inFront[i])) << i;
    for (size_t i = 5; i < points.size(); i++)
        EXPECT_EQ(values[i], 1.0f) << i;
}

TEST(Shadow, FactorsAreClampedToZeroToOne)
{
    // The point at the origin has one occluder in front, the other none.
    const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 2}};
    struct Case {
        float factor, shadowed;
    };
    for (Case c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.5f, 0.5f}}) {
        const std::vector<float> values = factorsOf(points, {0, 0, 10}, 0.45f, c.factor);
        EXPECT_EQ(values[0], c.shadowed) << c.factor;
        EXPECT_EQ(values[1], 1.0f) << c.factor;
    }
}

TEST(Shadow, LeafComparesStrictly)
{
    const float justAbove = std::nextafter(2.5f, 3.0f);
    const float pastHalf = std::nextafter(0.5f, 1.0f);
    struct Case {
        const char* what;
        ShadowRay receiver, occluder;
        float radius;
        bool shadowed;
    };
    const Case cases[] = {
        {"sphere touching the receiver from in front", {{0, 0, 1}, 2.5f}, {{0, 0, 1}, 2.0f}, 0.5f,
         false},
        {"receiver just behind that", {{0, 0, 1}, justAbove}, {{0, 0, 1}, 2.0f}, 0.5f, true},
        // d^2 = 1, (d^2 + r^2) c = 2 * 0.5: exactly on the cone.
        {"on the cone's edge", {{1, 0, 0}, 3.0f}, {{0.5f, 0.8660254f, 0}, 1.0f}, 1.0f, false},
        {"just inside the cone", {{1, 0, 0}, 3.0f}, {{pastHalf, 0.8660254f, 0}, 1.0f}, 1.0f, true},
        {"a point and itself", {{0, 0.6f, 0.8f}, 5.0f}, {{0, 0.6f, 0.8f}, 5.0f}, 0.45f, false},
        {"occluder behind the receiver", {{0, 0, 1}, 2.0f}, {{0, 0, 1}, 4.0f}, 0.45f, false},
    };
    for (const Case& c : cases) {
        float value = 1.0f;
        zintShadowLeaf(&c.receiver, 1, &c.occluder, 1, &value, c.radius, 0.97f);
        EXPECT_EQ(value, c.shadowed ? 0.97f : 1.0f) << c.what;
    }
}

// Rays made up to show which lists an occluder reaches: receivers on the plane x = 0 (the
// split's plane: their directions sum along y) and on either side of it, and one occluder
// well on the positive side whose direction, longer than a unit, shadows every receiver in
// the leaf test. So a receiver comes out shadowed exactly when it shares a leaf with it.
TEST(Shadow, SplitSendsReceiversToOneSideAndTheOnPlaneOnesToThePositive)
{
    const ShadowRay onPlane = {{0, 1, 0}, 10}, positive = {{0.6f, 0.8f, 0}, 10},
                    negative = {{-0.6f, 0.8f, 0}, 10};
    const ShadowRay occluder = {{0.8f, 5, 0}, 1};
    const float s = 0.97f;
    struct Case {
        const char* what;
        std::vector<ShadowRay> receivers;
        int depth;
        std::vector<float> values;
    };
    const std::vector<ShadowRay> ten = {onPlane,  onPlane,  positive, negative, positive,
                                        negative, positive, negative, positive, negative};
    const std::vector<ShadowRay> nine(ten.begin() + 1, ten.end());
    const Case cases[] = {
        {"ten receivers are split", ten, 1, {s, s, s, 1, s, 1, s, 1, s, 1}},
        {"nine go to one leaf", nine, 1, std::vector<float>(9, s)},
        {"depth 0 is a leaf", ten, 0, std::vector<float>(10, s)},
    };
    for (const Case& c : cases) {
        std::vector<float> values(c.receivers.size(), 1.0f);
        void* mark = tempmalloc(0);
        zintShadowNode(c.receivers.data(), (int)c.receivers.size(), &occluder, 1, values.data(),
                       0.1f, c.depth, s);
        EXPECT_EQ(tempmalloc(0), mark) << c.what;
        tmpfree(mark);
        EXPECT_EQ(values, c.values) << c.what;
    }
}

// ---- against all pairs -----------------------------------------------------------------------

static std::vector<Vec3> ball(int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    std::vector<Vec3> points;
    while ((int)points.size() < n) {
        const Vec3 p = {u(random), u(random), u(random)};
        if (zintDot(&p, &p) <= 25.0f)
            points.push_back(p);
    }
    return points;
}

// Random walks of 0.075 steps: dense chains like the aggregate's.
static std::vector<Vec3> chains(int n, std::mt19937& random)
{
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<Vec3> points;
    Vec3 p = {0, 0, 0}, v = {1, 0, 0};
    while ((int)points.size() < n) {
        if (points.size() % 300 == 0)
            p = {2.0f * g(random), 2.0f * g(random), 2.0f * g(random)};
        v = {v.x + 0.5f * g(random), v.y + 0.5f * g(random), v.z + 0.5f * g(random)};
        zintNormalize(&v);
        p = {p.x + 0.075f * v.x, p.y + 0.075f * v.y, p.z + 0.075f * v.z};
        points.push_back(p);
    }
    return points;
}

TEST(Shadow, RecursionGivesExactlyTheAllPairsResult)
{
    std::mt19937 random(2005);
    const Vec3 light = {0, 30, 100};
    struct Case {
        const char* what;
        std::vector<Vec3> points;
    };
    const Case cases[] = {{"ball", ball(3000, random)}, {"chains", chains(3000, random)}};
    for (const Case& c : cases) {
        const int n = (int)c.points.size();
        const size_t before = tempmallocAvailable();
        const std::vector<float> split = factorsOf(c.points, light, 0.45f, 0.97f);
        EXPECT_EQ(tempmallocAvailable(), before) << c.what;

        std::vector<ShadowRay> rays(n);
        zintShadowRays(c.points.data(), n, &light, rays.data());
        std::vector<float> all(n, 1.0f);
        zintShadowLeaf(rays.data(), n, rays.data(), n, all.data(), 0.45f, 0.97f);
        int shadowed = 0, deep = 0;
        for (float& v : all) {
            v = zintClamp01(v);
            shadowed += v < 1.0f;
            deep += v < power(0.97f, 5);
        }
        // Dense enough that most points are shadowed, many of them several times over.
        EXPECT_GT(shadowed, n / 2) << c.what;
        EXPECT_GT(deep, n / 10) << c.what;
        int differing = 0;
        for (int i = 0; i < n; i++)
            differing += std::memcmp(&split[i], &all[i], sizeof(float)) != 0;
        EXPECT_EQ(differing, 0) << c.what;
    }
}
