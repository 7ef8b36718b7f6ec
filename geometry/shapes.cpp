// The box, plane and tube generators. Their arrays live as long as the meshes that refer to
// them, which is until the process ends.
#include "geometry/shapes.h"

#include <cmath>
#include <cstdlib>

// The sides of the box as unit corners (scaled by the half size) in vertex order, and their
// two triangles as indices within the side, winding outward.
struct BoxSide {
    float corners[4][3];
    int32_t triangles[2][3];
};

static const BoxSide boxSides[6] = {
    {{{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{0, 2, 1}, {0, 3, 2}}},          // +y
    {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{0, 1, 2}, {0, 2, 3}}},      // -y
    {{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{0, 2, 1}, {0, 3, 2}}},      // -z
    {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{0, 1, 2}, {0, 2, 3}}},          // +z
    {{{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}, {{0, 2, 1}, {0, 3, 2}}},          // +x
    {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{0, 1, 2}, {0, 2, 3}}},      // -x
};

// Every side shows the whole texture once.
static const float boxSquare[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Heap arrays for a mesh that keeps them: count positions, count texture coordinates,
// faces index triples.
struct ShapeArrays {
    float (*vertices)[3];
    float (*texCoords)[3];
    int32_t (*faces)[3];
};

static ShapeArrays allocateShape(int count, int faces)
{
    ShapeArrays shape;
    shape.vertices = (float (*)[3])calloc((size_t)count, sizeof(float[3]));
    shape.texCoords = (float (*)[3])calloc((size_t)count, sizeof(float[3]));
    shape.faces = (int32_t (*)[3])calloc((size_t)faces, sizeof(int32_t[3]));
    return shape;
}

// The mesh keeps the positions and texture coordinates by reference but copies the index
// triples into its own faces (and the display list), so nothing refers to them afterwards:
// kept, they would only be a leak.
static Mesh* buildShape(const ShapeArrays& shape, int count, int faces, uint32_t flags)
{
    Mesh* mesh = zintMeshNew(&shape.faces[0][0], &shape.vertices[0][0], &shape.texCoords[0][0],
                             count, faces, flags);
    free(shape.faces);
    return mesh;
}

void zintShapeFree(Mesh* shape)
{
    free((void*)shape->vertices);
    free((void*)shape->texCoords);
    zintMeshFree(shape);
}

Mesh* zintMeshBox(float halfSize, uint32_t flags)
{
    ShapeArrays box = allocateShape(24, 12);
    for (int side = 0; side < 6; side++) {
        for (int k = 0; k < 4; k++) {
            for (int axis = 0; axis < 3; axis++) {
                box.vertices[4 * side + k][axis] = boxSides[side].corners[k][axis] * halfSize;
                box.texCoords[4 * side + k][axis] = boxSquare[k][axis];
            }
        }
        for (int t = 0; t < 2; t++)
            for (int k = 0; k < 3; k++)
                box.faces[2 * side + t][k] = 4 * side + boxSides[side].triangles[t][k];
    }
    return buildShape(box, 24, 12, flags);
}

// The two triangles of every cell of a columns x rows grid of n = columns + 1 vertices a row:
// (e, e + n, e + n + 1), then the second one, which the plane starts at e and the tube at
// e + 1 (the same triangle, the same winding, another first corner).
static void gridFaces(int32_t (*faces)[3], int columns, int rows, int tubeOrder)
{
    const int n = columns + 1;
    int f = 0;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            const int e = j + n * i;
            faces[f][0] = e;
            faces[f][1] = e + n;
            faces[f][2] = e + n + 1;
            f++;
            if (tubeOrder) {
                faces[f][0] = e + 1;
                faces[f][1] = e;
                faces[f][2] = e + n + 1;
            } else {
                faces[f][0] = e;
                faces[f][1] = e + n + 1;
                faces[f][2] = e + 1;
            }
            f++;
        }
    }
}

Mesh* zintMeshPlane(int32_t cellsX, int32_t cellsZ, Vec3 cellSize, uint32_t flags)
{
    const int n = cellsX + 1;
    const int count = n * (cellsZ + 1);
    const int faces = 2 * cellsX * cellsZ;
    ShapeArrays plane = allocateShape(count, faces);
    // Integer halving, then half a cell: an even count ends up half a cell off centre.
    const float offsetX = (float)(cellsX / 2) + 0.5f;
    const float offsetZ = (float)(cellsZ / 2) + 0.5f;
    for (int i = 0; i <= cellsZ; i++) {
        for (int j = 0; j <= cellsX; j++) {
            float* position = plane.vertices[j + n * i];
            position[0] = ((float)j - offsetX) * cellSize.x;
            position[1] = 0.0f;
            position[2] = ((float)i - offsetZ) * cellSize.z;
            plane.texCoords[j + n * i][0] = (float)j;
            plane.texCoords[j + n * i][1] = (float)i;
        }
    }
    gridFaces(plane.faces, cellsX, cellsZ, 0);
    return buildShape(plane, count, faces, flags);
}

Mesh* zintMeshTube(int32_t segments, int32_t rings, uint32_t flags)
{
    const int n = segments + 1;
    const int count = n * (rings + 1);
    const int faces = 2 * segments * rings;
    ShapeArrays tube = allocateShape(count, faces);
    for (int i = 0; i <= rings; i++) {
        for (int j = 0; j <= segments; j++) {
            // Column `segments` repeats column 0 with u = 1: the seam has its own vertices.
            const float angle = 2.0f * (float)M_PI * (float)j / (float)segments;
            float* position = tube.vertices[j + n * i];
            position[0] = sinf(angle);
            position[1] = (float)rings / 2.0f - (float)i;
            position[2] = cosf(angle);
            tube.texCoords[j + n * i][0] = (float)j / (float)segments;
            tube.texCoords[j + n * i][1] = (float)i / (float)rings;
        }
    }
    gridFaces(tube.faces, segments, rings, 1);
    return buildShape(tube, count, faces, flags);
}
