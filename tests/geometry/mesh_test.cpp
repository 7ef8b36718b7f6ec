// Mesh builds read back from the letterbox of a 640 x 480 window (0, 60, 640, 360) under the
// screen camera: x and y from -1 to 1 cover it, z from 0.1 to 10 is visible.
#include "direction/loading.h"
#include "geometry/mesh.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <cmath>
#include <string>
#include <vector>

class MeshBuild : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadingDone = 1;
        zintOrthoCamera(0);
    }
    void TearDown() override
    {
        for (Mesh* mesh : made)
            zintMeshFree(mesh);
        GLTest::TearDown();
    }
    // zintMeshNew, the mesh freed when the test ends.
    Mesh* meshNew(const int32_t* faces, const float* vertices, const float* texCoords,
                  int32_t vertexCount, int32_t faceCount, uint32_t flags)
    {
        made.push_back(zintMeshNew(faces, vertices, texCoords, vertexCount, faceCount, flags));
        return made.back();
    }
    std::vector<Mesh*> made;
};

// The letterbox pixel at (x, y), both in -1..1.
static Pixel probe(float x, float y)
{
    return readPixel(int((x + 1.0f) / 2.0f * 640.0f), 60 + int((y + 1.0f) / 2.0f * 360.0f));
}

// A white light far away along (x, y, z), as good as directional over the small test meshes,
// its range set so that it arrives at full strength: a face turned fully to it reads 255, one
// turned away 0. Without the specular term, which at shininess 0 would light every face
// turned to it at full strength.
static void lightFrom(float x, float y, float z)
{
    const float white[4] = {1, 1, 1, 1};
    const float none[4] = {0, 0, 0, 1};
    const Vec3 far = {1000 * x, 1000 * y, 1000 * z};
    zintLight(&far, white, 1000 * sqrtf(x * x + y * y + z * z));
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
}

// A ridge along y: the left slope faces (1, 0, 1), the right one (-1, 0, 1); the ridge line
// (x = 0) is shared, so smooth normals bend there.
static const float ridgeVertices[6][3] = {
    {-0.8f, -0.8f, 1.0f}, {0.0f, -0.8f, 0.2f}, {0.0f, 0.8f, 0.2f},
    {-0.8f, 0.8f, 1.0f},  {0.8f, -0.8f, 1.0f}, {0.8f, 0.8f, 1.0f},
};
static const int32_t ridgeFaces[4][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}};

// A square over most of the viewport, counter-clockwise on screen (normal +z), with u running
// from 1 at the left to 0 at the right: a picture shown through it is mirrored.
static const float squareVertices[4][3] = {
    {-0.8f, -0.8f, 1.0f}, {0.8f, -0.8f, 1.0f}, {0.8f, 0.8f, 1.0f}, {-0.8f, 0.8f, 1.0f}};
static const float squareCoordinates[4][3] = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
static const int32_t squareFaces[2][3] = {{0, 1, 2}, {0, 2, 3}};
static const int32_t reversedSquareFaces[2][3] = {{2, 1, 0}, {3, 2, 0}};

static const struct {
    const char* name;
    uint32_t flags;
} builds[] = {{"flat", RENDER_FLAT}, {"smooth", 0}};

TEST_F(MeshBuild, FlatBuildShowsOneNormalPerFaceEvenUnderSmoothShading)
{
    Mesh* flat = meshNew(&ridgeFaces[0][0], &ridgeVertices[0][0], nullptr, 6, 4, RENDER_FLAT);
    lightFrom(1, 0, 1);
    zintMeshDraw(flat, 0);
    for (float x : {-0.7f, -0.4f, -0.1f})
        EXPECT_NEAR(probe(x, 0).g, 255, 2) << "left slope at " << x;
    for (float x : {0.1f, 0.4f, 0.7f})
        EXPECT_NEAR(probe(x, 0).g, 0, 2) << "right slope at " << x;
}

TEST_F(MeshBuild, SmoothBuildInterpolatesVertexNormals)
{
    Mesh* smooth = meshNew(&ridgeFaces[0][0], &ridgeVertices[0][0], nullptr, 6, 4, 0);
    // Each vertex sums its faces' unit normals with equal weight: vertex 1 has one face on
    // the left slope and two on the right.
    const float third = 1.0f / sqrtf(10.0f);
    EXPECT_NEAR(smooth->vertexNormals[1][0], -third, 1e-5f);
    EXPECT_NEAR(smooth->vertexNormals[1][2], 3 * third, 1e-5f);
    EXPECT_NEAR(smooth->vertexNormals[0][0], sqrtf(0.5f), 1e-5f);
    lightFrom(1, 0, 1);
    zintMeshDraw(smooth, 0);
    // Along y = -0.6 all three probes lie in the triangle (0, 1, 2).
    const int outer = probe(-0.6f, -0.6f).g;
    const int middle = probe(-0.35f, -0.6f).g;
    const int inner = probe(-0.1f, -0.6f).g;
    EXPECT_GT(outer, middle + 20);
    EXPECT_GT(middle, inner + 20);
    EXPECT_GT(probe(0.1f, 0).g, 20) << "the bent ridge normal lights the right slope's edge";
    // The same mesh under the flat preset: one vertex's colour per triangle, no gradient.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zintMeshDraw(smooth, RENDER_FLAT);
    EXPECT_EQ(probe(-0.6f, -0.6f), probe(-0.1f, -0.6f));
}

