// The pixels of the film-grain texture: random greys at a low constant opacity.
#pragma once

// Fills width x height RGBA texels (g, g, g, 12) in buffer order, g the low eight bits of one
// zintRand15 draw each: the shared generator moves on by width x height draws.
void zintGrainPixels(unsigned char* pixels, int width, int height);
