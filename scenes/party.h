// The party name: its name and year as dot-matrix letters in which every lit cell is a
// cluster of three nested, counter-rotating cubes, one word per pattern, on a dark fogged
// background; in the full mode inside a star tunnel with a stream of face sprites.
#pragma once
#include "render/numeric.h"

// Particles of the full mode's stream.
constexpr int nameTunnelParticleCount = 500;

// Calls of sceneNameTunnel so far; its particle set is made on the first (the count at 0).
extern int nameTunnelCalls;

// The scene: t in patterns, w brightness 0..1, mode 1 (tunnel and particles) or 0 (letters).
// Sets its own camera.
void sceneNameTunnel(float t, float w, int mode);
// The word for t at the current camera, zooming and tilting in four times per pattern.
void sceneLetterCubes(float t);

// The decisions the two draw by, apart so they can be checked without pixels.
// The word shown at t: "ZANTO", "MIRKA", "2005", the slogan, then eight empty ones.
const char* letterCubeWord(float t);
// The size of that word: 0.5 for the slogan, 1 for the others.
float letterCubeScale(float t);
// The stream's base positions from the shared generator: three draws per particle.
void nameTunnelSeed(Vec3* base, int count);
