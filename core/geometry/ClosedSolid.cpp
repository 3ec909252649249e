/*
 * Tests whether the design's facets enclose a solid by counting how often each edge is used.
 * Design::isClosed merges nearly coincident corners within a facet, walks the remaining ring and
 * passes its edges to countSharedEdge; a single edge counted fewer than twice makes the result
 * false. isClosed takes no lock itself, while isClosedLocked holds the design's lock for the whole
 * test.
 */
#include "core/geometry/ClosedSolid.h"

#include <cmath>

#include "core/model/Design.h"

namespace {

constexpr double EDGE_END_MATCH = 0.005;
// Polygon points this close (squared, a 32-bit constant) are one point for the test.
constexpr double MERGE_SQ = double(1e-6f);

bool near(const Vec3d& a, const Vec3d& b)
{
    return std::fabs(a.x - b.x) < EDGE_END_MATCH && std::fabs(a.y - b.y) < EDGE_END_MATCH &&
           std::fabs(a.z - b.z) < EDGE_END_MATCH;
}

std::vector<Vec3d> mergedPolygon(const std::vector<Vec3d>& points)
{
    std::vector<Vec3d> out;
    for (const Vec3d& p : points) {
        bool close = false;
        // Compares with every point kept so far, not just the previous one, so a last corner that
        // repeats the first is dropped too.
        for (const Vec3d& q : out)
            if (lengthSquared(p - q) < MERGE_SQ) {
                close = true;
                break;
            }
        if (!close)
            out.push_back(p);
    }
    return out;
}

} // namespace

void countSharedEdge(const SharedEdge& edge, std::vector<SharedEdge>& list)
{
    for (SharedEdge& listed : list) {
        if ((near(listed.start, edge.start) && near(listed.end, edge.end)) ||
            (near(listed.start, edge.end) && near(listed.end, edge.start))) {
            ++listed.count;
            return;
        }
    }
    list.push_back({edge.start, edge.end, 1});
}

bool Design::isClosed() const
{
    std::vector<SharedEdge> edges;
    for (const Tier& tier : tiers)
        for (const Facet& facet : tier.facets) {
            if (facet.points.size() <= 2)
                continue;
            const std::vector<Vec3d> p = mergedPolygon(facet.points);
            for (size_t k = 0; k < p.size(); ++k)
                countSharedEdge({p[k], p[(k + 1) % p.size()], 1}, edges);
        }
    for (const SharedEdge& e : edges)
        if (e.count < 2)
            return false;
    return true;
}

bool Design::isClosedLocked()
{
    MutexGuard guard(lock);
    return isClosed();
}
