// The codebooks of a Vorbis setup header: lengths of the codewords (whose code space says
// whether they fill the tree) and the size of each lookup table, which the walk skips.
#include "sound/player_vorbis_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Bits of `n`: 0 for n <= 0.
static int bitsOf(int64_t n)
{
    int bits = 0;
    for (; n > 0; n >>= 1)
        bits++;
    return bits;
}

// Whether r^dimensions <= limit, without overflowing on the way.
static bool powerAtMost(int64_t r, int dimensions, int64_t limit)
{
    int64_t power = 1;
    for (int i = 0; i < dimensions; i++) {
        power *= r;
        if (power > limit)
            return false;
    }
    return true;
}

// The values of a lookup type 1 table: the greatest r with r^dimensions <= entries.
static int64_t lookup1Values(int entries, int dimensions)
{
    int64_t r = (int64_t)std::floor(std::pow((double)entries, 1.0 / dimensions));
    while (r > 0 && !powerAtMost(r, dimensions, entries))
        r--;
    while (powerAtMost(r + 1, dimensions, entries))
        r++;
    return r;
}

// The code space of one codeword of `length` bits (lengths past 32 take none).
static uint64_t codeSpaceOf(int64_t length)
{
    return length >= 1 && length <= 32 ? uint64_t(1) << (32 - length) : 0;
}

std::vector<PlayerVorbisCodebook> playerVorbisCodebooks(const unsigned char* p, size_t size)
{
    std::vector<PlayerVorbisCodebook> books;
    if (size < 7 || p[0] != 5 || memcmp(p + 1, "vorbis", 6) != 0)
        return books;
    const uint64_t end = 8 * (uint64_t)size;
    uint64_t bit = 56;
    const auto read = [&](int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; i++, bit++)
            if (bit < end && (p[bit >> 3] >> (bit & 7) & 1))
                value |= 1u << i;
        return value;
    };
    const int count = (int)read(8) + 1;
    for (int index = 0; index < count && bit < end; index++) {
        if (read(8) != 0x42 || read(8) != 0x43 || read(8) != 0x56)
            break;
        PlayerVorbisCodebook book{};
        book.dimensions = (int)read(16);
        book.entries = (int)read(24);
        if (read(1)) { // ordered: runs of entries of one length, every entry used
            int64_t length = (int64_t)read(5) + 1;
            for (int entry = 0; entry < book.entries && bit < end; length++) {
                const int run = (int)read(bitsOf(book.entries - entry));
                entry += run;
                book.usedEntries += run;
                book.codeSpace += run * codeSpaceOf(length);
                if (run > 0)
                    book.longestCodeword = (int)std::min<int64_t>(length, INT32_MAX);
            }
        } else {
            const bool sparse = read(1);
            for (int entry = 0; entry < book.entries && bit < end; entry++)
                if (!sparse || read(1)) {
                    const int length = (int)read(5) + 1;
                    book.usedEntries++;
                    book.codeSpace += codeSpaceOf(length);
                    book.longestCodeword = std::max(book.longestCodeword, length);
                }
        }
        book.lookup = (int)read(4);
        if (book.lookup > 2) {
            books.push_back(book);
            break;
        }
        if (book.lookup == 0) {
            books.push_back(book);
            continue;
        }
        read(32); // the minimum
        read(32); // the delta
        const int valueBits = (int)read(4) + 1;
        read(1); // the sequence flag
        if (book.entries > 0 && book.dimensions > 0)
            book.values = book.lookup == 1 ? lookup1Values(book.entries, book.dimensions)
                                           : (int64_t)book.entries * book.dimensions;
        books.push_back(book);
        if (book.values <= 0)
            break;
        bit += (uint64_t)book.values * valueBits;
    }
    return books;
}
