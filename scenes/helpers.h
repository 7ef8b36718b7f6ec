// What the scenes share: beat-locked levels that jump to full at regular moments of the demo
// time and fall off linearly, additive grey flashes of such a level over the viewport, and two
// full-viewport fills. Times are in patterns, so a half pattern is eight beats.
#pragma once
#include <cstdint>

// floor(2x): the half pattern x falls in.
int zintHalfIndex(float x);
// 1 at every half pattern, falling linearly to 0 within 1/(64k) of it.
float zintHalfDecay(float a, float k);
// b at the start of every 1/c of time, falling to 0 within 1/d of each period.
float zintFlashLevel(float a, float b, float c, float d);
// Adds the grey zintFlashLevel(a, b, c, d) over the letterbox.
void zintFlash(float a, float b, float c, float d);
// Adds the grey zintHalfDecay(a, 0.1) * x over the letterbox.
void zintHalfFlash(float a, float x);
// A faint flash on every odd beat, half a beat long.
void zintOffbeatFlash(float a);
// Writes alpha 1 over the viewport of flags, leaving the colour channels as they are.
void zintAlphaFill(uint32_t flags);
// Fills the viewport of flags with colour under the overlay preset of flags; with no blend
// bit (0x4000 alone) it replaces what the capture area held.
void zintFillScreen(const float* colour, uint32_t flags);
