#include "core/geometry/PlaneCut.h"

#include <algorithm>
#include <cmath>

#include "core/model/GeometryPrimitives.h"

namespace {

// Signed distances within this of the plane make a point a section point (model units).
constexpr double ON_PLANE = 1e-5;
// A point at this signed distance or more stays; a 32-bit constant compared with doubles.
constexpr double KEEP_DISTANCE = double(1e-8f);
// Two signed distances whose product exceeds this lie on one side: the edge does not cross.
constexpr double SAME_SIDE_PRODUCT = 1e-16;
// Section points closer than 2e-4 are one point.
constexpr double SECTION_MERGE_SQ = 4e-8;
// A clipped facet of smaller area is no longer part of the stone; a 32-bit constant.
constexpr double SLIVER_AREA = double(1e-7f);

} // namespace

void removeSectionDuplicates(std::vector<Vec3d>& points)
{
    // The squared distance sums x², y² and z² in that order and never falls below x² on the way,
    // so a pair whose x² alone reaches the limit is not near: most pairs end after one product.
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3d p = points[i];
        bool near = false;
        for (size_t j = 0; j < kept && !near; ++j) {
            const double dx = p.x - points[j].x;
            near = dx * dx < SECTION_MERGE_SQ && lengthSquared(p - points[j]) < SECTION_MERGE_SQ;
        }
        if (!near)
            points[kept++] = p;
    }
    points.resize(kept);
}

void clipPolygonByPlane(Facet& facet, const Vec3d& n, double d, Facet& sectionFacet)
{
    std::vector<Vec3d>& poly = facet.points;
    const size_t m = poly.size();
    if (m == 0)
        return;

    // A polygon clear of the plane on one side needs no work: every point is kept (and none can
    // be a section point) or every point goes. Most polygons are, so this first look keeps only
    // the extremes of the signed distances and stores them only for a polygon that is cut.
    double minS = 1e300, maxS = -1e300;
    for (const Vec3d& p : poly) {
        const double s = dot(n, p) + d;
        minS = std::min(minS, s);
        maxS = std::max(maxS, s);
    }
    if (minS > ON_PLANE)
        return;
    if (maxS < -ON_PLANE) {
        poly.clear();
        return;
    }
    thread_local std::vector<double> dist;
    dist.resize(m);
    for (size_t i = 0; i < m; ++i)
        dist[i] = dot(n, poly[i]) + d;

    // Steps 1-3: section points, edge by edge, the last edge closing back to p0. They start the
    // clipped polygon too (a buffer kept per thread, so that clipping allocates nothing).
    thread_local std::vector<Vec3d> clipped;
    clipped.clear();
    for (size_t i = 0; i < m; ++i) {
        const size_t j = i + 1 < m ? i + 1 : 0;
        const double si = dist[i], sj = dist[j];
        const bool onI = std::fabs(si) <= ON_PLANE;
        const bool onJ = std::fabs(sj) <= ON_PLANE;
        if (onI)
            clipped.push_back(poly[i]);
        if (onJ)
            clipped.push_back(poly[j]);
        const bool crosses = !(onI && onJ) && !(si * sj > SAME_SIDE_PRODUCT) && si != sj;
        if (crosses) {
            const double t = si / (si - sj);
            clipped.push_back(poly[i] + (poly[j] - poly[i]) * t);
        }
    }
    sectionFacet.points.insert(sectionFacet.points.end(), clipped.begin(), clipped.end());

    // Steps 5-7: section points, then the kept points in order; merge near points; reorder.
    for (size_t i = 0; i < m; ++i)
        if (dist[i] >= KEEP_DISTANCE)
            clipped.push_back(poly[i]);
    removeSectionDuplicates(clipped);
    orderPolygonAroundNormal(clipped, facet.normal);
    poly.assign(clipped.begin(), clipped.end());
}

double polygonArea(const Facet& facet)
{
    const std::vector<Vec3d>& p = facet.points;
    double area = 0;
    for (size_t k = 1; k + 1 < p.size(); ++k)
        area += 0.5 * length(cross(p[k] - p[0], p[k + 1] - p[0]));
    return area;
}

namespace {
int32_t facetKey(double indexAngle)
{
    const double shifted = indexAngle >= 359.995 ? indexAngle - 359.995 : indexAngle + 0.005;
    return int32_t(std::trunc(shifted * 1000));
}
} // namespace

int compareFacetsByIndex(const Facet& first, const Facet& second)
{
    return facetKey(first.indexAngle) - facetKey(second.indexAngle);
}

void sortFacetsByIndex(std::vector<Facet>& facets)
{
    std::sort(facets.begin(), facets.end(),
              [](const Facet& a, const Facet& b) { return compareFacetsByIndex(a, b) < 0; });
}

bool isSliverFacet(const Facet& facet)
{
    // The fan's area summed as polygonArea sums it, stopping once it reaches the sliver limit:
    // adding the remaining (never negative) triangles cannot bring the sum back below it.
    const std::vector<Vec3d>& p = facet.points;
    if (p.size() < 3)
        return true;
    double area = 0;
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        area += 0.5 * length(cross(p[k] - p[0], p[k + 1] - p[0]));
        if (area >= SLIVER_AREA)
            return false;
    }
    return area < SLIVER_AREA;
}

void cutStoneByPlane(Design& stone, const Vec3d& planeNormal, double d, Facet& sectionFacet, const Tier* skipMatching)
{
    // Removing a facet or a tier does not disturb the ones still to visit, so the walk goes on
    // from the same place rather than starting over: clipping is idempotent for facets already
    // on the kept side, and the section points they would add again are duplicates.
    for (size_t t = 0; t < stone.tiers.size();) {
        Tier& tier = stone.tiers[t];
        if (!tier.visible || (skipMatching && tier.matches(*skipMatching))) {
            ++t;
            continue;
        }
        for (size_t f = 0; f < tier.facets.size();) {
            Facet& facet = tier.facets[f];
            clipPolygonByPlane(facet, planeNormal, d, sectionFacet);
            if (!tier.guide && isSliverFacet(facet))
                tier.facets.erase(tier.facets.begin() + long(f));
            else
                ++f;
        }
        if (tier.facets.empty())
            stone.tiers.erase(stone.tiers.begin() + long(t));
        else
            ++t;
    }
}
