// The random-walk aggregate written the plain way: every contact test scans every frozen point
// in index order. The reference the grid-indexed growth must match bit for bit (tests and the
// growth benchmark); it also records how each point came to be.
#pragma once
#include "geometry/growth.h"
#include "render/numeric.h"

#include <cmath>

enum PointKind : unsigned char { POINT_SEED, POINT_STEP, POINT_BRIDGE, POINT_START };

// Grows into points (room for growthRoom) from the generator's current state; kinds, when
// given, gets each point's origin. Returns the count.
inline int plainGrowth(Vec3* points, PointKind* kinds)
{
    auto offset = [] {
        Vec3 r;
        float a = zintRandFloat(), b = zintRandFloat();
        r.x = a - b;
        a = zintRandFloat(), b = zintRandFloat();
        r.y = a - b;
        a = zintRandFloat(), b = zintRandFloat();
        r.z = a - b;
        return r;
    };
    auto add = [&](int& count, Vec3 p, PointKind kind) {
        if (kinds)
            kinds[count] = kind;
        points[count++] = p;
    };
    Vec3 P, V;
    auto start = [&] {
        P = offset();
        zintNormalize(&P);
        P = {P.x * 12.0f, P.y * 12.0f, P.z * 12.0f};
        V = {-P.x, -P.y, -P.z};
        zintNormalize(&V);
    };

    int count = 0;
    add(count, {0.0f, 0.0f, 0.0f}, POINT_SEED);
    int frozen = 1;
    start();
    do {
        bool contact = false;
        for (int i = 0; i < frozen; i++) {
            const Vec3 d = {P.x - points[i].x, P.y - points[i].y, P.z - points[i].z};
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 0.6f) {
                const Vec3 q = points[i];
                for (int k = 1; k <= 7; k++) {
                    const float t = k / 8.0f, u = 1.0f - t;
                    add(count, {t * P.x + u * q.x, t * P.y + u * q.y, t * P.z + u * q.z},
                        POINT_BRIDGE);
                }
                start();
                frozen = count;
                contact = true;
                break;
            }
        }
        if (!contact) {
            P = {P.x + 0.075f * V.x, P.y + 0.075f * V.y, P.z + 0.075f * V.z};
            const Vec3 r = offset();
            V = {0.6f * V.x + 0.4f * r.x - 0.01f * P.x, 0.6f * V.y + 0.4f * r.y - 0.01f * P.y,
                 0.6f * V.z + 0.4f * r.z - 0.01f * P.z};
            zintNormalize(&V);
        }
        add(count, P, contact ? POINT_START : POINT_STEP);
    } while (count < growthTarget);
    return count;
}
