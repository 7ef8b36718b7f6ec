// Indexed triangle meshes, compiled once while the loading screen is shown into one display
// list each and drawn any number of times under a render-mode preset. Never freed.
#pragma once
#include <cstdint>

// One triangle: three vertex indices, counter-clockwise seen from the side it faces, and its
// unit normal.
struct MeshFace {
    int32_t a, b, c;
    float normal[3];
};

struct Mesh {
    uint32_t list;                 // the compiled geometry: the only field drawing uses
    int32_t vertexCount;
    int32_t faceCount;
    MeshFace* faces;               // owned
    const float (*vertices)[3];    // the caller's array, referred to in place
    float (*vertexNormals)[3];     // owned: unit sums of the normals of each vertex's faces
    const float (*texCoords)[3];   // the caller's (u, v, w) per vertex, or null
};

// Builds a mesh from faceCount index triples over vertexCount positions and optional texture
// coordinates, which must outlive it. With RENDER_FLAT in flags one normal per face is
// compiled, otherwise one smooth normal per vertex. Needs the GL context; one loading step.
Mesh* zintMeshNew(const int32_t* faces, const float* vertices, const float* texCoords,
                  int32_t vertexCount, int32_t faceCount, uint32_t flags);
// Deletes mesh's display list and frees what it owns and its record, not the caller's arrays
// (the production keeps its meshes for good; tests make and drop many).
void zintMeshFree(Mesh* mesh);
// Draws mesh at the current modelview matrix under the preset renderFlags; GL state is left
// as found, but for the colour and texture bindings the caller chose.
void zintMeshDraw(const Mesh* mesh, uint32_t renderFlags);
// Draws mesh at the current modelview matrix under whatever state is set: for a run of draws
// under one preset, which the caller sets once (zintMeshDraw sets it, and gives it back, each
// time).
void zintMeshDrawUnderCurrentState(const Mesh* mesh);
