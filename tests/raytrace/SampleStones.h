#pragma once
// Small stones for the tracer's tests and benchmarks, meshed the way the design mesh is made
// (fan triangles per facet, centroid x 0.33333, squared bounding radius, table flag) and turned
// into view with octant masks the way the rotated mesh is made.
#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"
#include "core/model/Vec3.h"
#include "core/raytrace/RenderJob.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sample_stones {

struct Face {
    Vec3f normal;
    std::vector<Vec3f> points; // ordered around the normal
    float frosting = 0;
};

inline MeshTriangle makeTriangle(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& n, float frosting)
{
    MeshTriangle t;
    t.vertex0 = p0;
    t.vertex1 = p1;
    t.vertex2 = p2;
    t.normal = n;
    t.frosting = frosting;
    t.octantMask = 0;
    t.tableFlag = n.z > 0.999f ? 1 : 0;
    t.planeOffset = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
    t.centroid = Vec3f{(p0.x + p1.x + p2.x) * 0.33333f, (p0.y + p1.y + p2.y) * 0.33333f, (p0.z + p1.z + p2.z) * 0.33333f};
    float r2 = 0;
    for (const Vec3f* p : {&p0, &p1, &p2}) {
        const float dx = p->x - t.centroid.x, dy = p->y - t.centroid.y, dz = p->z - t.centroid.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    t.radiusSquared = r2;
    return t;
}

inline std::vector<MeshTriangle> meshFromFaces(const std::vector<Face>& faces)
{
    std::vector<MeshTriangle> mesh;
    for (const Face& f : faces)
        for (size_t k = 1; k + 1 < f.points.size(); ++k)
            mesh.push_back(makeTriangle(f.points[0], f.points[k], f.points[k + 1], f.normal, f.frosting));
    return mesh;
}

inline float maxSquaredRadius(const std::vector<MeshTriangle>& mesh)
{
    float r2 = 0;
    for (const MeshTriangle& t : mesh)
        for (const Vec3f* p : {&t.vertex0, &t.vertex1, &t.vertex2})
            r2 = std::max(r2, p->x * p->x + p->y * p->y + p->z * p->z);
    return r2;
}

// Turns every point about y by b, then about x by a (radians), and sets the octant masks:
// bit k when an edge touches the box whose x half is [-2, 0] when bit 2 of k is set, y by
// bit 1, z by bit 0.
inline std::vector<MeshTriangle> rotatedWithMasks(const std::vector<MeshTriangle>& mesh, float a, float b)
{
    const float sb = std::sin(b), cb = std::cos(b), sa = std::sin(a), ca = std::cos(a);
    auto turn = [&](Vec3f& p) {
        const float x1 = p.x * cb + p.z * sb, z1 = p.z * cb - p.x * sb;
        const float y2 = p.y * ca - z1 * sa, z2 = z1 * ca + p.y * sa;
        p = Vec3f{x1, y2, z2};
    };
    std::vector<MeshTriangle> out = mesh;
    for (MeshTriangle& t : out) {
        for (Vec3f* p : {&t.vertex0, &t.vertex1, &t.vertex2, &t.normal, &t.centroid})
            turn(*p);
        std::uint32_t mask = 0;
        for (int k = 0; k < 8; ++k) {
            const Vec3f lo{(k & 4) ? -2.0f : 0.0f, (k & 2) ? -2.0f : 0.0f, (k & 1) ? -2.0f : 0.0f};
            const Vec3f hi{(k & 4) ? 0.0f : 2.0f, (k & 2) ? 0.0f : 2.0f, (k & 1) ? 0.0f : 2.0f};
            if (segmentBoxOverlap(t.vertex0, t.vertex1, lo, hi) || segmentBoxOverlap(t.vertex1, t.vertex2, lo, hi) ||
                segmentBoxOverlap(t.vertex0, t.vertex2, lo, hi))
                mask |= 1u << k;
        }
        t.octantMask = mask;
    }
    return out;
}

// The cube of a new design (half size 1), in the mesh order bottom, girdle (index 0, 90,
// 180, 270), top; each square ordered clockwise around its normal seen from outside.
inline std::vector<Face> cubeFaces()
{
    return {
        {{0, 0, -1}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}},
        {{0, -1, 0}, {{1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
        {{-1, 0, 0}, {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
        {{0, 1, 0}, {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}}},
        {{1, 0, 0}, {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}},
        {{0, 0, 1}, {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}}},
    };
}

inline Vec3f outwardNormal(const std::vector<Vec3f>& pts)
{
    const Vec3f& p0 = pts[0];
    const Vec3f& p1 = pts[1];
    const Vec3f& p2 = pts[2];
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len, ny /= len, nz /= len;
    if (nx * p0.x + ny * p0.y + nz * p0.z < 0)
        nx = -nx, ny = -ny, nz = -nz;
    return Vec3f{static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
}

// A round stone of `around` facets per ring: table (tableRatio of the width), crown at
// crownDeg, a thin girdle, pavilion at pavilionDeg to a culet. Largest coordinate 1.
inline std::vector<Face> roundStoneFaces(int around = 16, double crownDeg = 34, double pavilionDeg = 41,
                                         double tableRatio = 0.55)
{
    const double pi = 3.14159265358979323846;
    const double girdleHalf = 0.02;
    const double tableZ = girdleHalf + (1 - tableRatio) * std::tan(crownDeg * pi / 180);
    const double culetZ = -girdleHalf - std::tan(pavilionDeg * pi / 180);
    auto ring = [&](double radius, double z, int i) {
        const double phi = 2 * pi * (i % around) / around + pi / around;
        return Vec3f{static_cast<float>(radius * std::cos(phi)), static_cast<float>(radius * std::sin(phi)),
                     static_cast<float>(z)};
    };
    std::vector<Face> faces;
    auto add = [&](std::vector<Vec3f> pts) { faces.push_back(Face{outwardNormal(pts), std::move(pts)}); };
    for (int i = 0; i < around; ++i)
        add({ring(1, -girdleHalf, i), ring(1, -girdleHalf, i + 1), Vec3f{0, 0, static_cast<float>(culetZ)}});
    for (int i = 0; i < around; ++i)
        add({ring(1, girdleHalf, i), ring(1, girdleHalf, i + 1), ring(1, -girdleHalf, i + 1), ring(1, -girdleHalf, i)});
    for (int i = 0; i < around; ++i)
        add({ring(tableRatio, tableZ, i), ring(tableRatio, tableZ, i + 1), ring(1, girdleHalf, i + 1),
             ring(1, girdleHalf, i)});
    std::vector<Vec3f> table;
    for (int i = around - 1; i >= 0; --i)
        table.push_back(ring(tableRatio, tableZ, i));
    faces.push_back(Face{Vec3f{0, 0, 1}, table});
    return faces;
}

// A job with the values the tracer's checks use: index 1.54, no dispersion, clarity 1,
// density 1, white stone, black background, window and head shadow off, 8 bounces.
inline RenderJob plainJob(const std::vector<MeshTriangle>& triangles, float squaredRadius, int n)
{
    RenderJob job;
    job.refractiveIndex = 1.54f;
    job.dispersion = 0;
    job.clarity = 1;
    job.colorDensity = 1;
    job.bounceLimit = 8;
    for (int c = 0; c < 3; ++c) {
        job.stoneColor[c] = 1;
        job.backgroundColor[c] = 0;
        job.windowColor[c] = 0;
        job.headShadowColor[c] = 0;
    }
    job.eye = Vec3f{0, 0, 65};
    job.headShadowCosine = 0;
    job.size = n;
    job.squaredRadius = squaredRadius;
    job.triangles = triangles;
    return job;
}

} // namespace sample_stones
