// Depth records of the sprite renderer: the radix sort against a comparison sort on the same
// float order, and the draw list it leaves for the renderer.
#include "geometry/radixsort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/quiet_boxes.h"

// Checks the radix sort and the draw list built on it through the global tables they share. The
// sort tests fill sortRecords, sort it in place and compare it with hand-written orders or with
// std::stable_sort. The draw list tests call zintSpriteOrder, which leaves depths in sortRecords
// and the back-to-front list in sortScratch, and returns the list's length. Each call overwrites
// those tables, so results must be read before the next one.
static void load(const std::vector<float>& keys)
{
    // The index records the input position, which is what makes the order of equal keys visible
    // after sorting.
    for (size_t i = 0; i < keys.size(); i++)
        sortRecords[i] = {keys[i], (int32_t)i};
}

static std::vector<int32_t> sortedIndices(const std::vector<float>& keys)
{
    load(keys);
    zintRadixsort((int)keys.size());
    std::vector<int32_t> out;
    for (size_t i = 0; i < keys.size(); i++)
        out.push_back(sortRecords[i].index);
    return out;
}

// Float order with -0.0 below +0.0: the order the sort promises, written independently of it.
static bool before(const SortRecord& a, const SortRecord& b)
{
    // -0.0 == +0.0 in C++, so zeros of either sign fall through to the sign test. Two keys equal
    // in value and sign compare false both ways, which leaves their order to the stable sort.
    if (a.key != b.key)
        return a.key < b.key;
    return std::signbit(a.key) && !std::signbit(b.key);
}

