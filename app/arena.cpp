// Scratch arena: one static block and a top pointer; constant-time allocation and release.
#include "app/arena.h"

#include "app/fatal.h"

constexpr size_t arenaSize = 33554432;

alignas(16) static unsigned char arena[arenaSize];
static unsigned char* top = arena;

static unsigned char* alignedTop()
{
    const uintptr_t address = ((uintptr_t)top + 15) & ~(uintptr_t)15;
    return (unsigned char*)address;
}

void* tempmalloc(uint32_t n)
{
    unsigned char* p = alignedTop();
    // The alignment gap stays consumed even when the request fails.
    top = p;
    if ((size_t)(arena + arenaSize - p) < n)
        zintFatal("out of tempmalloc");
    top = p + n;
    return p;
}

void tmpfree(void* p)
{
    if ((unsigned char*)p > top)
        zintFatal("tmpfree error");
    top = (unsigned char*)p;
}

size_t tempmallocAvailable()
{
    return (size_t)(arena + arenaSize - alignedTop());
}
