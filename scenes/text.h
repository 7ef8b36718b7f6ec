// The two text scenes: a full-screen backdrop in the capture area, then the glyph word of the
// moment under a fixed camera. Functions of their arguments only.
#pragma once

// The downbeat flash: a scrolling picture strobing eight times per beat, a is the scene time
// in patterns, intensity the strength.
void sceneStrobeText(float a, float intensity);
// The face blur atlas scrolled, spun and breathing in scale, darkened by a circling pattern
// whose tile count sweeps once per pattern.
void sceneFaceText(float a, float intensity);
// The tile count of the face scene's pattern at a: 0.1 to 95.9, once per pattern.
float zintFaceTextTiles(float a);
