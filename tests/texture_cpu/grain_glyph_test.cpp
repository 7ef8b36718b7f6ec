// The grain texture's pixels and the dot-matrix font.
#include "content/glyph_masks.h"
#include "render/numeric.h"
#include "texture/grain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// ---- grain ---------------------------------------------------------------------------------------

TEST(Grain, GreyTexelsAtAlphaTwelveFromTheSharedGenerator)
{
    // The sides differ, so a loop that swapped width and height would not go unnoticed in the
    // buffer size it assumes.
    const int w = 64, h = 32;
    std::vector<unsigned char> pixels(w * h * 4);
    // The generator's state is a global that zintGrainPixels draws from and advances, so it has to
    // be set right before the call for the expected greys to be known.
    randomState = 12345;
    zintGrainPixels(pixels.data(), w, h);
    // The same draws, made here by hand: state * 69069 + 1, bits 17.. of the state, low byte.
    uint32_t state = 12345;
    for (int i = 0; i < w * h; i++) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The first draw from
        // 12345 gives 852656806; shifted right by 17 that is 6505, whose low byte is 105, so the
        // first texel is grey 105.
        state = state * 69069u + 1u;
        const unsigned char g = (unsigned char)((state >> 17) & 0xFF);
        ASSERT_EQ(pixels[4 * i + 0], g) << i;
        ASSERT_EQ(pixels[4 * i + 1], g) << i;
        ASSERT_EQ(pixels[4 * i + 2], g) << i;
        ASSERT_EQ(pixels[4 * i + 3], 12) << i;
    }
    // One draw per texel, no more.
    EXPECT_EQ(randomState, state);
}

TEST(Grain, SameGeneratorStateSameTexture)
{
    std::vector<unsigned char> first(256 * 256 * 4), second(256 * 256 * 4);
    randomState = 0;
    zintGrainPixels(first.data(), 256, 256);
    // The first call left the state advanced by 65536 draws; without this reset the second texture
    // would continue the sequence instead of repeating it.
    randomState = 0;
    zintGrainPixels(second.data(), 256, 256);
    EXPECT_EQ(first, second);
    // And it is noise, not a constant: every grey turns up.
    std::vector<int> seen(256, 0);
    // One byte in four, the red, is enough because the test above holds green and blue equal to
    // it. 65536 texels over 256 greys average 256 hits each.
    for (size_t i = 0; i < first.size(); i += 4)
        seen[first[i]]++;
    for (int g = 0; g < 256; g++)
        EXPECT_GT(seen[g], 0) << g;
}

// ---- glyphs --------------------------------------------------------------------------------------

static bool lit(uint32_t mask, int row, int column)
{
    // Row 0, column 0 is bit 31 and row 7, column 3 is bit 0, so each row is one hex digit of the
    // mask. Row 1, column 1 gives 31 - 5 = bit 26.
    return (mask >> (31 - (4 * row + column))) & 1;
}

// The glyph as eight rows of '#' and '.'.
static std::vector<std::string> picture(uint32_t mask)
{
    std::vector<std::string> rows;
    for (int r = 0; r < 8; r++) {
        std::string row;
        for (int c = 0; c < 4; c++)
            row += lit(mask, r, c) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(GlyphMasks, CellsReadFromTheTopBitFourPerRow)
{
    // With one hex digit per row, the 'A' below reads 0, 4, A, E, A, A, 0, 0: the mask 0x04AEAA00.
    const struct {
        char code;
        std::vector<std::string> rows;
    } cases[] = {
        {'A', {"....", ".#..", "#.#.", "###.", "#.#.", "#.#.", "....", "...."}},
        {'g', {"....", "....", "....", ".#..", "#.#.", ".##.", "##..", "...."}},
        {'t', {"....", ".#..", ".##.", ".#..", ".#..", "..##", "....", "...."}},
        {'1', {"....", ".#..", "##..", ".#..", ".#..", ".#..", "....", "...."}},
        {'@', {"....", ".#..", "#.#.", "#.#.", "#...", ".#..", "....", "...."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture(glyphMasks[(unsigned char)c.code]), c.rows) << c.code;
}

TEST(GlyphMasks, OnlyDigitsAtSignAndLettersHaveGlyphs)
{
    for (int code = 0; code < 256; code++) {
        const bool hasGlyph = (code >= '0' && code <= '9') || code == '@' ||
                              (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        EXPECT_EQ(glyphMasks[code] != 0, hasGlyph) << code;
    }
    EXPECT_EQ(glyphMasks[' '], 0u);
}

TEST(GlyphMasks, RowsAndColumnsEachGlyphMayLight)
{
    // The letters whose glyphs must light row 6. It follows the font as drawn: 'f' is in it and
    // 'y' is not.
    const std::string descenders = "fgjpq";
    for (int code = 0; code < 256; code++) {
        const uint32_t mask = glyphMasks[code];
        if (!mask)
            continue;
        SCOPED_TRACE(testing::Message() << "code " << code << " '" << (char)code << "'");
        int lowest = 0;
        bool column3 = false;
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 4; c++)
                if (lit(mask, r, c)) {
                    lowest = std::max(lowest, r);
                    column3 |= c == 3;
                }
        // Row 0 stays dark in every glyph, and the limit on the lowest row keeps row 7 dark too,
        // so lit dots lie in rows 1 to 6.
        EXPECT_FALSE(lit(mask, 0, 0) || lit(mask, 0, 1) || lit(mask, 0, 2) || lit(mask, 0, 3));
        EXPECT_LE(lowest, 6);
        // Only the descenders reach row 6; capitals, digits and the rest end at row 5.
        const bool descender = descenders.find((char)code) != std::string::npos;
        // The equality checks both directions: a listed letter that stops short of row 6 fails
        // just as an unlisted one that reaches it.
        EXPECT_EQ(lowest == 6, descender);
        // Column 3 is the gap between letters; 't' alone leans into it.
        EXPECT_EQ(column3, code == 't');
    }
}
