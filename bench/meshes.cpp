// bench-meshes: the twelve models drawn from their display lists (the flat build, as loading
// makes them) against the same triangles sent in immediate mode every frame, lit, at
// 1024 x 768 on the GL at hand; both pictures must match byte for byte.
#include "direction/loading.h"
#include "geometry/models.h"
#include "render/camera.h"
#include "render/state.h"

#include "bench/compare.h"
#include "bench/gl_window.h"

#include <cstring>
#include <vector>

// One frame: camera and light as for a look at the whole arena, then every model.
static void drawFrame(void (*drawModel)(int number))
{
    static const float warm[4] = {1.0f, 0.85f, 0.75f, 1.0f};
    zintResetState(black);
    nearPlane = 0.1f;
    farPlane = 200.0f;
    const CameraEye eye = {0, 0, 0.35f, 90};
    zintLookAtCamera(eye, {0, 0, -1}, 0);
    glTranslatef(0, 0, -25);
    glScalef(0.75f, 0.75f, 0.75f);
    glRotatef(40, 1, 0, 0);
    glRotatef(90, -1, 0, 0);
    const Vec3 light = {0, 0, 2};
    zintLight(&light, warm, 15.0f);
    for (int n = 1; n <= MODEL_COUNT; n++)
        drawModel(n);
    glFinish();
}

static void drawListed(int number)
{
    zintMeshDraw(modelMeshes[number - 1], 0);
}

// What the flat list holds, spelled out again every frame.
static void drawImmediate(int number)
{
    const Mesh* mesh = modelMeshes[number - 1];
    zintPushState();
    zintRenderMode(0);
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
    zintPopState();
}

static std::vector<unsigned char> picture()
{
    std::vector<unsigned char> pixels((size_t)1024 * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int main()
{
    if (!benchWindow(1024, 768, 1024, 512))
        return 1;
    loadingDone = 1;
    zintBuildModels(RENDER_FLAT);
    int faces = 0;
    for (int n = 1; n <= MODEL_COUNT; n++)
        faces += modelMeshes[n - 1]->faceCount;
    std::printf("%d models, %d triangles, %s\n", MODEL_COUNT, faces,
                (const char*)glGetString(GL_RENDERER));

    const double listed = medianSeconds(15, [] {}, [] { drawFrame(drawListed); });
    const std::vector<unsigned char> ours = picture();
    const double immediate = medianSeconds(15, [] {}, [] { drawFrame(drawImmediate); });
    const std::vector<unsigned char> reference = picture();
    printCompare("all models, display lists vs immediate mode, one frame", listed, immediate,
                 ours == reference);
    zintCloseWindow();
    return 0;
}
