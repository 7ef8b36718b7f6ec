// The generator's mesh toolkit. Primitives only promise a consistent winding inside each
// piece; orientPieces turns whole pieces outward afterwards, by the same rule the tests use.
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <utility>

P3 add(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 mul(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 polar(double angle, double r, double z) { return {r * std::cos(angle), r * std::sin(angle), z}; }

// Returns the index of the new vertex. Indices are positions in m->v, so vertices may be appended
// but not removed or reordered once faces refer to them.
static int vertex(Model* m, P3 p)
{
    m->v.push_back(p);
    return int(m->v.size()) - 1;
}

static void tri(Model* m, int a, int b, int c)
{
    m->f.insert(m->f.end(), {a, b, c});
}

// Two triangles a-b-c and a-c-d: the quad keeps the winding a, b, c, d.
static void quad(Model* m, int a, int b, int c, int d)
{
    tri(m, a, b, c);
    tri(m, a, c, d);
}

// Lays one copy of the section at each frame of the path, s.x along the frame's n and s.y along
// its b, and joins neighbouring copies with quads. Vertices are stored station by station, k at a
// time, without duplicates at a seam. The light bands, with a two-point open section on ten closed
// stations, get 20 vertices and 20 triangles.
void sweep(Model* m, const std::vector<P2>& section, bool closedSection,
           const std::vector<Frame>& path, bool closedPath)
{
    int k = int(section.size()), n = int(path.size());
    int base = int(m->v.size());
    for (const Frame& fr : path)
        for (P2 s : section)
            vertex(m, add(fr.o, add(mul(fr.n, s.x), mul(fr.b, s.y))));
    // The remainders close the loops: station n becomes station 0 again and corner k becomes
    // corner 0. An open section or path never reaches the wrap, because the counts below stop one
    // short.
    auto at = [&](int j, int i) { return base + (j % n) * k + (i % k); };
    int stations = closedPath ? n : n - 1, edges = closedSection ? k : k - 1;
    for (int j = 0; j < stations; j++)
        for (int i = 0; i < edges; i++)
            quad(m, at(j, i), at(j, i + 1), at(j + 1, i + 1), at(j + 1, i));
    // Caps are needed only where a closed section ends on an open path. They fan out from corner
    // 0, so the section must be convex.
    if (!closedSection || closedPath)
        return;
    // The first ring is walked i+1 -> i by the sides, the last one i -> i+1.
    for (int i = 1; i + 1 < k; i++) {
        tri(m, at(0, 0), at(0, i + 1), at(0, i));
        tri(m, at(n - 1, 0), at(n - 1, i), at(n - 1, i + 1));
    }
}

// The indices in faces count from the start of pts; adding base lets the sheet join a model that
// already holds other pieces.
void triangles(Model* m, const std::vector<P3>& pts, const std::vector<int>& faces)
{
    int base = int(m->v.size());
    for (P3 p : pts)
        vertex(m, p);
    for (int i : faces)
        m->f.push_back(base + i);
}

static std::vector<P2> regularSection(int k, double radius, double phase)
{
    std::vector<P2> s;
    for (int i = 0; i < k; i++) {
        double a = phase + 2 * M_PI * i / k;
        s.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return s;
}

// A sweep with two stations whose frames keep the section level. With k = 8 it makes 16 vertices
// and 16 side plus 12 cap triangles, 28 = 2 * 16 - 4.
void prism(Model* m, int k, double x, double y, double z0, double z1, double radius, double phase)
{
    sweep(m, regularSection(k, radius, phase), true,
          {{{x, y, z0}, {1, 0, 0}, {0, 1, 0}}, {{x, y, z1}, {1, 0, 0}, {0, 1, 0}}}, false);
}

// The angle turns the box about its own vertical axis. Corners are stored as the bottom four, then
// the top four, both in the order of s; screen() assigns its texture coordinates by that order.
void box(Model* m, P3 centre, P3 half, double angle)
{
    P3 ax = {std::cos(angle), std::sin(angle), 0}, ay = {-std::sin(angle), std::cos(angle), 0};
    std::vector<P2> s = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    sweep(m, s, true,
          {{add(centre, {0, 0, -half.z}), ax, ay}, {add(centre, {0, 0, half.z}), ax, ay}}, false);
}

// Builds two grids of points, side -1 first and then side +1, covers the solid cells on both and
// walls off every edge where a solid cell meets an empty one. Holes are numbered i + cellsU * j.
// Holes remove faces but no vertices: the stage deck's 12 x 3 wrapped cells give 2 * 4 * 12 = 96
// whatever its wells.
void plate(Model* m, int cellsU, int cellsV, bool wrapU, const std::vector<int>& holeCells,
           const std::function<P3(double u, double v, double side)>& place)
{
    std::set<int> holes(holeCells.begin(), holeCells.end());
    // A wrapped plate shares its first column with its last cell; a separate seam column would
    // leave the ring open there.
    int columns = wrapU ? cellsU : cellsU + 1;
    int base = int(m->v.size());
    for (int side = 0; side < 2; side++)
        for (int j = 0; j <= cellsV; j++)
            for (int i = 0; i < columns; i++)
                vertex(m, place(double(i) / cellsU, double(j) / cellsV, side ? 1.0 : -1.0));
    auto at = [&](int i, int j, int side) {
        return base + side * columns * (cellsV + 1) + j * columns + (wrapU ? i % cellsU : i);
    };
    // Cells beyond the rim count as empty, so outer borders get walls just as holes do. When
    // wrapping, cellsU is added first because the remainder of -1 would stay negative.
    auto solid = [&](int i, int j) {
        if (wrapU)
            i = (i + cellsU) % cellsU;
        return i >= 0 && i < cellsU && j >= 0 && j < cellsV && !holes.count(i + cellsU * j);
    };
    for (int j = 0; j < cellsV; j++)
        for (int i = 0; i < cellsU; i++) {
            if (!solid(i, j))
                continue;
            // Corners counter-clockwise in (u, v), with the neighbour across each edge.
            int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            int ni[4] = {i, i + 1, i, i - 1}, nj[4] = {j - 1, j, j + 1, j};
            quad(m, at(ci[0], cj[0], 1), at(ci[1], cj[1], 1), at(ci[2], cj[2], 1), at(ci[3], cj[3], 1));
            quad(m, at(ci[3], cj[3], 0), at(ci[2], cj[2], 0), at(ci[1], cj[1], 0), at(ci[0], cj[0], 0));
            for (int e = 0; e < 4; e++) {
                if (solid(ni[e], nj[e]))
                    continue;
                // The wall runs from q to p on side 1 and from p to q on side 0, opposite to the
                // two faces it joins, which keeps the winding consistent across the edge.
                int p = e, q = (e + 1) % 4;
                quad(m, at(ci[q], cj[q], 1), at(ci[p], cj[p], 1), at(ci[p], cj[p], 0), at(ci[q], cj[q], 0));
            }
        }
}

// Each pole is a single vertex, with rings - 1 circles of vertices between them, so rings must be
// at least 2. For 48 segments and 25 rings that is 2 + 24 * 48 = 1154 vertices and 2304 triangles.
void globe(Model* m, int segments, int rings, const std::function<P3(double lat, double lon)>& place)
{
    int south = vertex(m, place(-M_PI / 2, 0));
    int first = int(m->v.size());
    for (int r = 1; r < rings; r++)
        for (int s = 0; s < segments; s++)
            vertex(m, place(-M_PI / 2 + M_PI * r / rings, 2 * M_PI * s / segments));
    int north = vertex(m, place(M_PI / 2, 0));
    auto at = [&](int r, int s) { return first + (r - 1) * segments + s % segments; };
    for (int s = 0; s < segments; s++) {
        tri(m, south, at(1, s + 1), at(1, s));
        tri(m, north, at(rings - 1, s), at(rings - 1, s + 1));
        for (int r = 1; r + 1 < rings; r++)
            quad(m, at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
    }
}

// An open sheet around one centre vertex; place gets radial from 0 at the centre to 1 at the rim.
// The bowl's floor, k = 55 with two rings, has 111 vertices and 165 triangles.
void fanDisk(Model* m, int k, int rings, const std::function<P3(double radial, double angle)>& place)
{
    int centre = vertex(m, place(0, 0));
    int first = int(m->v.size());
    for (int r = 1; r <= rings; r++)
        for (int i = 0; i < k; i++)
            vertex(m, place(double(r) / rings, 2 * M_PI * i / k));
    auto at = [&](int r, int i) { return first + (r - 1) * k + i % k; };
    for (int i = 0; i < k; i++) {
        tri(m, centre, at(1, i), at(1, i + 1));
        for (int r = 1; r < rings; r++)
            quad(m, at(r, i), at(r + 1, i), at(r + 1, i + 1), at(r, i + 1));
    }
}

// Union-find over vertices; the root of each face's first vertex names its piece.
static std::vector<int> pieceOfFace(const Model& m, int* count)
{
    std::vector<int> parent(m.v.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    // Pieces connect through shared indices, not positions: two solids that touch or overlap stay
    // separate.
    for (size_t t = 0; t < m.f.size(); t += 3)
        for (int e = 1; e < 3; e++)
            parent[find(m.f[t + e])] = find(m.f[t]);
    std::map<int, int> ids;
    std::vector<int> piece;
    // emplace keeps the number a root already has, so pieces are numbered from 0 in the order of
    // their first faces.
    for (size_t t = 0; t < m.f.size(); t += 3)
        piece.push_back(ids.emplace(find(m.f[t]), int(ids.size())).first->second);
    *count = int(ids.size());
    return piece;
}

int countPieces(const Model& m)
{
    int count = 0;
    pieceOfFace(m, &count);
    return count;
}

// Flips whole pieces only, so the winding inside each piece must already agree. On false, earlier
// pieces may already have been turned.
bool orientPieces(Model* m)
{
    int count = 0;
    std::vector<int> piece = pieceOfFace(*m, &count);
    for (int p = 0; p < count; p++) {
        std::map<std::pair<int, int>, int> edgeUses;
        P3 centroid = {0, 0, 0};
        double area = 0;
        for (size_t t = 0; t < piece.size(); t++) {
            if (piece[t] != p)
                continue;
            const int* f = &m->f[3 * t];
            for (int e = 0; e < 3; e++)
                edgeUses[std::minmax(f[e], f[(e + 1) % 3])]++;
            P3 a = m->v[f[0]], b = m->v[f[1]], c = m->v[f[2]];
            // This is twice the triangle's area. The factor cancels in the centroid, which weights
            // by area so that finely divided parts do not pull it towards them.
            double w = std::sqrt(dot(cross(sub(b, a), sub(c, a)), cross(sub(b, a), sub(c, a))));
            centroid = add(centroid, mul(add(a, add(b, c)), w / 3));
            area += w;
        }
        centroid = mul(centroid, 1 / area);
        bool closed = std::all_of(edgeUses.begin(), edgeUses.end(), [](auto& e) { return e.second == 2; });
        // Each face adds a signed amount, positive when its front looks away from the centroid. A
        // unit cube wound outward sums to 6, six times its volume. The limit below uses area to
        // the power 1.5, which grows with size as a volume does, so the test does not depend on
        // scale.
        double outward = 0;
        for (size_t t = 0; t < piece.size(); t++) {
            if (piece[t] != p)
                continue;
            const int* f = &m->f[3 * t];
            P3 a = sub(m->v[f[0]], centroid), b = sub(m->v[f[1]], centroid), c = sub(m->v[f[2]], centroid);
            P3 n = cross(sub(b, a), sub(c, a));
            outward += closed ? dot(a, cross(b, c)) : dot(n, mul(add(a, add(b, c)), 1.0 / 3));
        }
        // A piece as flat as a sheet of paper has no outside to tell; no design makes one.
        if (std::fabs(outward) < 1e-9 * area * std::sqrt(area))
            return false;
        if (outward >= 0)
            continue;
        for (size_t t = 0; t < piece.size(); t++)
            if (piece[t] == p)
                std::swap(m->f[3 * t + 1], m->f[3 * t + 2]);
    }
    return true;
}

// Stretches each axis on its own: with points from 0 to 2 and a target of -1 to 5, 1 becomes -1 +
// 1 * 6 / 2 = 2. The points must differ along every axis, since their spread is the divisor.
void fitExtents(std::vector<P3>* points, P3 lo, P3 hi)
{
    // Indexing from x needs P3 to hold x, y and z as consecutive doubles.
    double* axisLo = &lo.x;
    double* axisHi = &hi.x;
    for (int axis = 0; axis < 3; axis++) {
        double mn = 1e30, mx = -1e30;
        for (P3& p : *points) {
            mn = std::min(mn, (&p.x)[axis]);
            mx = std::max(mx, (&p.x)[axis]);
        }
        for (P3& p : *points) {
            double& c = (&p.x)[axis];
            c = axisLo[axis] + (c - mn) * (axisHi[axis] - axisLo[axis]) / (mx - mn);
        }
    }
}

// Writes one coordinate per vertex, in vertex order, replacing any already there. It measures the
// heights as they stand, so buildContent fits the extents first.
void cylinderTexCoords(Model* m)
{
    double zlo = 1e30, zhi = -1e30;
    for (P3 p : m->v) {
        zlo = std::min(zlo, p.z);
        zhi = std::max(zhi, p.z);
    }
    // A model less than one unit high, such as the lighting rig at 0.17, takes v from its distance
    // to the axis instead of its height: radius 9 gives 0.5.
    bool flat = zhi - zlo < 1.0;
    m->uv.clear();
    for (P3 p : m->v) {
        // The angle runs from 0 to 1 around the z axis, starting at negative x: positive x gives
        // 0.5 and positive y 0.75.
        double u = (std::atan2(p.y, p.x) + M_PI) / (2 * M_PI);
        double v = flat ? std::hypot(p.x, p.y) / 18.0 : (p.z - zlo) / (zhi - zlo);
        m->uv.push_back({std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0), 0});
    }
}
