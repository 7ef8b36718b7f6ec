// The generator's mesh toolkit: a model under construction, the solids and sheets every
// design is made of, and the finishing steps (outward winding, exact extents, texture
// coordinates). Everything is double precision until the writers round it to float.
#pragma once
#include <functional>
#include <vector>

struct P3 {
    double x, y, z;
};

struct P2 {
    double x, y;
};

// One station of a sweep: the section's x runs along n, its y along b, around origin o.
struct Frame {
    P3 o, n, b;
};

struct Model {
    std::vector<P3> v;
    std::vector<P3> uv;  // empty for a model without texture coordinates
    std::vector<int> f;  // three indices per face
};

P3 add(P3 a, P3 b);
P3 sub(P3 a, P3 b);
P3 mul(P3 a, double s);
P3 cross(P3 a, P3 b);
double dot(P3 a, P3 b);
// Point at angle (radians), radius r and height z around the z axis.
P3 polar(double angle, double r, double z);

// A section swept along a path of stations, every station one ring of section points.
// A closed section on an open path gets flat end caps, so it is a closed solid.
void sweep(Model* m, const std::vector<P2>& section, bool closedSection,
           const std::vector<Frame>& path, bool closedPath);
// Loose triangles over the given points (indices local to pts), as one or more pieces.
void triangles(Model* m, const std::vector<P3>& pts, const std::vector<int>& faces);
// Upright k-sided prism from height z0 to z1 around (x, y), turned by phase radians.
void prism(Model* m, int k, double x, double y, double z0, double z1, double radius, double phase);
// Box of the given half extents around centre, turned by angle radians about z.
void box(Model* m, P3 centre, P3 half, double angle);
// A plate of cellsU x cellsV cells, some of them holes, given a thickness by place(u, v, side)
// with side -1 and +1; wrapU joins the last column to the first. Holes must be interior and
// must not touch one another, so every hole adds one handle to a closed surface.
void plate(Model* m, int cellsU, int cellsV, bool wrapU, const std::vector<int>& holeCells,
           const std::function<P3(double u, double v, double side)>& place);
// Closed surface with two poles and rings - 1 latitude rings of segments points each.
void globe(Model* m, int segments, int rings, const std::function<P3(double lat, double lon)>& place);
// Open disk: a centre and rings of k points; place(radial 0..1, angle) gives the points.
void fanDisk(Model* m, int k, int rings, const std::function<P3(double radial, double angle)>& place);

// Connected parts of the triangle graph (faces sharing a vertex).
int countPieces(const Model& m);
// Winds every piece so that its faces are counter-clockwise seen from outside: a closed
// piece gets a positive volume, an open one normals that point away from its centroid.
// False for a piece too flat to have an outside.
bool orientPieces(Model* m);
// Maps each axis linearly so that the model spans exactly lo..hi.
void fitExtents(std::vector<P3>* points, P3 lo, P3 hi);
// Cylindrical texture coordinates about the z axis: u the angle, v the height (or the
// radius for a model that is nearly flat).
void cylinderTexCoords(Model* m);
