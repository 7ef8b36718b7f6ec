// The dot-matrix font of the word scenes: 4 x 8 cells per character.
#pragma once
#include <array>
#include <cstdint>

// One mask per character code; the cell in row r (0 at the top) and column c (0 at the left)
// is lit when bit 31 - (4r + c) is set. Codes without a glyph, the space among them, are 0.
extern const std::array<uint32_t, 256> glyphMasks;
