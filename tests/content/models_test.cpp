// The compiled-in models and point sets against the numbers the scenes were framed for:
// counts, pieces, extents to the decimals given, index and texture-coordinate ranges, no
// degenerate or repeated face, every face counter-clockwise seen from outside; the OBJ files
// of grobulant-content hold exactly the compiled tables; the generator is deterministic.
// The expected numbers are written out here, apart from the generator's own tables.
#include "content/models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string generator = GROBULANT_BUILD_DIR "/grobulant-content";

// A model or point set as the checks see it.
struct Geometry {
    int vertexCount, faceCount;
    const float (*vertices)[3];
    const float (*texCoords)[3];
    const int32_t (*faces)[3];
};

struct ContentCase {
    const char* name;  // also the OBJ file's name without ".obj"
    Geometry geometry;
    int vertices, faces, pieces;
    bool texCoords;
    // Low and high of x, y and z as written in the table; compared to as many decimals.
    const char* extent[3][2];
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ContentCase& c, std::ostream* out)
{
    *out << c.name;
}

Geometry model(int n)
{
    const ModelData& m = embeddedModels[n - 1];
    return {m.vertexCount, m.faceCount, m.vertices, m.texCoords, m.faces};
}

Geometry points(const PointSet& p)
{
    return {p.vertexCount, p.faceCount, p.vertices, nullptr, nullptr};
}

const ContentCase cases[] = {
    {"model01", model(1), 6572, 13028, 12, false, {{"-0.5", "0.5"}, {"-0.164", "0.164"}, {"-0.032", "0.032"}}},
    {"model02", model(2), 115, 248, 3, true, {{"-4.58", "4.31"}, {"4.61", "10.02"}, {"-1.08", "0.37"}}},
    {"model03", model(3), 304, 472, 34, true, {{"-11.61", "2.29"}, {"8.47", "14.89"}, {"-1.17", "1.89"}}},
    {"model04", model(4), 210, 336, 21, true, {{"-14.24", "14.10"}, {"-11.74", "12.83"}, {"4.86", "7.90"}}},
    {"model05", model(5), 514, 1008, 5, true, {{"-14.99", "14.99"}, {"-14.99", "14.99"}, {"7.83", "13.00"}}},
    {"model06", model(6), 498, 1024, 13, true, {{"-7.90", "15.96"}, {"-15.71", "-4.01"}, {"1.11", "4.61"}}},
    {"model07", model(7), 8, 12, 1, true, {{"-4.03", "2.41"}, {"6.71", "9.44"}, {"0.20", "4.25"}}},
    {"model08", model(8), 627, 1257, 7, true, {{"-17.58", "17.38"}, {"-17.38", "17.38"}, {"-1.14", "5.18"}}},
    {"model09", model(9), 480, 848, 29, true, {{"-17.89", "17.89"}, {"-17.89", "17.89"}, {"-1.01", "7.87"}}},
    {"model10", model(10), 40, 40, 2, true, {{"-15.71", "15.71"}, {"-16.86", "16.86"}, {"2.63", "6.96"}}},
    {"model11", model(11), 280, 568, 1, true, {{"-17.42", "17.42"}, {"-17.42", "17.42"}, {"1.17", "7.88"}}},
    {"model12", model(12), 240, 360, 30, true, {{"-10.03", "4.97"}, {"5.31", "12.88"}, {"4.72", "4.89"}}},
    {"pointsA", points(pointSetA), 251, 0, 0, false, {{"-15.85", "15.93"}, {"-14.63", "15.86"}, {"-0.88", "4.10"}}},
    {"pointsB", points(pointSetB), 48, 0, 0, false, {{"-17.89", "17.89"}, {"-17.89", "17.89"}, {"-1.01", "7.87"}}},
};

