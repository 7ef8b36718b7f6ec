// What every way of rendering shares: the production's frame at a demo time, its pixels, and
// the demo clock's conversion between seconds and patterns.
#pragma once
#include <vector>

// Draws the production's frame at demo time t into the back buffer: the clock is set, then
// the timeline draws exactly as it does live.
void renderDrawAt(float t);
// What follows the drawing in every frame, as in the production's own frame: swap, GL check.
void renderFinishFrame();
// The whole width x height back buffer of the frame just drawn (before the swap) as RGB
// bytes, bottom row first, as GL gives it.
void renderReadBack(int width, int height, std::vector<unsigned char>* rgb);
// The demo time the clock reads once the soundtrack stands `seconds` in, to the player's
// millisecond; renderDrawAt of it puts the player on exactly that millisecond.
float renderPatternsAt(double seconds);
// Seconds into the soundtrack of demo time t.
double renderSecondsOf(float t);
