// The codebooks of a Vorbis setup header, read as the format lays them out, for the guards
// each decoder keeps against hostile headers its library mishandles. Nothing outside
// sound/player* uses this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PlayerVorbisCodebook {
    int dimensions, entries;
    int usedEntries; // entries with a codeword
    // The code space the codewords take, in units of 2^-32 of the whole tree: 2^32 when
    // their lengths fill the tree exactly, less when it is underfull, more when overfull.
    uint64_t codeSpace;
    int longestCodeword; // bits, of the used entries
    int lookup;          // 0 (no values), 1 or 2
    int64_t values; // of the lookup table; 0 when it has none
};

// The setup packet's codebooks in order, up to the first one after which the packet can no
// longer be followed (that one included): a lookup type beyond 2, no entries or dimensions
// with a lookup table, a table whose count of values the format does not define. Empty for
// a packet that is no setup header. Bits past the packet's end read as 0, as the decoders
// read them.
std::vector<PlayerVorbisCodebook> playerVorbisCodebooks(const unsigned char* packet,
                                                        size_t size);