struct V3 {
    double x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A triangle mesh as plain vectors, so that the checks also run on hand-made fixtures.
struct Mesh {
    std::vector<V3> v;
    std::vector<std::array<int, 3>> f;
};

Mesh meshOf(const Geometry& g)
{
    Mesh m;
    for (int i = 0; i < g.vertexCount; i++)
        m.v.push_back({g.vertices[i][0], g.vertices[i][1], g.vertices[i][2]});
    for (int i = 0; i < g.faceCount; i++)
        m.f.push_back({g.faces[i][0], g.faces[i][1], g.faces[i][2]});
    return m;
}

// Piece of every face: connected through shared vertices. Written apart from the generator's
// own grouping on purpose, so that a fault there cannot also hide itself here.
std::vector<int> pieceOfFace(const Mesh& m, int* count)
{
    std::vector<int> parent(m.v.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const auto& f : m.f) {
        parent[find(f[1])] = find(f[0]);
        parent[find(f[2])] = find(f[0]);
    }
    std::map<int, int> ids;
    std::vector<int> piece;
    for (const auto& f : m.f)
        piece.push_back(ids.emplace(find(f[0]), int(ids.size())).first->second);
    *count = int(ids.size());
    return piece;
}

// Empty when every face is counter-clockwise seen from outside, else what is wrong.
// Neighbouring faces must run their shared edge in opposite directions (one orientation per
// piece); a closed piece (every edge shared by exactly two faces) must then enclose a
// positive volume, and an open one must have its area-weighted normals point away from its
// centroid.
std::string outsideProblem(const Mesh& m)
{
    std::set<std::pair<int, int>> directed;
    for (size_t t = 0; t < m.f.size(); t++)
        for (int e = 0; e < 3; e++)
            if (!directed.insert({m.f[t][e], m.f[t][(e + 1) % 3]}).second)
                return "face " + std::to_string(t) + " runs an edge the same way as a neighbour";
    int count = 0;
    std::vector<int> piece = pieceOfFace(m, &count);
    for (int p = 0; p < count; p++) {
        std::map<std::pair<int, int>, int> uses;
        V3 centroid = {0, 0, 0};
        double area = 0;
        for (size_t t = 0; t < m.f.size(); t++) {
            if (piece[t] != p)
                continue;
            for (int e = 0; e < 3; e++)
                uses[std::minmax(m.f[t][e], m.f[t][(e + 1) % 3])]++;
            V3 a = m.v[m.f[t][0]], b = m.v[m.f[t][1]], c = m.v[m.f[t][2]];
            double w = std::sqrt(dot(cross(b - a, c - a), cross(b - a, c - a)));
            centroid = centroid + (a + b + c) * (w / 3);
            area += w;
        }
        centroid = centroid * (1 / area);
        bool closed = std::all_of(uses.begin(), uses.end(), [](const auto& u) { return u.second == 2; });
        double outward = 0;
        for (size_t t = 0; t < m.f.size(); t++) {
            if (piece[t] != p)
                continue;
            V3 a = m.v[m.f[t][0]] - centroid, b = m.v[m.f[t][1]] - centroid, c = m.v[m.f[t][2]] - centroid;
            outward += closed ? dot(a, cross(b, c)) : dot(cross(b - a, c - a), (a + b + c) * (1.0 / 3));
        }
        if (outward <= 0)
            return std::string(closed ? "closed" : "open") + " piece " + std::to_string(p) + " faces inward";
    }
    return "";
}

class Content : public testing::TestWithParam<ContentCase> {};
// The twelve models: the mesh checks.
class ContentModel : public testing::TestWithParam<ContentCase> {};
// Models 2 to 12: the ones with texture coordinates.
class ContentTextured : public testing::TestWithParam<ContentCase> {};

TEST_P(Content, HasTheFramedCountsAndPieces)
{
    const ContentCase& c = GetParam();
    EXPECT_EQ(c.geometry.vertexCount, c.vertices);
    EXPECT_EQ(c.geometry.faceCount, c.faces);
    int pieces = 0;
    pieceOfFace(meshOf(c.geometry), &pieces);
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(c.geometry.texCoords != nullptr, c.texCoords);
    if (c.faces == 0) {
        EXPECT_EQ(c.geometry.faces, nullptr);
    }
}

TEST_P(Content, SpansItsExtentsToTheDecimalsGiven)
{
    const ContentCase& c = GetParam();
    for (int axis = 0; axis < 3; axis++) {
        float lo = c.geometry.vertices[0][axis], hi = lo;
        for (int i = 0; i < c.geometry.vertexCount; i++) {
            lo = std::min(lo, c.geometry.vertices[i][axis]);
            hi = std::max(hi, c.geometry.vertices[i][axis]);
        }
        for (int end = 0; end < 2; end++) {
            std::string text = c.extent[axis][end];
            int decimals = int(text.size() - text.find('.') - 1);
            double scale = std::pow(10.0, decimals);
            double value = end ? hi : lo;
            EXPECT_EQ(std::llround(value * scale), std::llround(std::atof(text.c_str()) * scale))
                << "axis " << axis << (end ? " high " : " low ") << value << ", expected " << text;
        }
    }
}

TEST_P(ContentModel, UsesEveryVertexThroughIndicesInRange)
{
    const ContentCase& c = GetParam();
    std::vector<bool> used(c.geometry.vertexCount, false);
    for (int i = 0; i < c.geometry.faceCount; i++)
        for (int k = 0; k < 3; k++) {
            int index = c.geometry.faces[i][k];
            ASSERT_GE(index, 0) << "face " << i;
            ASSERT_LT(index, c.geometry.vertexCount) << "face " << i;
            used[index] = true;
        }
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
}

TEST_P(ContentTextured, KeepsTexCoordsInTheUnitSquareWithZeroW)
{
    const ContentCase& c = GetParam();
    ASSERT_NE(c.geometry.texCoords, nullptr);
    for (int i = 0; i < c.geometry.vertexCount; i++) {
        const float* t = c.geometry.texCoords[i];
        EXPECT_TRUE(t[0] >= 0 && t[0] <= 1 && t[1] >= 0 && t[1] <= 1 && t[2] == 0)
            << "vertex " << i << ": " << t[0] << " " << t[1] << " " << t[2];
    }
}

TEST_P(ContentModel, HasNoDegenerateOrRepeatedFace)
{
    const ContentCase& c = GetParam();
    Mesh m = meshOf(c.geometry);
    std::set<std::array<int, 3>> seen;
    for (size_t t = 0; t < m.f.size(); t++) {
        V3 a = m.v[m.f[t][0]], b = m.v[m.f[t][1]], c3 = m.v[m.f[t][2]];
        V3 n = cross(b - a, c3 - a);
        // Twice the area against the squared longest edge: zero for a collapsed triangle.
        double longest = std::max({dot(b - a, b - a), dot(c3 - b, c3 - b), dot(a - c3, a - c3)});
        EXPECT_GT(std::sqrt(dot(n, n)), 1e-6 * longest) << "face " << t << " has no area";
        std::array<int, 3> key = m.f[t];
        std::sort(key.begin(), key.end());
        EXPECT_TRUE(seen.insert(key).second) << "face " << t << " repeats an earlier face";
    }
}

TEST_P(ContentModel, WindsEveryFaceCounterClockwiseFromOutside)
{
    const ContentCase& c = GetParam();
    EXPECT_EQ(outsideProblem(meshOf(c.geometry)), "");
}

// Reads an OBJ file into vertex, texture-coordinate and face lists.
struct Obj {
    std::vector<std::array<float, 3>> v, vt;
    std::vector<std::array<int, 3>> f, ft;
};

Obj readObj(const std::string& path)
{
    Obj obj;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v" || kind == "vt") {
            std::array<float, 3> p{};
            std::string x, y, z;
            words >> x >> y >> z;
            p = {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr), std::strtof(z.c_str(), nullptr)};
            (kind == "v" ? obj.v : obj.vt).push_back(p);
        } else if (kind == "f") {
            std::array<int, 3> f{}, t{-1, -1, -1};
            for (int k = 0; k < 3; k++) {
                std::string corner;
                words >> corner;
                f[k] = std::atoi(corner.c_str()) - 1;
                size_t slash = corner.find('/');
                if (slash != std::string::npos)
                    t[k] = std::atoi(corner.c_str() + slash + 1) - 1;
            }
            obj.f.push_back(f);
            obj.ft.push_back(t);
        }
    }
    return obj;
}

