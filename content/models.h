// The compiled-in geometry: twelve triangle models and two bare point sets, as static tables
// that meshes refer to in place. The tables are written at build time by grobulant-content
// (tools/content), which designs them.
#pragma once
#include <cstdint>

// One embedded model. Faces are counter-clockwise seen from outside; w of every texture
// coordinate is 0; every vertex is used by some face.
struct ModelData {
    int32_t vertexCount;
    int32_t faceCount;
    const float (*vertices)[3];   // x, y, z
    const float (*texCoords)[3];  // u, v, w; null for a model without texture coordinates
    const int32_t (*faces)[3];    // vertex indices
};

// Positions only: faceCount is 0 and no mesh is ever made of one.
struct PointSet {
    int32_t vertexCount;
    int32_t faceCount;
    const float (*vertices)[3];
};

constexpr int MODEL_COUNT = 12;

// Model n is embeddedModels[n - 1]: model 1 the tunnel's mirror badge, models 2 to 12 the
// arena (z up, one frame).
extern const ModelData embeddedModels[MODEL_COUNT];
// Where the arena's 251 picture tiles stand.
extern const PointSet pointSetA;
// The arena's 48 light sprites, on model 9's radius and height range.
extern const PointSet pointSetB;
