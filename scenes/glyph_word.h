// The glyph words: one word of the word table per beat, spelled in the dot-matrix font out of
// small textured cubes in front of a backdrop panel, both pulsing with the beat and gliding
// towards the viewer over it. Drawn into whatever camera the caller has set up.
#pragma once
#include "content/words.h"

// Every cell a word of the table can light: its characters times the 4 x 8 cells of a glyph.
constexpr int GLYPH_WORD_MAX_CELLS = (WORD_BYTES - 1) * 32;

// The beat of a demo time as the glyph words show it.
struct GlyphBeat {
    float phase;  // 0 on the beat, rising towards 1 at the next
    float pulse;  // 0 on the beat, 1 at mid-beat, back to 0 at the next
    int row;      // the wordTable row of this beat, 0..127
    int length;   // characters of that row's word, spaces included
    float depth;  // distance of word and backdrop: 30 on the beat, nearing 18 at its end
};

// The beat of demo time t (patterns): 16 beats per pattern, the words repeating every 128.
GlyphBeat zintGlyphBeat(float t);
// Writes the lit cells of word (its first length characters), as (4 * character + column,
// row - 4), into cells; returns their count. Every character, a blank one too, takes four
// columns.
int zintGlyphWordCells(const char* word, int length, int cells[][2]);
// Draws the word of demo time t at the current modelview matrix; leaves the matrix stacks as
// found and the current colour white.
void sceneGlyphWord(float t);
