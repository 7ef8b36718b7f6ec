// Random-walk aggregate: walkers on the shared generator, contacts found through a uniform grid
// over the frozen points.
#include "geometry/growth.h"

#include "app/arena.h"
#include "app/fatal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

Vec3* growthPoints = nullptr;
int growthCount = 0;

// A walker freezes when it comes this close to a frozen point (eight steps).
static const float contactDistance = 0.6f;
static const float stepLength = 0.075f;
static const float startRadius = 12.0f;
static const int loadingInterval = 2048;

// ---- grid over the frozen points -------------------------------------------------------------

// NOTE: a cell is a little larger than the contact distance, so every point the contact test
// can accept (its rounded distance <= 0.6) lies in the walker's cell or one of the 26 around
// it, whatever the rounding of the cell coordinates. Points beyond the grid go to its border
// cells: clamping keeps neighbours neighbours, it only crowds those cells.
static const float cellSize = 0.625f;
static const int gridSide = 64;
static const float gridOrigin = -0.5f * gridSide * cellSize;

struct ContactGrid {
    int32_t* first; // per cell: lowest point index in it, or -1
    int32_t* last;  // per cell: highest point index in it
    int32_t* next;  // per point: the next higher index in its cell, or -1
};

// The cell coordinate of x along one axis; NaN goes to cell 0 rather than undefined behaviour.
static inline int cellOf(float x)
{
    float f = (x - gridOrigin) * (1.0f / cellSize);
    if (!(f >= 0.0f))
        f = 0.0f;
    if (f > (float)(gridSide - 1))
        f = (float)(gridSide - 1);
    return (int)f;
}

static inline int cellIndex(int x, int y, int z)
{
    return (z * gridSide + y) * gridSide + x;
}

// Adds points [from, to) to the grid; appending in index order keeps every cell's list sorted.
static void freeze(ContactGrid* grid, const Vec3* points, int from, int to)
{
    for (int i = from; i < to; i++) {
        const int cell = cellIndex(cellOf(points[i].x), cellOf(points[i].y), cellOf(points[i].z));
        grid->next[i] = -1;
        if (grid->first[cell] < 0)
            grid->first[cell] = i;
        else
            grid->next[grid->last[cell]] = i;
        grid->last[cell] = i;
    }
}

// The same float arithmetic as a scan over every frozen point would use.
static inline bool touches(const Vec3* p, const Vec3* q)
{
    const float dx = p->x - q->x, dy = p->y - q->y, dz = p->z - q->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= contactDistance;
}

// The lowest frozen index within the contact distance of p, or -1.
static int firstContact(const ContactGrid* grid, const Vec3* points, const Vec3* p)
{
    const int cx = cellOf(p->x), cy = cellOf(p->y), cz = cellOf(p->z);
    int found = INT32_MAX;
    for (int z = cz - 1; z <= cz + 1; z++) {
        if (z < 0 || z >= gridSide)
            continue;
        for (int y = cy - 1; y <= cy + 1; y++) {
            if (y < 0 || y >= gridSide)
                continue;
            for (int x = cx - 1; x <= cx + 1; x++) {
                if (x < 0 || x >= gridSide)
                    continue;
                // Lists are sorted, so the first touching point of a cell is its lowest, and
                // nothing at or past the best so far can win.
                for (int i = grid->first[cellIndex(x, y, z)]; i >= 0 && i < found;
                     i = grid->next[i])
                    if (touches(p, &points[i])) {
                        found = i;
                        break;
                    }
            }
        }
    }
    return found == INT32_MAX ? -1 : found;
}

// ---- walkers ---------------------------------------------------------------------------------

// (ra - rb, rc - rd, re - rf), the draws taken strictly in that order.
static Vec3 randomOffset()
{
    float d[3];
    for (float& v : d) {
        const float a = zintRandFloat();
        const float b = zintRandFloat();
        v = a - b;
    }
    return {d[0], d[1], d[2]};
}

// A walker on the start sphere, heading for the origin.
static void newWalker(Vec3* position, Vec3* velocity)
{
    *position = randomOffset();
    zintNormalize(position);
    zintVec3Set(position, position->x * startRadius, position->y * startRadius,
                position->z * startRadius);
    zintVec3Set(velocity, -position->x, -position->y, -position->z);
    zintNormalize(velocity);
}

// One step, then a new heading: mostly the old one, some noise, a pull towards the origin.
static void moveWalker(Vec3* position, Vec3* velocity)
{
    zintVec3Set(position, position->x + stepLength * velocity->x,
                position->y + stepLength * velocity->y, position->z + stepLength * velocity->z);
    const Vec3 r = randomOffset();
    zintVec3Set(velocity, 0.6f * velocity->x + 0.4f * r.x - 0.01f * position->x,
                0.6f * velocity->y + 0.4f * r.y - 0.01f * position->y,
                0.6f * velocity->z + 0.4f * r.z - 0.01f * position->z);
    zintNormalize(velocity);
}

// ---- the aggregate ---------------------------------------------------------------------------

void zintGrowthSeed()
{
    randomState = 1776291;
    for (int i = 0; i < 2048; i++)
        zintRandFloat();
}

void zintGrowPoints(void (*loadingStep)())
{
    if (!growthPoints)
        growthPoints = (Vec3*)std::malloc(growthRoom * sizeof(Vec3));
    if (!growthPoints)
        zintFatal("out of memory for the aggregate");
    Vec3* points = growthPoints;

    const size_t cells = (size_t)gridSide * gridSide * gridSide;
    ContactGrid grid;
    grid.first = (int32_t*)tempmalloc((uint32_t)(cells * sizeof(int32_t)));
    grid.last = (int32_t*)tempmalloc((uint32_t)(cells * sizeof(int32_t)));
    grid.next = (int32_t*)tempmalloc(growthRoom * sizeof(int32_t));
    for (size_t c = 0; c < cells; c++)
        grid.first[c] = -1;

    zintVec3Set(&points[0], 0.0f, 0.0f, 0.0f);
    int count = 1;
    freeze(&grid, points, 0, 1);
    int frozen = 1;

    Vec3 p, v;
    newWalker(&p, &v);
    do {
        const int touched = firstContact(&grid, points, &p);
        if (touched >= 0) {
            // A bridge from the touched point towards the walker, then the next walker.
            const Vec3 q = points[touched];
            for (int k = 1; k < 8; k++) {
                const float t = (float)k / 8.0f;
                zintVec3Set(&points[count++], t * p.x + (1.0f - t) * q.x,
                            t * p.y + (1.0f - t) * q.y, t * p.z + (1.0f - t) * q.z);
            }
            newWalker(&p, &v);
            freeze(&grid, points, frozen, count);
            frozen = count;
        } else {
            moveWalker(&p, &v);
        }
        points[count++] = p;
        if (count % loadingInterval == 0 && loadingStep)
            loadingStep();
    } while (count < growthTarget);
    growthCount = count;

    tmpfree(grid.first);
}
