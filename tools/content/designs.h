// The twelve models and two point sets, designed here as one arena (models 2 to 12, z up,
// about 36 units across) and one small mirror badge (model 1).
#pragma once
#include "content/models.h"
#include "shapes.h"

struct Content {
    Model models[MODEL_COUNT];  // model n at index n - 1
    std::vector<P3> pointsA;    // where the picture tiles stand on the stands
    std::vector<P3> pointsB;    // lights on the pillars' radius and height range
};

// Builds everything, fitted to its extents, wound outward, with texture coordinates; false
// (with a message) if a design has a piece that cannot be wound outward.
bool buildContent(Content* c);
