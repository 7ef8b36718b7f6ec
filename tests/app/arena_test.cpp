// Scratch arena: alignment, stack-order release, exact fit and its two fatal errors.
#include "app/arena.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/quiet_boxes.h"

// Every test draws on the same process-wide scratch area, so each one that takes blocks in this
// process hands back its oldest, which puts the top back where it stood. Addresses are compared to
// see where the top is.
TEST(Arena, OneByteRequestsAreSixteenBytesApart)
{
    auto* a = (unsigned char*)tempmalloc(1);
    auto* b = (unsigned char*)tempmalloc(1);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(b - a, 16);
    tmpfree(a);
}

TEST(Arena, ZeroRequestReturnsTheAlignedTopAndMovesNothing)
{
    auto* a = (unsigned char*)tempmalloc(3);
    auto* z = (unsigned char*)tempmalloc(0);
    auto* b = (unsigned char*)tempmalloc(1);
    // The 3 bytes round up to 16, so z lies at a + 16, and b gets that same address.
    EXPECT_EQ(z - a, 16);
    EXPECT_EQ(b, z);
    tmpfree(a);
}

TEST(Arena, ReleasingAnOlderBlockReleasesTheNewerToo)
{
    void* a = tempmalloc(100);
    tempmalloc(100);
    tmpfree(a);
    EXPECT_EQ(tempmalloc(1), a);
    tmpfree(a);
}

TEST(Arena, ExactFitSucceeds)
{
    const size_t left = tempmallocAvailable();
    // A block left behind by an earlier test would eat into this room.
    ASSERT_GT(left, 32u * 1024 * 1024 - 64);
    void* all = tempmalloc((uint32_t)left);
    EXPECT_EQ(tempmallocAvailable(), 0u);
    tmpfree(all);
    EXPECT_EQ(tempmallocAvailable(), left);
}

TEST(ArenaDeathTest, OneByteMoreThanLeftIsFatal)
{
    quietMessageBoxes();
    EXPECT_EXIT(tempmalloc((uint32_t)tempmallocAvailable() + 1), testing::ExitedWithCode(1),
                "out of tempmalloc");
}

TEST(ArenaDeathTest, ReleasingANewerBlockAfterAnOlderIsFatal)
{
    quietMessageBoxes();
    void* a = tempmalloc(10);
    void* b = tempmalloc(10);
    tmpfree(a);
    EXPECT_EXIT(tmpfree(b), testing::ExitedWithCode(1), "tmpfree error");
    // The fatal release ran in the child process only.
    tmpfree(a);
}
