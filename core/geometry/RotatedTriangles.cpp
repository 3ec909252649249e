// The mesh turned into the viewing position, with the octant masks the tracer culls by.
#include <cmath>

#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"

namespace {

struct Rotation {
    float sa, ca, sb, cb;

    // First about the y axis by b, then about the x axis by a.
    Vec3f apply(const Vec3f& p) const
    {
        const float x1 = p.x * cb + p.z * sb;
        const float z1 = p.z * cb - p.x * sb;
        return {x1, p.y * ca - z1 * sa, z1 * ca + p.y * sa};
    }
};

// Bit k is the box of [−2, 2]³ whose x half is [−2, 0] when bit 2 of k is set (else [0, 2]),
// likewise bit 1 for y and bit 0 for z: bit 0 is [0, 2]³, bit 7 is [−2, 0]³.
uint32_t octantMask(const MeshTriangle& tri)
{
    uint32_t mask = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        const Vec3f lo {(k & 4) ? -2.0f : 0.0f, (k & 2) ? -2.0f : 0.0f, (k & 1) ? -2.0f : 0.0f};
        const Vec3f hi {(k & 4) ? 0.0f : 2.0f, (k & 2) ? 0.0f : 2.0f, (k & 1) ? 0.0f : 2.0f};
        if (segmentBoxOverlap(tri.vertex0, tri.vertex1, lo, hi) ||
            segmentBoxOverlap(tri.vertex1, tri.vertex2, lo, hi) || segmentBoxOverlap(tri.vertex0, tri.vertex2, lo, hi))
            mask |= 1u << k;
    }
    return mask;
}

void appendRotated(const std::vector<MeshTriangle>& in, const Rotation& r, std::vector<MeshTriangle>& out)
{
    for (const MeshTriangle& src : in) {
        // Plane offset, squared radius, frosting and table flag keep describing the unrotated stone.
        MeshTriangle tri = src;
        tri.vertex0 = r.apply(src.vertex0);
        tri.vertex1 = r.apply(src.vertex1);
        tri.vertex2 = r.apply(src.vertex2);
        tri.normal = r.apply(src.normal);
        tri.centroid = r.apply(src.centroid);
        tri.octantMask = octantMask(tri);
        out.push_back(tri);
    }
}

} // namespace

void Design::rotatedTriangles(float a, float b, std::vector<MeshTriangle>& out)
{
    MutexGuard guard(lock);
    out.clear();
    const Rotation r {std::sin(a), std::cos(a), std::sin(b), std::cos(b)};
    out.reserve(mesh.size() + (isScratch ? previewTriangles.size() : 0));
    appendRotated(mesh, r, out);
    if (isScratch)
        appendRotated(previewTriangles, r, out);
}
