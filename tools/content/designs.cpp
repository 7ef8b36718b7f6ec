// The designs. Every count below is chosen so that each model has exactly the vertices,
// faces and pieces the arena scene was framed for: boxes and prisms are closed solids
// (F = 2V - 4), rings are tori (F = 2V), a plate with h holes has h extra handles, and the
// few open sheets make up the odd remainders. Positions are designed in arena units and
// then stretched very slightly so that every extent is exactly the framed one.
#include "designs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

constexpr double DEG = M_PI / 180;

// Extents per model: x, y, z low then high.
struct Extent {
    P3 lo, hi;
};

static const Extent modelExtents[MODEL_COUNT] = {
    {{-0.5, -0.164, -0.032}, {0.5, 0.164, 0.032}},
    {{-4.58, 4.61, -1.08}, {4.31, 10.02, 0.37}},
    {{-11.61, 8.47, -1.17}, {2.29, 14.89, 1.89}},
    {{-14.24, -11.74, 4.86}, {14.10, 12.83, 7.90}},
    {{-14.99, -14.99, 7.83}, {14.99, 14.99, 13.00}},
    {{-7.90, -15.71, 1.11}, {15.96, -4.01, 4.61}},
    {{-4.03, 6.71, 0.20}, {2.41, 9.44, 4.25}},
    {{-17.58, -17.38, -1.14}, {17.38, 17.38, 5.18}},
    {{-17.89, -17.89, -1.01}, {17.89, 17.89, 7.87}},
    {{-15.71, -16.86, 2.63}, {15.71, 16.86, 6.96}},
    {{-17.42, -17.42, 1.17}, {17.42, 17.42, 7.88}},
    {{-10.03, 5.31, 4.72}, {4.97, 12.88, 4.89}},
};
static const Extent pointsAExtent = {{-15.85, -14.63, -0.88}, {15.93, 15.86, 4.10}};
static const Extent pointsBExtent = {{-17.89, -17.89, -1.01}, {17.89, 17.89, 7.87}};

// Sign-preserving power: the superellipse and superellipsoid curves.
static double spow(double t, double e)
{
    return std::copysign(std::pow(std::fabs(t), e), t);
}

// Model 1: a mirror badge. A rim of C-shaped profile around a rounded oblong holds a row of
// eleven flattened pebbles, the biggest in the middle; sphere mapping makes every facet flash.
static void badge(Model* m)
{
    const int rimStations = 36;
    std::vector<P2> profile;
    for (int i = 0; i < 14; i++) {
        double a = (-0.8 + 1.6 * i / 13) * M_PI;
        profile.push_back({0.03 * std::cos(a), 0.03 * std::sin(a)});
    }
    std::vector<Frame> rim;
    for (int j = 0; j < rimStations; j++) {
        double a = 2 * M_PI * j / rimStations;
        P3 o = {0.47 * spow(std::cos(a), 0.5), 0.134 * spow(std::sin(a), 0.5), 0};
        // Outward normal of the superellipse |x/A|^4 + |y/B|^4 = 1.
        P3 n = {spow(o.x / 0.47, 3) / 0.47, spow(o.y / 0.134, 3) / 0.134, 0};
        n = mul(n, 1 / std::sqrt(dot(n, n)));
        rim.push_back({o, n, {0, 0, 1}});
    }
    sweep(m, profile, false, rim, true);

    struct Pebble {
        double x, rx, ry, rz;
        int segments, rings;
    };
    const Pebble pebbles[] = {
        {0.0, 0.105, 0.095, 0.024, 48, 25},   {0.175, 0.062, 0.078, 0.021, 40, 21},
        {0.270, 0.045, 0.064, 0.019, 34, 18}, {0.340, 0.034, 0.052, 0.017, 29, 16},
        {0.392, 0.025, 0.040, 0.015, 28, 15}, {0.428, 0.016, 0.028, 0.013, 22, 12},
    };
    for (const Pebble& p : pebbles)
        for (double side : {1.0, -1.0}) {
            if (p.x == 0 && side < 0)
                continue;
            globe(m, p.segments, p.rings, [&](double lat, double lon) {
                double c = spow(std::cos(lat), 0.6);
                return P3{side * p.x + p.rx * c * spow(std::cos(lon), 0.6), p.ry * c * spow(std::sin(lon), 0.6),
                          p.rz * spow(std::sin(lat), 0.6)};
            });
        }
}

