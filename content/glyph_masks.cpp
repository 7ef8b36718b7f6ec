// The font's glyphs. Read a mask from its top hex digit down, one digit per row, the digit's
// top bit the leftmost cell: 'A' 0x04AEAA00 is blank, .#.., #.#., ###., #.#., #.#., blank,
// blank. Rows 0 and 7 stay dark and column 3 is the spacing between letters (only 't' leans
// into it); f, g, j, p and q hang down into row 6.
#include "content/glyph_masks.h"

static constexpr struct {
    unsigned char code;
    uint32_t mask;
} glyphs[] = {
    {'0', 0x06AAAC00}, {'1', 0x04C44400}, {'2', 0x04248E00}, {'3', 0x0C242C00},
    {'4', 0x08AE2200}, {'5', 0x0E8C2C00}, {'6', 0x048CA400}, {'7', 0x0E244400},
    {'8', 0x04A4A400}, {'9', 0x04A62400}, {'@', 0x04AA8400}, {'A', 0x04AEAA00},
    {'B', 0x0CACAC00}, {'C', 0x06888600}, {'D', 0x0CAAAC00}, {'E', 0x0E8C8E00},
    {'F', 0x0E8C8800}, {'G', 0x068AA600}, {'H', 0x0AAEAA00}, {'I', 0x04444400},
    {'J', 0x02222C00}, {'K', 0x0AACAA00}, {'L', 0x08888E00}, {'M', 0x0AEEAA00},
    {'N', 0x0AEEEA00}, {'O', 0x04AAA400}, {'P', 0x0CAC8800}, {'Q', 0x04AAA600},
    {'R', 0x0CACAA00}, {'S', 0x0E8E2E00}, {'T', 0x0E444400}, {'U', 0x0AAAA400},
    {'V', 0x0AAA4400}, {'W', 0x0AAEEA00}, {'X', 0x0AA4AA00}, {'Y', 0x0AA44400},
    {'Z', 0x0E248E00}, {'a', 0x0426A600}, {'b', 0x088CA400}, {'c', 0x00068600},
    {'d', 0x0226A400}, {'e', 0x004E8600}, {'f', 0x02464440}, {'g', 0x0004A6C0},
    {'h', 0x088CAA00}, {'i', 0x04044400}, {'j', 0x04044480}, {'k', 0x088ACA00},
    {'l', 0x04444200}, {'m', 0x000CEA00}, {'n', 0x000CAA00}, {'o', 0x0004A400},
    {'p', 0x0004AC80}, {'q', 0x0004A620}, {'r', 0x00068800}, {'s', 0x00064C00},
    {'t', 0x04644300}, {'u', 0x000AA600}, {'v', 0x000AA400}, {'w', 0x000AE600},
    {'x', 0x000A4A00}, {'y', 0x000A4400}, {'z', 0x000C4600},
};

static constexpr std::array<uint32_t, 256> byCode()
{
    std::array<uint32_t, 256> masks{};
    for (const auto& glyph : glyphs)
        masks[glyph.code] = glyph.mask;
    return masks;
}

const std::array<uint32_t, 256> glyphMasks = byCode();
