// The arena: the round structure of models 2 to 12 under one moving coloured point light, with
// a slideshow of photographs on its screen (model 7), animated picture tiles standing around
// it (point set A) and glowing light sprites at point set B or at the vertices of models 7 and
// 4. Where it flies, how it spins and when it bursts apart is one table of time windows,
// computed apart from the drawing so that the windows can be checked without pixels.
#pragma once
#include "render/camera.h"
#include "render/numeric.h"
#include "texture/texture.h"

// What one step of the placement does to the modelview matrix.
enum ArenaMoveKind { ARENA_TRANSLATE, ARENA_ROTATE, ARENA_SCALE };

// One step of the placement: a translation by v, a rotation by angle degrees about the axis v,
// or a scale by v.
struct ArenaMove {
    int kind;
    float angle;
    Vec3 v;
};

// Where and how the structure stands at one moment, and what it shows there.
struct ArenaPlacement {
    int detail;        // 1: screen, picture tiles and model glows are drawn
    int setLights;     // 1: light sprites at point set B
    float burst;       // r: how far the parts fly apart
    float tileSpread;  // g: how far the picture tiles fly out with them
    float lightFade;   // factor on the light colour, falling during the burst
    float glowFade;    // factor on the model glows, falling during the burst
    int moveCount;
    ArenaMove moves[6];  // applied in order
};

// The placement table: the first window that holds t decides.
ArenaPlacement arenaPlacement(float t);
// Applies the placement's moves to the current matrix.
void arenaPlace(const ArenaPlacement* placement);
// Pulse of the light and the sprites: (1 - frac(64t))^4, four times per beat.
float arenaPulse(float t);
// The light colour (R, G, B, 1) at t with brightness w, before the burst's fade.
void arenaLightColour(float t, float w, float colour[4]);
// 1 on the lit half of every 1/128 pattern, 0 on the dark half, when the screen is black.
int arenaScreenBlink(float t);
// The index in photo_images of the photograph on the screen at t: four per beat, 48 in turn.
int arenaScreenPhotoIndex(float t);
// The image a picture tile of this kind shows at t.
const Texture* arenaTileImage(int kind, float t);

// Draws the arena at the current modelview matrix; eye and target are the camera's (for the
// sprites' depth). Restores the matrix stack, leaves lighting off and the colour white.
void sceneArena(CameraEye eye, Vec3 target, float t, float w);
// One picture tile at position: size, turned spin full turns about the vertical, the image
// of its kind at t, in grey brightness.
void arenaTile(Vec3 position, float size, float spin, int kind, float brightness, float t);
// Turns the current matrix from the models' frame to point set A's, where the tiles stand.
void arenaTileFrame();
// The 251 tiles of point set A in point set A's frame, spread by g, in grey brightness q:
// what arenaTilesOneByOne draws, pixel for pixel, drawn image by image under one preset.
void arenaTiles(float g, float q, float t);
// The same tiles as 251 calls of arenaTile: the plain way, which arenaTiles is measured against.
void arenaTilesOneByOne(float g, float q, float t);
