// The twelve model builders, and pictures of every model alone and of the arena they make,
// for looking at (build/test-pictures/model-NN.png, arena-*.png).
#include "direction/loading.h"
#include "geometry/models.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

class ModelMeshes : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadingDone = 1;
    }
    // Every test builds the models afresh; the previous ones go.
    void TearDown() override
    {
        for (Mesh*& mesh : modelMeshes) {
            if (mesh)
                zintMeshFree(mesh);
            mesh = nullptr;
        }
        GLTest::TearDown();
    }
};

TEST_F(ModelMeshes, EveryBuilderMakesTheRecordsMeshAndItDraws)
{
    loadingDone = 0;
    loadProgress = 0.0f;
    zintBuildModels(RENDER_FLAT);
    loadingDone = 1;
    EXPECT_NEAR(loadProgress, 1.2f, 1e-5f) << "one loading step per model";
    for (int n = 1; n <= MODEL_COUNT; n++) {
        const ModelData& model = embeddedModels[n - 1];
        const Mesh* mesh = modelMeshes[n - 1];
        ASSERT_NE(mesh, nullptr) << "model " << n;
        EXPECT_EQ(mesh->vertexCount, model.vertexCount) << "model " << n;
        EXPECT_EQ(mesh->faceCount, model.faceCount) << "model " << n;
        EXPECT_EQ(mesh->vertices, model.vertices) << "model " << n << " refers to its table";
        EXPECT_EQ(mesh->texCoords, model.texCoords) << "model " << n;
        for (int f = 0; f < mesh->faceCount; f++) {
            const float* normal = mesh->faces[f].normal;
            const float length = sqrtf(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            ASSERT_NEAR(length, 1.0f, 1e-4f) << "model " << n << " face " << f;
        }
        zintMeshDraw(mesh, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "model " << n;
    }
    // Rebuilding one model replaces its slot.
    Mesh* first = modelMeshes[6];
    const Mesh* again = zintBuildModel(7, 0);
    EXPECT_EQ(modelMeshes[6], again);
    zintMeshFree(first);
}

struct Box3 {
    float low[3], high[3];
};

static Box3 boundsOf(const ModelData& model)
{
    Box3 b = {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (int v = 0; v < model.vertexCount; v++) {
        for (int axis = 0; axis < 3; axis++) {
            b.low[axis] = std::min(b.low[axis], model.vertices[v][axis]);
            b.high[axis] = std::max(b.high[axis], model.vertices[v][axis]);
        }
    }
    return b;
}

// A pastel per model, so that the parts of the arena tell apart.
static const float partColours[MODEL_COUNT][4] = {
    {0.9f, 0.9f, 0.9f, 1}, {1.0f, 0.6f, 0.5f, 1}, {0.6f, 1.0f, 0.6f, 1}, {0.6f, 0.7f, 1.0f, 1},
    {1.0f, 1.0f, 0.6f, 1}, {1.0f, 0.6f, 1.0f, 1}, {0.6f, 1.0f, 1.0f, 1}, {1.0f, 0.8f, 0.5f, 1},
    {0.8f, 0.6f, 1.0f, 1}, {0.7f, 1.0f, 0.8f, 1}, {1.0f, 0.7f, 0.8f, 1}, {0.8f, 0.9f, 0.5f, 1},
};

// zintLight's specular term has shininess 0: it lights every face turned to the light at full
// strength, which flattens the shape. The pictures leave it out.
static void diffuseOnly()
{
    const float none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
}

// Model n lit by a light at the eye, seen from direction (dx, dy, dz) (z up), in the
// viewport; the mesh drawn with back faces culled, so an inside-out face shows as a hole.
static void drawModelView(int n, float dx, float dy, float dz, int vx, int vy, int vw, int vh)
{
    const Box3 b = boundsOf(embeddedModels[n - 1]);
    float centre[3], radius = 0;
    for (int axis = 0; axis < 3; axis++) {
        centre[axis] = (b.low[axis] + b.high[axis]) / 2;
        radius += (b.high[axis] - b.low[axis]) * (b.high[axis] - b.low[axis]) / 4;
    }
    radius = sqrtf(radius);
    const float length = sqrtf(dx * dx + dy * dy + dz * dz);
    const float distance = radius * 2.2f;
    const CameraEye eye = {centre[0] + dx / length * distance, centre[1] + dy / length * distance,
                           centre[2] + dz / length * distance, 40};
    nearPlane = farPlane = 0;
    cameraUp = {0, 0, 1};
    zintLookAtCamera(eye, {centre[0], centre[1], centre[2]}, 0);
    glViewport(vx, vy, vw, vh);
    const Vec3 light = {eye.x, eye.y, eye.z};
    zintLight(&light, partColours[n - 1], distance);
    diffuseOnly();
    zintMeshDraw(modelMeshes[n - 1], 0);
    glDisable(GL_LIGHTING);
}

TEST_F(ModelMeshes, PicturesOfEveryModelAlone)
{
    useSize(screenSizes[2]);
    zintBuildModels(RENDER_FLAT);
    for (int n = 1; n <= MODEL_COUNT; n++) {
        zintResetState(black);
        // Two views side by side, each of the cameras' 1.6 aspect: from the front and above,
        // and from the other side and below.
        drawModelView(n, 0.3f, -1.0f, 0.6f, 0, 224, 512, 320);
        drawModelView(n, -0.4f, 1.0f, -0.35f, 512, 224, 512, 320);
        // And straight down, below them.
        drawModelView(n, 0.0f, -0.02f, 1.0f, 256, 0, 512, 220);
        char name[32];
        snprintf(name, sizeof name, "model-%02d", n);
        saveBackBuffer(name);
        const std::vector<Pixel> pixels = readRegion(0, 0, 1024, 768);
        int lit = 0;
        for (const Pixel& p : pixels)
            lit += p.r + p.g + p.b > 60;
        EXPECT_GT(lit, 2000) << "model " << n << " drew next to nothing";
    }
    useSize(screenSizes[0]);
}

// The arena's parts in the arena scene's drawing order, each in its own colour.
static const int arenaOrder[] = {2, 3, 4, 6, 12, 8, 5, 9, 11, 10, 7};

// The arena as the scene places it: the camera of the arena sequence (eye (0, 0, 0.35),
// looking down -z, 90 degrees), then `place`, then z up turned to y up. Lit either as the
// scene lights it, from a point 2 units above the centre of the structure's floor, or from the
// eye, so that the outsides read too.
static void drawArena(void (*place)(), bool eyeLight)
{
    static const float white[4] = {1, 1, 1, 1};
    zintResetState(black);
    nearPlane = 0.1f;
    farPlane = 200.0f;
    const CameraEye eye = {0, 0, 0.35f, 90};
    zintLookAtCamera(eye, {0, 0, -1}, 0);
    if (eyeLight) {
        const Vec3 atEye = {0, 0, 0.35f};
        zintLight(&atEye, white, 30.0f);
    }
    place();
    glRotatef(90, -1, 0, 0);
    if (!eyeLight) {
        const Vec3 centre = {0, 0, 2};
        zintLight(&centre, white, 15.0f);
    }
    diffuseOnly();
    for (int n : arenaOrder) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, partColours[n - 1]);
        zintMeshDraw(modelMeshes[n - 1], 0);
    }
    glDisable(GL_LIGHTING);
}

// Sliding in at t = 17.5: 25 units away, scaled by 0.75.
static void placeFlyingIn()
{
    glTranslatef(0, 0, -25);
    glScalef(0.75f, 0.75f, 0.75f);
}

// Inside the ring, as between the scene's special windows (t = 24.3).
static void placeInside()
{
    const float t = 24.3f;
    glRotatef(15 * sinf(1.5f * (float)M_PI * t) + 180 * t, 0, 0, 1);
    glTranslatef(6.2f, -(2.25f - 0.35f * sinf(2.5f * (float)M_PI * t)), 0);
    glRotatef(450 * t, 0, -1, 0);
}

// Our own view, 25 units away and 40 degrees above the floor, to read the plan.
static void placeFromAbove()
{
    glTranslatef(0, 0, -25);
    glScalef(0.75f, 0.75f, 0.75f);
    glRotatef(40, 1, 0, 0);
}

TEST_F(ModelMeshes, PicturesOfTheWholeArena)
{
    useSize(screenSizes[2]);
    zintBuildModels(RENDER_FLAT);
    const struct {
        const char* name;
        void (*place)();
        bool eyeLight;
        int minimumLit;  // pixels; lit from the centre, the outsides stay dark
    } views[] = {
        {"arena-flying-in", placeFlyingIn, false, 1000},
        {"arena-flying-in-eye-light", placeFlyingIn, true, 20000},
        {"arena-inside", placeInside, false, 20000},
        {"arena-from-above", placeFromAbove, false, 20000},
        {"arena-from-above-eye-light", placeFromAbove, true, 20000},
    };
    for (const auto& v : views) {
        drawArena(v.place, v.eyeLight);
        saveBackBuffer(v.name);
        const std::vector<Pixel> pixels = readRegion(0, 96, 1024, 576);
        int lit = 0;
        for (const Pixel& p : pixels)
            lit += p.r + p.g + p.b > 60;
        EXPECT_GT(lit, v.minimumLit) << v.name;
    }
    useSize(screenSizes[0]);
}
