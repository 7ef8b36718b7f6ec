// The three shapes generated at load time: a box with its own texture square on every side,
// a flat grid of cells, and an open tube. Each allocates its positions and texture
// coordinates for good and builds a mesh of them (one loading step).
#pragma once
#include "geometry/mesh.h"
#include "render/numeric.h"

#include <cstdint>

// 24 vertices, 12 triangles spanning -halfSize..halfSize on every axis, faces outward.
Mesh* zintMeshBox(float halfSize, uint32_t flags);
// cellsX x cellsZ cells of cellSize.x by cellSize.z at y = 0, facing +y for positive sizes;
// an odd count is centred on the origin, an even one lies half a cell towards -x and -z.
// One texture repeat per cell.
Mesh* zintMeshPlane(int32_t cellsX, int32_t cellsZ, Vec3 cellSize, uint32_t flags);
// Frees a mesh of the three generators above with the arrays they allocated for it.
void zintShapeFree(Mesh* shape);
// Radius 1 around y, height rings (from rings / 2 down), segments around, normals outward,
// ends open; the texture wraps once around through a seam of separate vertices.
Mesh* zintMeshTube(int32_t segments, int32_t rings, uint32_t flags);
