// Picking facets, vertices and edges with a ray, and the crown and pavilion point sets.
#include "core/geometry/Picking.h"

#include <array>
#include <set>

#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"

namespace {

constexpr float NO_HIT = 1e8f;
// Vertices and edges farther than this behind the visible surface are hidden.
constexpr float HIDDEN_MARGIN = 0.1f;

// The nearest hit (t ≥ 0) of the ray with the design's mesh, NO_HIT without one.
float visibleSurfaceT(const Design& d, const Vec3f& o, const Vec3f& dir)
{
    float best = NO_HIT;
    for (const MeshTriangle& tri : d.mesh) {
        float t = 0;
        if (rayTriangleIntersect(o, dir, tri.vertex0, tri.vertex1, tri.vertex2, t) && t >= 0 && t < best)
            best = t;
    }
    return best;
}

} // namespace

bool Design::pickFacet(const Vec3f& origin, const Vec3f& direction, int& tierIndex, int& facetIndex) const
{
    float best = NO_HIT;
    bool found = false;
    for (size_t ti = 0; ti < tiers.size(); ++ti) {
        const Tier& tier = tiers[ti];
        if (!tier.visible)
            continue;
        for (size_t fi = 0; fi < tier.facets.size(); ++fi) {
            const std::vector<Vec3d>& p = tier.facets[fi].points;
            if (p.size() <= 2)
                continue;
            const Vec3f p0 = toVec3f(p[0]);
            for (size_t k = 1; k + 1 < p.size(); ++k) {
                float t = 0;
                if (rayTriangleIntersect(origin, direction, p0, toVec3f(p[k]), toVec3f(p[k + 1]), t) && t > 0 &&
                    t < best) {
                    best = t;
                    tierIndex = int(ti);
                    facetIndex = int(fi);
                    found = true;
                }
            }
        }
    }
    return found;
}

bool pickVertexOrEdge(const Vec3f& o, const Vec3f& dir, Vec3f points[2], int& kind, bool rejectHidden, float radius)
{
    if (!currentDesign)
        return false;
    const Design& d = *currentDesign;
    const bool verticesAllowed = kind > 0;

    // The visible surface along the ray; a point counts while it lies no more than the margin
    // beyond it.
    const float surface = rejectHidden ? length(dir * visibleSurfaceT(d, o, dir)) : 0;
    auto visible = [&](const Vec3f& p) { return !rejectHidden || length(p - o) < surface + HIDDEN_MARGIN; };

    // The vertex nearest the ray's line among those that are visible, so that a hidden vertex
    // lying on the same line of sight never hides a visible one.
    float bestSq = std::min(radius * radius, 1e6f);
    bool haveVertex = false;
    Vec3f vertex;
    for (const Tier& tier : d.tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& pd : facet.points) {
                const Vec3f p = toVec3f(pd);
                const float distSq = lengthSquared(cross(p - o, dir));
                if (distSq < bestSq && visible(p)) {
                    bestSq = distSq;
                    vertex = p;
                    haveVertex = true;
                }
            }
    if (haveVertex) {
        kind = 1;
        if (!verticesAllowed)
            return false;
        points[0] = vertex;
        return true;
    }

    float bestT = NO_HIT;
    bool haveEdge = false;
    for (const Tier& tier : d.tiers)
        for (const Facet& facet : tier.facets) {
            const std::vector<Vec3d>& p = facet.points;
            for (size_t k = 0; k < p.size(); ++k) {
                const Vec3f a = toVec3f(p[k]);
                const Vec3f b = toVec3f(p[(k + 1) % p.size()]);
                float t = 0;
                Vec3f hit;
                if (rayCapsuleIntersect(o, dir, a, b, t, hit, radius) && t < bestT && visible(hit)) {
                    bestT = t;
                    points[0] = a;
                    points[1] = b;
                    haveEdge = true;
                }
            }
        }
    if (haveEdge)
        kind = 2;
    return haveEdge;
}

void Design::collectCrownPavilionPoints(std::vector<Vec3d>& crown, std::vector<Vec3d>& pavilion) const
{
    crown.clear();
    pavilion.clear();
    std::set<std::array<double, 3>> seenCrown, seenPavilion;
    for (const Tier& tier : tiers) {
        const bool isCrown = tier.angle < 89.5;
        const bool isPavilion = tier.angle > 90.5;
        if (!isCrown && !isPavilion)
            continue;
        std::vector<Vec3d>& out = isCrown ? crown : pavilion;
        std::set<std::array<double, 3>>& seen = isCrown ? seenCrown : seenPavilion;
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points)
                if (seen.insert({p.x, p.y, p.z}).second)
                    out.push_back(p);
    }
}
