// The box, plane and tube generators: counts, extents, windings and normals from the meshes'
// own arrays, and the unit tile on screen.
#include "direction/loading.h"
#include "geometry/shapes.h"
#include "render/camera.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <cfloat>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

class Shapes : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadingDone = 1;
    }
    void TearDown() override
    {
        for (Mesh* shape : made)
            zintShapeFree(shape);
        GLTest::TearDown();
    }
    // A generator's mesh, freed when the test ends (an ASSERT may end it early).
    Mesh* own(Mesh* shape)
    {
        made.push_back(shape);
        return shape;
    }
    std::vector<Mesh*> made;
};

struct Extent {
    float low[3], high[3];
};

static Extent extentOf(const Mesh* mesh)
{
    Extent e = {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (int v = 0; v < mesh->vertexCount; v++) {
        for (int axis = 0; axis < 3; axis++) {
            e.low[axis] = std::min(e.low[axis], mesh->vertices[v][axis]);
            e.high[axis] = std::max(e.high[axis], mesh->vertices[v][axis]);
        }
    }
    return e;
}

// Normal of face f dotted with the direction from `centre` to the face's centroid, the
// components in `axes` only (1 for an axis that counts).
static float outwardness(const Mesh* mesh, int f, const float centre[3], const int axes[3])
{
    const MeshFace& face = mesh->faces[f];
    float dot = 0.0f;
    for (int axis = 0; axis < 3; axis++) {
        const float centroid = (mesh->vertices[face.a][axis] + mesh->vertices[face.b][axis] +
                                mesh->vertices[face.c][axis]) / 3.0f;
        dot += axes[axis] * face.normal[axis] * (centroid - centre[axis]);
    }
    return dot;
}

TEST_F(Shapes, TubeHasItsCountsOutwardNormalsAndASeamOfSeparateVertices)
{
    const Mesh* tube = own(zintMeshTube(24, 8, 0));
    ASSERT_EQ(tube->vertexCount, 225);
    ASSERT_EQ(tube->faceCount, 384);
    const Extent e = extentOf(tube);
    EXPECT_FLOAT_EQ(e.high[1], 4.0f);
    EXPECT_FLOAT_EQ(e.low[1], -4.0f);
    EXPECT_NEAR(e.high[0], 1.0f, 1e-6f);
    EXPECT_NEAR(e.low[2], -1.0f, 1e-6f);

    const float axis[3] = {0, 0, 0};
    const int around[3] = {1, 0, 1};
    for (int f = 0; f < tube->faceCount; f++) {
        EXPECT_GT(outwardness(tube, f, axis, around), 0.9f) << "face " << f;
        EXPECT_NEAR(tube->faces[f].normal[1], 0.0f, 1e-5f) << "face " << f;
    }
    for (int v = 0; v < tube->vertexCount; v++) {
        const float radial = tube->vertexNormals[v][0] * tube->vertices[v][0] +
                             tube->vertexNormals[v][2] * tube->vertices[v][2];
        EXPECT_GT(radial, 0.95f) << "vertex " << v;
    }
    // Column 24 repeats column 0 in position with u = 1, and each side of the seam takes its
    // normal only from its own faces: they lean apart.
    for (int ring = 0; ring <= 8; ring++) {
        const int first = 25 * ring, last = 25 * ring + 24;
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(tube->vertices[first][k], tube->vertices[last][k], 1e-6f);
        EXPECT_EQ(tube->texCoords[first][0], 0.0f);
        EXPECT_EQ(tube->texCoords[last][0], 1.0f);
        EXPECT_FLOAT_EQ(tube->texCoords[last][1], ring / 8.0f);
        EXPECT_GT(tube->vertexNormals[first][0], 0.05f) << "ring " << ring;
        EXPECT_LT(tube->vertexNormals[last][0], -0.05f) << "ring " << ring;
    }
}

TEST_F(Shapes, PlaneIsCentredByIntegerHalvingAndFacesUp)
{
    const struct {
        int cellsX, cellsZ;
        Vec3 cell;
        float lowX, highX, lowZ, highZ;
    } cases[] = {
        {16, 16, {10, 0, 10}, -85, 75, -85, 75},  // even: half a cell towards -x and -z
        {3, 5, {2, 0, 1}, -3, 3, -2.5f, 2.5f},      // odd: centred
        {1, 1, {1, -1, 1}, -0.5f, 0.5f, -0.5f, 0.5f},  // the unit tile; y of the size unused
    };
    for (const auto& c : cases) {
        const Mesh* plane = own(zintMeshPlane(c.cellsX, c.cellsZ, c.cell, RENDER_FLAT));
        ASSERT_EQ(plane->vertexCount, (c.cellsX + 1) * (c.cellsZ + 1));
        ASSERT_EQ(plane->faceCount, 2 * c.cellsX * c.cellsZ);
        const Extent e = extentOf(plane);
        EXPECT_FLOAT_EQ(e.low[0], c.lowX) << c.cellsX << " x " << c.cellsZ;
        EXPECT_FLOAT_EQ(e.high[0], c.highX) << c.cellsX << " x " << c.cellsZ;
        EXPECT_FLOAT_EQ(e.low[2], c.lowZ) << c.cellsX << " x " << c.cellsZ;
        EXPECT_FLOAT_EQ(e.high[2], c.highZ) << c.cellsX << " x " << c.cellsZ;
        EXPECT_EQ(e.low[1], 0.0f);
        EXPECT_EQ(e.high[1], 0.0f);
        for (int f = 0; f < plane->faceCount; f++)
            EXPECT_EQ(plane->faces[f].normal[1], 1.0f) << "face " << f;
        // One texture repeat per cell: the far corner has coordinates (cellsX, cellsZ).
        const int last = plane->vertexCount - 1;
        EXPECT_EQ(plane->texCoords[last][0], (float)c.cellsX);
        EXPECT_EQ(plane->texCoords[last][1], (float)c.cellsZ);
        EXPECT_EQ(plane->texCoords[0][0], 0.0f);
    }
}

TEST_F(Shapes, UnitTileShowsTheWholeTextureOnceFacingUp)
{
    const Mesh* tile = own(zintMeshPlane(1, 1, {1, -1, 1}, RENDER_FLAT));
    // A 2 x 2 picture of four colours, nearest texels: each quarter of the tile one colour.
    const std::vector<Pixel> texels = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const Texture picture = makeTexture(2, 2, texels, TEX_NEAREST | TEX_NOMIPMAP);
    // Looking down on it from +y: x to the right, z downwards on screen.
    const CameraEye eye = {0, 2, 0, 40};
    cameraUp = {0, 0, -1};
    zintLookAtCamera(eye, {0, 0, 0}, 0);
    zintTextureBind(&picture, TEX_CLAMP);
    zintMeshDraw(tile, 0);
    // Texel (s, t): s along x, t along z, row 0 (red, green) at z = -0.5, the top.
    const struct {
        int x, y;
        Pixel expected;
    } probes[] = {
        {300, 260, {255, 0, 0, 255}},
        {340, 260, {0, 255, 0, 255}},
        {300, 220, {0, 0, 255, 255}},
        {340, 220, {255, 255, 255, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(readPixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
    // Back faces are culled: from below the tile is not there.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    nearPlane = farPlane = 0;
    const CameraEye below = {0, -2, 0, 40};
    zintLookAtCamera(below, {0, 0, 0}, 0);
    zintTextureBind(&picture, TEX_CLAMP);
    zintMeshDraw(tile, 0);
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 0, 0, 255}));
    glDeleteTextures(1, &picture.id);
}

TEST_F(Shapes, BoxSpansItsHalfSizeWithOutwardSidesEachWithItsOwnSquare)
{
    for (float a : {1.0f, 0.25f, 3.5f}) {
        const Mesh* box = own(zintMeshBox(a, RENDER_FLAT));
        ASSERT_EQ(box->vertexCount, 24);
        ASSERT_EQ(box->faceCount, 12);
        const Extent e = extentOf(box);
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_EQ(e.low[axis], -a) << "axis " << axis;
            EXPECT_EQ(e.high[axis], a) << "axis " << axis;
        }
        const float centre[3] = {0, 0, 0};
        const int all[3] = {1, 1, 1};
        std::set<std::tuple<float, float, float>> directions;
        for (int f = 0; f < 12; f++) {
            EXPECT_FLOAT_EQ(outwardness(box, f, centre, all), a) << "face " << f;
            const float* n = box->faces[f].normal;
            directions.insert({n[0], n[1], n[2]});
        }
        EXPECT_EQ(directions.size(), 6u) << "two triangles per side, six sides";
        // Every side's four corners carry the whole texture square.
        for (int side = 0; side < 6; side++) {
            float sumU = 0, sumV = 0;
            for (int k = 0; k < 4; k++) {
                sumU += box->texCoords[4 * side + k][0];
                sumV += box->texCoords[4 * side + k][1];
            }
            EXPECT_EQ(sumU, 2.0f);
            EXPECT_EQ(sumV, 2.0f);
        }
    }
}

TEST_F(Shapes, EveryShapeIsOneLoadingStep)
{
    loadingDone = 0;
    loadProgress = 0.0f;
    own(zintMeshBox(1.0f, RENDER_FLAT));
    own(zintMeshPlane(1, 1, {1, -1, 1}, RENDER_FLAT));
    own(zintMeshTube(24, 8, 0));
    EXPECT_NEAR(loadProgress, 0.3f, 1e-6f);
    loadingDone = 1;
}
