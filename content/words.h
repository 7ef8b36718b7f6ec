// The compiled-in words: the 128-word table the glyph words show one per beat, and the
// party name scene's slogan.
#pragma once

constexpr int WORD_COUNT = 128;
constexpr int WORD_BYTES = 60;

// Row r is the word of beat r of every 128-beat cycle: 2 to 14 characters from A-Z, 0-9 and
// the space, zero-padded to WORD_BYTES.
extern const char wordTable[WORD_COUNT][WORD_BYTES];
// Eight characters, upper-case letters and one full stop (which leaves its letter cell empty).
extern const char slogan[];
