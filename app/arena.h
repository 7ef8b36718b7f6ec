// The scratch arena: 16-byte aligned work buffers from one fixed 32 MiB block, released in
// stack order, so large per-frame and loading arrays need no heap traffic.
#pragma once
#include <cstddef>
#include <cstdint>

// At least n bytes, 16-byte aligned; fatal "out of tempmalloc" when the block is exhausted.
void* tempmalloc(uint32_t n);
// Releases p and every block obtained after it; fatal "tmpfree error" if p lies above the top.
void tmpfree(void* p);
// Bytes a request could still get right now (after aligning the top).
size_t tempmallocAvailable();
