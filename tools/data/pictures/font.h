// Our 5x7 dot-matrix font and the text drawing of the pictures: every letter is a grid
// of dots (round or square), so text keeps the production's dot-matrix look.
#pragma once

#include "canvas.h"

struct DotStyle {
    float cellW, cellH; // size of one dot cell in pixels
    float dot;          // lit part of a cell, 0..1
    bool round;         // round dots, else square (fat pixels)
    Rgb colour;
    Blend mode;
};

// Width of `text` in pixels: six cells per character, less the trailing gap.
float textWidth(const char* text, float cellW);
// Draws `text` with its top-left corner at (x, y).
void drawText(Image& img, const char* text, float x, float y, const DotStyle& style);
// Draws `text` centred on cx, top at y.
void drawTextCentred(Image& img, const char* text, float cx, float y, const DotStyle& style);
// Centred text over a soft halo of `halo` (added, blurred by `radius` pixels).
void drawGlowText(Image& img, const char* text, float cx, float y, const DotStyle& style, Rgb halo,
                  int radius);
