// The scene functions the timeline calls, with the argument lists the schedule hands them.
// Each scene group declares its own in scenes/; these declarations must match them.
#pragma once

// Until the scene groups are in the library the timeline links against them weakly: a
// scene that is missing is then a null address, which the executor reports instead of
// drawing. Once every scene below is defined in scenes/, SCENE_PENDING becomes empty (a weak
// reference does not pull a file out of the static library, so it must not stay).
#define SCENE_PENDING __attribute__((weak))

// Pairs zooming towards the viewer, or the scratched record from scene time 2 on.
SCENE_PENDING void sceneZoomRecord(float a, float intensity, float recordScale, int clearFirst);
// The tube tunnel with its sprites.
SCENE_PENDING void sceneTunnel(float a, float intensity);
// The flashing object.
SCENE_PENDING void sceneObjectFlash(float a, float intensity);
// The strobing text backdrop.
SCENE_PENDING void sceneStrobeText(float a, float intensity);
// The faces behind text.
SCENE_PENDING void sceneFaceText(float a, float intensity);
// The growth cloud with the credit panel.
SCENE_PENDING void sceneGrowthCloud(float a, float x);
// The arena and the words.
SCENE_PENDING void sceneArenaWords(float t, float w);
// The party name: mode 1 in full, 0 the letters only.
SCENE_PENDING void sceneNameTunnel(float t, float w, int mode);
// The film grain over the letterbox, the last drawing of every frame.
SCENE_PENDING void grainOverlay();