// Model 2: the stage in front of the screen. An oval drum deck whose ring holds six light
// wells, a pentagonal rail of triangular section on top, and a low folded riser in the middle.
static void stage(Model* m)
{
    P3 c = {-0.1, 7.3, 0};
    std::vector<int> wells;
    for (int i = 0; i < 12; i += 2)
        wells.push_back(i + 12);
    plate(m, 12, 3, true, wells, [&](double u, double v, double side) {
        double a = 2 * M_PI * u, s = 0.4 + 0.6 * v;
        return P3{c.x + 4.4 * s * std::cos(a), c.y + 2.7 * s * std::sin(a), side < 0 ? -1.08 : 0.1};
    });
    std::vector<P2> rail = {{0, 0.27}, {-0.13, 0}, {0.13, 0}};
    std::vector<Frame> ring;
    for (int j = 0; j < 5; j++) {
        double a = 2 * M_PI * j / 5 + M_PI / 2;
        P3 dir = {std::cos(a), std::sin(a), 0};
        ring.push_back({add(c, {3.3 * dir.x, 2.0 * dir.y, 0.1}), dir, {0, 0, 1}});
    }
    sweep(m, rail, true, ring, true);
    triangles(m, {add(c, {-1.2, 0, 0.1}), add(c, {0, -0.7, 0.3}), add(c, {1.2, 0, 0.1}), add(c, {0, 0.7, 0.3})},
              {0, 1, 3, 1, 2, 3});
}

// The stands' surface from v = 0 (inner edge, radius 10.6) to 1 (outer edge, radius 17.38),
// one height per row of the stands: low steps by the floor where the tables stand, a steep
// upper tier where the outermost picture tiles stand, and a flatter walkway at the top.
static const double standsRows[7] = {-0.9, -0.6, -0.05, 0.9, 2.4, 4.6, 5.18};
static double standsRadius(double v) { return 10.6 + 6.78 * v; }
static double standsHeight(double v)
{
    int row = std::min(int(v * 6), 5);
    return standsRows[row] + (v * 6 - row) * (standsRows[row + 1] - standsRows[row]);
}

// Model 3: the party tables on the lower stands left of the screen: three rows of ten,
// each row standing on its own step, and four round speaker stacks at the ends of the rows.
static void tables(Model* m)
{
    for (int row = 0; row < 3; row++)
        for (int i = 0; i < 10; i++) {
            double a = (85 + 45.0 * i / 9) * DEG, v = 0.05 + 0.2 * row;
            box(m, polar(a, standsRadius(v), standsHeight(v) + 0.35), {0.45, 0.38, 0.35}, a);
        }
    for (int i = 0; i < 4; i++) {
        double a = (i < 2 ? 76 : 136) * DEG, r = 10.2 + 3.2 * (i % 2);
        P3 p = polar(a, r, 0);
        prism(m, 8, p.x, p.y, -1.17, 1.89, 0.55, M_PI / 8);
    }
}

// Model 4: twenty-one lamp posts on the east and west sides, leaving the screen's side and
// the opposite side open; every corner of every post carries a glow.
static void lampPosts(Model* m)
{
    for (int i = 0; i < 21; i++) {
        double a = i < 11 ? (180 - 64 + 128.0 * i / 10) * DEG : (-60 + 120.0 * (i - 11) / 9) * DEG;
        P3 p = polar(a, 13.8, 0);
        prism(m, 5, p.x, p.y, 4.86, 7.9, 0.3, a);
    }
}

