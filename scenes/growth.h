// The growth cloud: an orbit around the shadowed random-walk aggregate drawn as blurred face
// sprites whose brightness follows the bass, over a rippling backdrop, with the credit panel
// that slides through the first four patterns of its window.
#pragma once
#include "texture/texture.h"

// The music-reactive scene: a is the scene time in patterns, x the timeline's strength.
void sceneGrowthCloud(float a, float x);
// One credit image per pattern, sliding left to right, only while 10.5 < a < 14.5.
void creditsPanel(float a, float strength);

// The decisions the two draw by, apart so they can be checked without pixels.
// How loud the two spectrum bands are, weighted towards the bass: 0..1.
float growthMusicLevel(const float bands[2]);
// The credit image for a (0..3), or -1 outside the panel's open window (10.5, 14.5).
int creditsImageIndex(float a);
// The panel's opacity for a: 0 until the middle part of each pattern, strength at its peak.
float creditsLevel(float a, float strength);
// The size factor of each of count sprites: a wave running along the list, and twenty
// markers, half a pattern apart, each 4000 times the size of its neighbours.
void growthSpriteSizes(float a, float* sizes, int count);
// The face atlas, or the second one while 22.5 <= a < 23.
const Texture* growthSpriteAtlas(float a);