TEST(Radixsort, SmallTablesComeOutInFloatOrder)
{
    struct Case {
        const char* what;
        std::vector<float> keys;
        std::vector<int32_t> order;
    };
    // Orders list input indices: in the first case -3e38 (index 5) comes first, then -2 (1), -0.25
    // (3), 0.5 (2), 1 (0) and 3e38 (4).
    const Case cases[] = {
        {"negatives before positives",
         {1.0f, -2.0f, 0.5f, -0.25f, 3e38f, -3e38f},
         {5, 1, 3, 2, 0, 4}},
        {"equal keys keep input order", {2.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {1, 3, 0, 2, 4}},
        {"-0.0 before +0.0, each stable", {0.0f, -0.0f, 0.0f, -0.0f}, {1, 3, 0, 2}},
        {"denormals between zero and the smallest normal",
         {1e-37f, 1e-45f, -1e-45f, 0.0f, -1e-40f}, {4, 2, 3, 1, 0}},
        {"infinities at the ends", {INFINITY, -1.0f, -INFINITY, 1.0f}, {2, 1, 3, 0}},
        {"one record", {7.0f}, {0}},
        {"no records", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedIndices(c.keys), c.order) << c.what;
}

TEST(Radixsort, AgreesWithStableSortOnRandomTables)
{
    // The fixed seed repeats the same generator sequence on every run, so a failing size can be
    // reproduced.
    std::mt19937 random(12);
    // Sizes around the byte boundaries, a cloud's size and the limit.
    for (int n : {2, 255, 256, 257, 1000, 16384, spriteLimit}) {
        std::vector<SortRecord> input(n);
        for (int i = 0; i < n; i++) {
            float key;
            switch (random() % 6) {
            case 0: // any bit pattern but NaN: denormals, huge magnitudes, infinities
                // NaN is drawn again because it compares unordered with everything, which would
                // break the strict weak ordering std::stable_sort needs.
                do {
                    const uint32_t bits = random();
                    std::memcpy(&key, &bits, sizeof key);
                } while (std::isnan(key));
                break;
            case 1: key = (random() & 1) ? -0.0f : 0.0f; break;
            case 2: key = (float)(int)(random() % 7) - 3.0f; break; // many duplicates
            // At most 999 * 2^-140, below the smallest normal 2^-126; a draw of 0 gives +0.0.
            case 3: key = std::ldexp((float)(random() % 1000), -140); break; // denormals
            default: key = std::normal_distribution<float>(1.0f, 2.0f)(random); break;
            }
            input[i] = {key, i};
        }
        // Copied before input itself is sorted, so both sorts start from the same order.
        std::copy(input.begin(), input.end(), sortRecords);
        zintRadixsort(n);
        std::stable_sort(input.begin(), input.end(), before);
        // Comparing bytes tells -0.0 from +0.0 and includes the indices, so a lost tie order fails
        // too.
        ASSERT_EQ(std::memcmp(sortRecords, input.data(), n * sizeof(SortRecord)), 0) << n;
    }
}

TEST(RadixsortDeathTest, MoreRecordsThanTheArraysHoldAreRefused)
{
    quietMessageBoxes();
    // EXPECT_EXIT runs the call in a child process, so the exit doesn't end the test program; the
    // text is matched against its stderr.
    EXPECT_EXIT(zintRadixsort(spriteLimit + 1), testing::ExitedWithCode(1), "dumbass");
    EXPECT_EXIT(zintRadixsort(-1), testing::ExitedWithCode(1), "dumbass");
}

// ---- draw list -------------------------------------------------------------------------------

static const Vec3 eye = {0.0f, 0.0f, 0.0f};
// Looking 4 units along +z makes a sprite's depth z / 4, which is exact in float for the positions
// below.
static const Vec3 target = {0.0f, 0.0f, 4.0f};

static std::vector<int32_t> drawOrder(const std::vector<Vec3>& positions, int flags)
{
    // May be less than the number of positions, since sprites can be dropped; only the first n
    // entries of sortScratch belong to the list.
    const int n = zintSpriteOrder(positions.data(), (int)positions.size(), &eye, &target, flags);
    std::vector<int32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(sortScratch[i].index);
    return out;
}

TEST(SpriteOrder, DepthIsOneAtTheTargetsDistanceAlongTheView)
{
    const std::vector<Vec3> positions = {{0, 0, 4}, {3, -5, 4}, {1, 1, 8}, {0, 0, 1}, {2, 0, -4}};
    const float depths[] = {1.0f, 1.0f, 2.0f, 0.25f, -1.0f};
    // SPRITE_BEHIND keeps the sprite at depth -1, and without SPRITE_SORT the records stay in
    // input order, so record i belongs to position i.
    ASSERT_EQ(zintSpriteOrder(positions.data(), 5, &eye, &target, SPRITE_BEHIND), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(sortRecords[i].index, i);
        EXPECT_EQ(sortRecords[i].key, depths[i]) << i;
    }
}

TEST(SpriteOrder, WalksTheRecordsFromLastToFirst)
{
    // Depths 2, 1, 3, 1, 0.5 (z / 4), one of them repeated.
    const std::vector<Vec3> positions = {{0, 0, 8}, {1, 0, 4}, {0, 2, 12}, {0, 0, 4}, {0, 0, 2}};
    struct Case {
        const char* what;
        int flags;
        std::vector<int32_t> order;
    };
    // Ascending, the depths give indices 4, 1, 3, 0, 2; read from the end that is 2, 0, 3, 1, 4,
    // so the tied pair 1 and 3 comes out reversed.
    const Case cases[] = {
        {"unsorted: reverse input order", 0, {4, 3, 2, 1, 0}},
        {"sorted: far to near, of equal depths the higher index first", SPRITE_SORT,
         {2, 0, 3, 1, 4}},
        {"the depth-of-field flag changes nothing here", SPRITE_SORT | SPRITE_BLUR,
         {2, 0, 3, 1, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawOrder(positions, c.flags), c.order) << c.what;
}

TEST(SpriteOrder, SpritesAtOrBehindTheEyePlaneAreDroppedUnlessKept)
{
    // Depths 1, 0 (on the eye plane, off to the side), -0.5, 0.25.
    const std::vector<Vec3> positions = {{0, 0, 4}, {5, 0, 0}, {0, 1, -2}, {0, 0, 1}};
    struct Case {
        int flags;
        std::vector<int32_t> order;
    };
    // A depth of exactly 0 is dropped as well: without SPRITE_BEHIND only indices 0 and 3 remain.
    const Case cases[] = {
        {0, {3, 0}},
        {SPRITE_SORT, {0, 3}},
        {SPRITE_BEHIND, {3, 2, 1, 0}},
        {SPRITE_SORT | SPRITE_BEHIND, {0, 3, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawOrder(positions, c.flags), c.order) << c.flags;
}

TEST(SpriteOrder, NoSpritesMakeAnEmptyList)
{
    EXPECT_EQ(zintSpriteOrder(nullptr, 0, &eye, &target, SPRITE_SORT), 0);
}

TEST(SpriteOrder, OnlyTheSortIsTimed)
{
    const std::vector<Vec3> positions = {{0, 0, 8}, {0, 0, 4}};
    testing::internal::CaptureStderr();
    zintSpriteOrder(positions.data(), 2, &eye, &target, SPRITE_BLUR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    zintSpriteOrder(positions.data(), 2, &eye, &target, SPRITE_SORT);
    // The whole output must match, so exactly one timing line is accepted.
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("zintRadixsort in [0-9]+\\.[0-9]{4}s\n"));
}

TEST(SpriteOrderDeathTest, TooManySpritesAreFatal)
{
    quietMessageBoxes();
    // The null positions require the count to be refused before any position is read.
    EXPECT_EXIT(zintSpriteOrder(nullptr, spriteLimit + 1, &eye, &target, SPRITE_SORT),
                testing::ExitedWithCode(1), "dumbass");
}
