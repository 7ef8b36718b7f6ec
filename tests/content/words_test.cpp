// The word table and the slogan follow the rules of the scenes that spell them out with
// 4 x 8 glyphs: lengths, the character set, zero padding, and one full stop in the slogan.
#include "content/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

bool wordCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

TEST(WordTable, HoldsDistinctWordsOfTwoToFourteenAllowedCharacters)
{
    std::set<std::string> seen;
    for (int row = 0; row < WORD_COUNT; row++) {
        const char* word = wordTable[row];
        size_t n = strnlen(word, WORD_BYTES);
        EXPECT_GE(n, 2u) << "row " << row;
        EXPECT_LE(n, 14u) << "row " << row;
        for (size_t i = 0; i < n; i++)
            EXPECT_TRUE(wordCharacter(word[i])) << "row " << row << ": '" << word << "'";
        // A space at either end would only shift the word off centre.
        EXPECT_NE(word[0], ' ') << "row " << row;
        EXPECT_NE(word[n - 1], ' ') << "row " << row;
        for (size_t i = n; i < size_t(WORD_BYTES); i++)
            EXPECT_EQ(word[i], 0) << "row " << row << " is not zero-padded at byte " << i;
        EXPECT_TRUE(seen.insert(word).second) << "row " << row << " repeats '" << word << "'";
    }
    EXPECT_EQ(sizeof wordTable, size_t(128 * 60));
}

TEST(Slogan, IsEightCapitalsAndOneFullStop)
{
    ASSERT_EQ(std::strlen(slogan), 8u);
    int stops = 0;
    for (int i = 0; i < 8; i++) {
        if (slogan[i] == '.')
            stops++;
        else
            EXPECT_TRUE(slogan[i] >= 'A' && slogan[i] <= 'Z') << "character " << i << " of " << slogan;
    }
    EXPECT_EQ(stops, 1);
}

}  // namespace
