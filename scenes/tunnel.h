// The flight down the textured tube with the spinning mirror object and the stream of face
// sprites, and the object alone as an additive flash over another scene. Both look from the
// same wobbling camera and spin the object alike.
#pragma once
#include "render/numeric.h"

// Face sprites streaming along the tube.
constexpr int tunnelParticleCount = 500;

// Calls of sceneTunnel so far; the particle set is made by the call that finds it 0.
extern int tunnelCalls;
// The particles' positions as the last sceneTunnel call left them.
extern Vec3 tunnelPositions[tunnelParticleCount];

// Background and fog level at scene time a: full every half beat, falling to 0.2 of it.
float tunnelFlashLevel(float a, float intensity);
// z of a particle whose base z is z0 at scene time a: 128 units per pattern, wrapping
// within -32..32.
float tunnelParticleZ(float a, float z0);
// Whether the object shows at scene time a: always inside [4, 14.5), else on every other
// 1/128 of a pattern.
int tunnelObjectShown(float a);
// The tube, the object and the sprites into the capture area over a flashing warm colour.
void sceneTunnel(float a, float intensity);
// The spinning object alone, added over what the capture area holds; intensity scales it.
void sceneObjectFlash(float a, float intensity);