TEST_F(MeshBuild, ReversedWindingFlipsTheNormalAndTheCulledSide)
{
    const struct {
        const int32_t* faces;
        float normalZ;
        bool shownCullingBack, shownCullingFront;
        int lit;
    } cases[] = {
        {&squareFaces[0][0], 1.0f, true, false, 255},
        {&reversedSquareFaces[0][0], -1.0f, false, true, 0},
    };
    for (const auto& build : builds) {
        for (const auto& c : cases) {
            const std::string what = std::string(build.name) + (c.normalZ > 0 ? " forward" : " reversed");
            Mesh* mesh = meshNew(c.faces, &squareVertices[0][0], nullptr, 4, 2, build.flags);
            EXPECT_EQ(mesh->faces[0].normal[2], c.normalZ) << what;
            EXPECT_EQ(mesh->faces[1].normal[2], c.normalZ) << what;
            EXPECT_NEAR(mesh->vertexNormals[0][2], c.normalZ, 1e-6f) << what;
            const struct {
                uint32_t flags;
                bool shown;
            } draws[] = {{0, c.shownCullingBack}, {RENDER_CULLFRONT, c.shownCullingFront}};
            for (const auto& d : draws) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                zintMeshDraw(mesh, d.flags);
                EXPECT_EQ(probe(0, 0).g, d.shown ? 255 : 0) << what << " flags " << d.flags;
            }
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            lightFrom(0, 0, 1);
            zintMeshDraw(mesh, RENDER_NOCULL);
            glDisable(GL_LIGHTING);
            EXPECT_NEAR(probe(0, 0).g, c.lit, 2) << what << " lit from +z";
        }
    }
}

// A 2 x 1 picture, black on the left, white on the right, on the active unit alone.
static void bindHalves(GLuint* name)
{
    const Pixel texels[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
}

// Only unit `unit` textured.
static void textureOnlyUnit(GLenum unit, GLuint* name)
{
    for (GLenum u : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(u);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(unit);
    bindHalves(name);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

static void untextureBothUnits()
{
    for (GLenum u : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(u);
        glDisable(GL_TEXTURE_2D);
    }
}

TEST_F(MeshBuild, TextureCoordinatesReachBothUnits)
{
    for (const auto& build : builds) {
        Mesh* mesh = meshNew(&squareFaces[0][0], &squareVertices[0][0],
                             &squareCoordinates[0][0], 4, 2, build.flags);
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
            const std::string what = std::string(build.name) + " unit " + std::to_string(unit - GL_TEXTURE0_ARB);
            GLuint name = 0;
            textureOnlyUnit(unit, &name);
            // A current coordinate that would show the other half if the list set none.
            glMultiTexCoord2fARB(unit, 0.25f, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            zintMeshDraw(mesh, 0);
            EXPECT_EQ(probe(-0.5f, 0).g, 255) << what << ": mirrored, white on the left";
            EXPECT_EQ(probe(0.5f, 0).g, 0) << what << ": black on the right";
            untextureBothUnits();
        }
    }
}

TEST_F(MeshBuild, MeshWithoutTextureCoordinatesKeepsTheCurrentOne)
{
    for (const auto& build : builds) {
        Mesh* mesh = meshNew(&squareFaces[0][0], &squareVertices[0][0], nullptr, 4, 2, build.flags);
        EXPECT_EQ(mesh->texCoords, nullptr);
        for (float s : {0.25f, 0.75f}) {
            GLuint name = 0;
            textureOnlyUnit(GL_TEXTURE0_ARB, &name);
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            zintMeshDraw(mesh, 0);
            const int expected = s > 0.5f ? 255 : 0;
            EXPECT_EQ(probe(-0.5f, 0).g, expected) << build.name << " s " << s;
            EXPECT_EQ(probe(0.5f, 0).g, expected) << build.name << " s " << s;
            untextureBothUnits();
        }
    }
}

TEST_F(MeshBuild, BuildingLeavesTheArraySetUpAsItWasAndCountsOneLoadingStep)
{
    loadingDone = 0;
    loadProgress = 1.0f;
    meshNew(&squareFaces[0][0], &squareVertices[0][0], &squareCoordinates[0][0], 4, 2, 0);
    meshNew(&squareFaces[0][0], &squareVertices[0][0], nullptr, 4, 2, RENDER_FLAT);
    EXPECT_FLOAT_EQ(loadProgress, 1.2f);
    loadingDone = 1;
    meshNew(&squareFaces[0][0], &squareVertices[0][0], nullptr, 4, 2, RENDER_FLAT);
    EXPECT_FLOAT_EQ(loadProgress, 1.2f) << "no steps once loading is done";

    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    GLint unit = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0_ARB);
    for (GLenum u : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        glClientActiveTextureARB(u);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << u - GL_TEXTURE0_ARB;
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(MeshBuild, DrawingLeavesStateAndMatricesAsFound)
{
    Mesh* mesh = meshNew(&squareFaces[0][0], &squareVertices[0][0], &squareCoordinates[0][0], 4, 2, 0);
    glTranslatef(0.1f, 0.2f, 0.3f);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    zintMeshDraw(mesh, RENDER_ADD | RENDER_NOCULL | RENDER_NODEPTH);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(before[i], after[i]);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}