class ContentObj : public testing::TestWithParam<ContentCase> {
protected:
    static void SetUpTestSuite()
    {
        dir = testing::TempDir() + "content_obj";
        std::filesystem::create_directories(dir);
        ASSERT_EQ(std::system((generator + " obj " + dir).c_str()), 0);
    }
    static std::string dir;
};
std::string ContentObj::dir;

TEST_P(ContentObj, HoldsTheCompiledTables)
{
    const ContentCase& c = GetParam();
    Obj obj = readObj(dir + "/" + c.name + ".obj");
    const Geometry& g = c.geometry;
    ASSERT_EQ(int(obj.v.size()), g.vertexCount);
    ASSERT_EQ(int(obj.f.size()), g.faceCount);
    ASSERT_EQ(int(obj.vt.size()), g.texCoords ? g.vertexCount : 0);
    for (int i = 0; i < g.vertexCount; i++)
        for (int k = 0; k < 3; k++) {
            ASSERT_EQ(obj.v[i][k], g.vertices[i][k]) << "v " << i;
            if (g.texCoords) {
                ASSERT_EQ(obj.vt[i][k], g.texCoords[i][k]) << "vt " << i;
            }
        }
    for (int i = 0; i < g.faceCount; i++)
        for (int k = 0; k < 3; k++) {
            ASSERT_EQ(obj.f[i][k], g.faces[i][k]) << "f " << i;
            ASSERT_EQ(obj.ft[i][k], g.texCoords ? g.faces[i][k] : -1) << "f " << i;
        }
}

