// Mesh building and drawing. The flat build spells out every triangle with its face normal;
// the smooth build hands the arrays to one glDrawElements, which the driver copies into the
// list at compile time, so neither build depends on the arrays at draw time.
#include "geometry/mesh.h"

#include "app/extensions.h"
#include "direction/loading.h"
#include "render/numeric.h"
#include "render/state.h"

#include <cstdlib>
#include <initializer_list>

// The face normals and, from them, the vertex normals: every face adds its unit normal with
// the same weight, whatever its area.
static void computeNormals(Mesh* mesh, const int32_t* faces)
{
    const Vec3* positions = (const Vec3*)mesh->vertices;
    Vec3* sums = (Vec3*)mesh->vertexNormals;
    for (int f = 0; f < mesh->faceCount; f++) {
        MeshFace* face = &mesh->faces[f];
        face->a = faces[3 * f];
        face->b = faces[3 * f + 1];
        face->c = faces[3 * f + 2];
        Vec3 normal;
        zintTriangleNormal(&positions[face->a], &positions[face->b], &positions[face->c],
                           &normal);
        face->normal[0] = normal.x;
        face->normal[1] = normal.y;
        face->normal[2] = normal.z;
        for (int32_t v : {face->a, face->b, face->c}) {
            sums[v].x += normal.x;
            sums[v].y += normal.y;
            sums[v].z += normal.z;
        }
    }
    for (int v = 0; v < mesh->vertexCount; v++)
        zintNormalize(&sums[v]);
}

// One normal per face; the same (u, v) on units 0 and 1.
static void compileFlat(const Mesh* mesh)
{
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < mesh->faceCount; f++) {
        const MeshFace* face = &mesh->faces[f];
        glNormal3fv(face->normal);
        for (int32_t v : {face->a, face->b, face->c}) {
            if (mesh->texCoords) {
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, mesh->texCoords[v][0], mesh->texCoords[v][1]);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, mesh->texCoords[v][0], mesh->texCoords[v][1]);
            }
            glVertex3fv(mesh->vertices[v]);
        }
    }
    glEnd();
}

// The vertex normals through arrays; the array set-up is client state the list does not
// keep, so it is saved and restored around the compilation.
static void compileSmooth(const Mesh* mesh, const int32_t* faces)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh->vertices);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, mesh->vertexNormals);
    if (mesh->texCoords) {
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            glClientActiveTextureARB(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, mesh->texCoords);
        }
    }
    glNewList(mesh->list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 3 * mesh->faceCount, GL_UNSIGNED_INT, faces);
    glEndList();
    glPopClientAttrib();
    glPopAttrib();
}

Mesh* zintMeshNew(const int32_t* faces, const float* vertices, const float* texCoords,
                  int32_t vertexCount, int32_t faceCount, uint32_t flags)
{
    Mesh* mesh = (Mesh*)calloc(1, sizeof(Mesh));
    mesh->vertexCount = vertexCount;
    mesh->faceCount = faceCount;
    mesh->vertices = (const float (*)[3])vertices;
    mesh->texCoords = (const float (*)[3])texCoords;
    mesh->faces = (MeshFace*)calloc((size_t)faceCount, sizeof(MeshFace));
    mesh->vertexNormals = (float (*)[3])calloc((size_t)vertexCount, sizeof(float[3]));
    computeNormals(mesh, faces);

    mesh->list = glGenLists(1);
    if (flags & RENDER_FLAT) {
        glNewList(mesh->list, GL_COMPILE);
        compileFlat(mesh);
        glEndList();
    } else {
        compileSmooth(mesh, faces);
    }
    zintLoadingStep();
    return mesh;
}

void zintMeshFree(Mesh* mesh)
{
    glDeleteLists(mesh->list, 1);
    free(mesh->faces);
    free(mesh->vertexNormals);
    free(mesh);
}

void zintMeshDraw(const Mesh* mesh, uint32_t renderFlags)
{
    zintPushState();
    zintRenderMode(renderFlags);
    zintMeshDrawUnderCurrentState(mesh);
    zintPopState();
}

void zintMeshDrawUnderCurrentState(const Mesh* mesh)
{
    glCallList(mesh->list);
}