// Model 5: the roof: four arched ribs from the rim up to a crown over the middle.
static void roof(Model* m)
{
    const int stations = 30;
    std::vector<P2> section = {{-0.2, -0.28}, {0.2, -0.28}, {0.2, 0.28}, {-0.2, 0.28}};
    for (int k = 0; k < 4; k++) {
        double phi = k * M_PI / 2;
        P3 radial = {std::cos(phi), std::sin(phi), 0}, side = {-std::sin(phi), std::cos(phi), 0};
        std::vector<Frame> path;
        for (int j = 0; j < stations; j++) {
            double s = double(j) / (stations - 1);
            double r = 14.8 - 13.3 * s, z = 8.1 + 4.5 * (1 - (1 - s) * (1 - s));
            double dr = -13.3, dz = 9.0 * (1 - s);
            double len = std::hypot(dr, dz);
            P3 up = add(mul(radial, dz / len), {0, 0, -dr / len});
            path.push_back({add(mul(radial, r), {0, 0, z}), side, up});
        }
        sweep(m, section, true, path, false);
    }
    prism(m, 17, 0, 0, 12.2, 13.0, 1.6, 0);
}

// Model 6: the south balcony: a curved parapet with twenty windows on eleven posts, and a
// camera tower at its west end.
static void balcony(Model* m)
{
    const double a0 = -120 * DEG, a1 = -15 * DEG;
    std::vector<int> windows;
    for (int i = 0; i < 20; i++)
        windows.push_back(5 + 2 * i + 49);
    plate(m, 49, 3, false, windows, [&](double u, double v, double side) {
        return polar(a0 + (a1 - a0) * u, 15.6 + 0.15 * side, 2.4 + 2.21 * v);
    });
    for (int i = 0; i < 11; i++) {
        double a = a0 + (a1 - a0) * (0.5 + i) / 11;
        box(m, polar(a, 15.6, (1.11 + 2.4) / 2), {0.2, 0.2, (2.4 - 1.11) / 2}, a);
    }
    P3 t = polar(a0 + 2 * DEG, 14.9, 0);
    prism(m, 5, t.x, t.y, 1.11, 4.61, 0.35, 0);
}

// Model 7: the screen, a thin slab turned towards the floor; its front face carries the
// whole picture, upright.
static void screen(Model* m)
{
    const double half = 3.4, depth = 0.12;
    box(m, {-0.81, 8.075, 2.225}, {half, depth, 2.025}, 21 * DEG);
    // Sweep order: the four section corners at the bottom, then at the top; corners 0 and 1
    // are the front (facing the floor), 3 and 2 the back behind them.
    const double u[4] = {0, 1, 1, 0};
    for (int i = 0; i < 8; i++)
        m->uv.push_back({u[i % 4], i < 4 ? 0.0 : 1.0, 0});
}

// Model 8: the bowl: a tiered ring of stands with twenty entrance tunnels, the floor inside
// it, four stair blocks and the gate house on the west side.
static void bowl(Model* m)
{
    std::vector<int> tunnels;
    for (int i = 0; i < 10; i++) {
        tunnels.push_back(int(i * 3.4) + 34 * 2);
        tunnels.push_back(int(i * 3.4 + 1.7) + 34 * 4);
    }
    plate(m, 34, 6, true, tunnels, [&](double u, double v, double side) {
        return polar(2 * M_PI * u, standsRadius(v), standsHeight(v) - (side < 0 ? 0.35 : 0));
    });
    // The floor rises a little towards the middle, so that rain would run off it.
    fanDisk(m, 55, 2, [&](double radial, double angle) { return polar(angle, 10.8 * radial, -1.0 - 0.14 * radial); });
    for (int k = 0; k < 4; k++) {
        double a = (45 + 90 * k) * DEG;
        box(m, polar(a, 13.6, 0.8), {2.2, 0.6, 1.94}, a);
    }
    box(m, polar(M_PI, 16.7, 1.0), {0.88, 2.0, 2.14}, M_PI);
}