std::string caseName(const testing::TestParamInfo<ContentCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(All, Content, testing::ValuesIn(cases), caseName);
INSTANTIATE_TEST_SUITE_P(All, ContentObj, testing::ValuesIn(cases), caseName);
INSTANTIATE_TEST_SUITE_P(Models, ContentModel, testing::ValuesIn(cases, cases + 12), caseName);
INSTANTIATE_TEST_SUITE_P(Models, ContentTextured, testing::ValuesIn(cases + 1, cases + 12), caseName);

// The outside check itself, on a unit cube and an open tent: it must accept them as built,
// and reject one face turned over and the whole solid turned inside out.
TEST(OutsideCheck, RejectsMixedAndInwardWinding)
{
    Mesh cube;
    for (int i = 0; i < 8; i++)
        cube.v.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    cube.f = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    EXPECT_EQ(outsideProblem(cube), "");
    Mesh mixed = cube;
    std::swap(mixed.f[3][1], mixed.f[3][2]);
    EXPECT_NE(outsideProblem(mixed), "");
    Mesh inward = cube;
    for (auto& f : inward.f)
        std::swap(f[1], f[2]);
    EXPECT_EQ(outsideProblem(inward), "closed piece 0 faces inward");

    Mesh tent;
    tent.v = {{-1, 0, 0}, {0, -1, 0.5}, {1, 0, 0}, {0, 1, 0.5}};
    tent.f = {{0, 1, 3}, {1, 2, 3}};
    EXPECT_EQ(outsideProblem(tent), "");
    for (auto& f : tent.f)
        std::swap(f[1], f[2]);
    EXPECT_EQ(outsideProblem(tent), "open piece 0 faces inward");
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The library compiled what a fresh run of the generator writes, byte for byte, every time.
TEST(ContentGenerator, WritesTheSameSourceEveryRun)
{
    std::string dir = testing::TempDir() + "content_source";
    std::filesystem::create_directories(dir);
    for (const char* name : {"/first.cpp", "/second.cpp"})
        ASSERT_EQ(std::system((generator + " source " + dir + name).c_str()), 0);
    std::string first = readAll(dir + "/first.cpp");
    EXPECT_GT(first.size(), 100000u);
    EXPECT_EQ(first, readAll(dir + "/second.cpp"));
    EXPECT_EQ(first, readAll(GROBULANT_BUILD_DIR "/generated/content/models_data.cpp"));
}

TEST(ContentGenerator, RefusesAnUnknownModeAndAnUnwritableDirectory)
{
    EXPECT_NE(std::system((generator + " sculpt /tmp 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((generator + " obj /nonexistent/dir 2>/dev/null").c_str()), 0);
}

}  // namespace
