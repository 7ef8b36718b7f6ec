// Meshes of the twelve compiled-in models: model 1 the tunnel's mirror badge, models 2 to 12
// the parts of the arena.
#pragma once
#include "content/models.h"
#include "geometry/mesh.h"

#include <cstdint>

// Model n's mesh is modelMeshes[n - 1]; null until built.
extern Mesh* modelMeshes[MODEL_COUNT];

// Builds model number (1..12) from its table with the build flags given, stores it in its
// slot and returns it (one loading step).
Mesh* zintBuildModel(int number, uint32_t flags);
// Builds all twelve in model order.
void zintBuildModels(uint32_t flags);