// Model 9: the colonnade: twenty-eight pillars carrying one ring beam.
static void colonnade(Model* m)
{
    for (int i = 0; i < 28; i++) {
        double a = (i + 0.5) * 2 * M_PI / 28;
        box(m, polar(a, 17.6, (-1.01 + 7.3) / 2), {0.28, 0.28, (7.3 + 1.01) / 2}, a);
    }
    std::vector<P2> section = {{-0.29, -0.29}, {0.29, -0.29}, {0.29, 0.29}, {-0.29, 0.29}};
    std::vector<Frame> ring;
    for (int j = 0; j < 64; j++) {
        double a = 2 * M_PI * j / 64;
        ring.push_back({polar(a, 17.6, 7.58), {std::cos(a), std::sin(a), 0}, {0, 0, 1}});
    }
    sweep(m, section, true, ring, true);
}

// Model 10: two zigzag ribbons of light around the hall, drawn additively.
static void lightBands(Model* m)
{
    for (int band = 0; band < 2; band++) {
        std::vector<Frame> path;
        for (int j = 0; j < 10; j++) {
            double a = (90 + 36 * j + 18 * band) * DEG;
            double z = band ? 5.0 + 0.8 * ((j + 1) % 2) : 2.63 + 0.8 * (j % 2);
            path.push_back({polar(a, 16.5 - 0.5 * band, z), {std::cos(a), std::sin(a), 0}, {0, 0, 1}});
        }
        sweep(m, {{0, 0}, {0, 1.16}}, false, path, true);
    }
}

// Model 11: the outer wall, one piece with the two gates of the hall.
static void wall(Model* m)
{
    plate(m, 28, 4, true, {0 + 28, 14 + 28}, [](double u, double v, double side) {
        return polar(2 * M_PI * u + M_PI, 17.22 + 0.2 * side, 1.17 + 6.71 * v);
    });
}

// Model 12: the lighting rig over the stage, thirty flat panels on a fan-shaped grid.
static void lightingRig(Model* m)
{
    for (int ring = 0; ring < 5; ring++)
        for (int i = 0; i < 6; i++) {
            double a = (52 + 96.0 * i / 5) * DEG, r = 7.0 + 1.5 * ring;
            box(m, polar(a, r, 4.805), {0.5, 0.45, 0.085}, a);
        }
}

// Point set A: 251 picture tiles in five rows on the stands, leaving out the south under the
// balcony.
static void tileSpots(std::vector<P3>* points)
{
    const int perRow[5] = {41, 46, 51, 55, 58};
    const double tileRows[5] = {0.02, 0.2, 0.4, 0.6, 0.786};
    for (int row = 0; row < 5; row++)
        for (int i = 0; i < perRow[row]; i++) {
            double v = tileRows[row], a = (-62 + 304.0 * (i + 0.5 * (row % 2)) / perRow[row]) * DEG;
            points->push_back(polar(a, standsRadius(v), standsHeight(v)));
        }
}

// Point set B: 48 lights, one at the foot and one at the head of the colonnade's radius,
// every fifteen degrees.
static void colonnadeLights(std::vector<P3>* points)
{
    for (int level = 0; level < 2; level++)
        for (int i = 0; i < 24; i++)
            points->push_back(polar(i * 15 * DEG, 17.89, level ? 7.87 : -1.01));
}

bool buildContent(Content* c)
{
    static void (*const designs[MODEL_COUNT])(Model*) = {
        badge, stage, tables, lampPosts, roof, balcony, screen, bowl, colonnade, lightBands, wall, lightingRig,
    };
    for (int i = 0; i < MODEL_COUNT; i++) {
        Model* m = &c->models[i];
        designs[i](m);
        fitExtents(&m->v, modelExtents[i].lo, modelExtents[i].hi);
        if (!orientPieces(m)) {
            std::fprintf(stderr, "grobulant-content: model %d has a piece without an outside\n", i + 1);
            return false;
        }
        if (i != 0 && m->uv.empty())
            cylinderTexCoords(m);
    }
    tileSpots(&c->pointsA);
    fitExtents(&c->pointsA, pointsAExtent.lo, pointsAExtent.hi);
    colonnadeLights(&c->pointsB);
    fitExtents(&c->pointsB, pointsBExtent.lo, pointsBExtent.hi);
    return true;
}
