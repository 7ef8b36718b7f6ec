// The arena and words sequence: three panning star layers on black, a close-up camera, and by
// time window the arena, the beat word, or both, the word over the arena. The timeline calls
// it over much of the second half and, six patterns early, twice near the start.
#pragma once

// What the sequence draws at one moment.
struct ArenaWordsPlan {
    float starAngle;  // degrees the star layers are turned by
    float fov;        // the camera's vertical field of view, degrees
    int arena;        // 1: the arena is drawn
    int word;         // 1: the beat word is drawn
};

// The sequence's decisions at t.
ArenaWordsPlan arenaWordsPlan(float t);
// Draws the sequence at t (demo time, or demo time minus 6 for the early calls) into the
// capture area, with brightness w.
void sceneArenaWords(float t, float w);
