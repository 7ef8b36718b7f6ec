// The heap made ready before loading: allocations of a texture's size must land in memory the
// kernel may back with huge pages (the "hg" flag of their mapping in /proc/self/smaps).
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Sanitizers bring their own allocator, which the preparation leaves alone (GCC and clang
// say so differently).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif

// The VmFlags line of the mapping that holds address, or "" when none does.
static std::string mappingFlags(const void* address)
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return "";
    const uintptr_t at = (uintptr_t)address;
    bool inside = false;
    std::string flags;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        // A mapping's first line starts "from-to "; its fields start "Name:".
        unsigned long long from = 0, to = 0;
        const size_t name = std::strcspn(line, " :");
        if (line[name] == ' ' && std::sscanf(line, "%llx-%llx", &from, &to) == 2) {
            inside = at >= from && at < to;
        } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            flags = line + 8;
            break;
        }
    }
    std::fclose(smaps);
    return flags;
}

TEST(PreparedHeap, TextureSizedAllocationsMayUseHugePages)
{
#if defined(UNDER_SANITIZER)
    GTEST_SKIP() << "the sanitizer's allocator serves malloc";
#endif
    // The kernel's choice reads like "always [madvise] never".
    char mode[128] = "";
    if (FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        if (!std::fgets(mode, sizeof mode, setting))
            mode[0] = 0;
        std::fclose(setting);
    }
    if (!std::strstr(mode, "[always]") && !std::strstr(mode, "[madvise]"))
        GTEST_SKIP() << "transparent huge pages are off here: " << mode;
    platformPrepareHeap();
    // A 1024 x 1024 texture with its mip levels, then a small one, held together as a
    // driver's textures are. The reserve starts at the next 2 MB boundary of the old heap
    // top, so the first bytes handed out may lie before it: their last ones are looked at.
    const size_t sizes[2] = {(size_t)5600 << 10, (size_t)300 << 10};
    unsigned char* textures[2];
    for (int i = 0; i < 2; i++) {
        textures[i] = (unsigned char*)std::malloc(sizes[i]);
        ASSERT_NE(textures[i], nullptr);
        std::memset(textures[i], 1, sizes[i]);
    }
    for (int i = 0; i < 2; i++) {
        const std::string flags = mappingFlags(textures[i] + sizes[i] - 1);
        EXPECT_NE(flags.find(" hg"), std::string::npos) << sizes[i] << " bytes: " << flags;
    }
    for (unsigned char* texture : textures)
        std::free(texture);
}
