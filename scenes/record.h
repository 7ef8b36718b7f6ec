// The opening scene: pairs of small pictures zooming towards the viewer, two layers half a
// cycle apart, flickering between the plain and the inverted load; from scene time 2 on a
// record that spins and jerks back and forth like a scratched record.
#pragma once
#include "texture/texture.h"

// The scratch pattern, one entry per 1/64 of a half-pattern cycle while the record scratches.
extern const float scratchTable[64];

// What the two additive layers of sceneZoomRecord draw at one moment.
struct ZoomLayers {
    const Texture* texture[2];
    float scale[2];     // texture scale: zoom factor times the layer's phase
    float turns[2];     // angle in quarter turns
    float strength[2];  // brightness, intensity already applied
};

// The record's angle in quarter turns at h half patterns (h >= 4), before its fixed offset.
float recordAngle(float h);
// Both layers at scene time a (patterns) with the given intensity and record scale.
ZoomLayers zoomRecordLayers(float a, float intensity, float recordScale);
// Draws the scene into the capture area; clearFirst == 1 clears it to a dark blue first,
// anything else draws over what is there.
void sceneZoomRecord(float a, float intensity, float recordScale, int clearFirst);
