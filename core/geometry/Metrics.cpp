// The measurements a cutter reads: W and the ratios, volume, and the tier and facet counts.
#include <algorithm>
#include <cmath>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

namespace {

// Normal z beyond ±this (32-bit) makes a crown or pavilion triangle; in between it is vertical.
constexpr float SLOPED_NORMAL_Z = 0.001f;
// The two ends of a vertical edge agree this closely in x and y.
constexpr float VERTICAL_EDGE_XY = 0.001f;
// The pyramid volume factor, a 32-bit constant.
constexpr double PYRAMID_FACTOR = double(-1.0f / 6.0f);
// Start value of the girdle thickness: none found while it stays.
constexpr double NO_GIRDLE = 100;

struct Extents {
    double minX = 100, maxX = 0, minY = 100, maxY = 0;
    double crownMinZ = 100, crownMaxZ = -100, pavilionMinZ = 100, pavilionMaxZ = -100;
    double tableMinX = 100, tableMaxX = 0, tableMinY = 100, tableMaxY = 0;
    double girdle = NO_GIRDLE;
    double volume = 0;

    void take(const MeshTriangle& tri);
};

void widen(double& lo, double& hi, double v)
{
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

bool isVerticalEdge(const Vec3f& a, const Vec3f& b)
{
    return std::fabs(a.x - b.x) < VERTICAL_EDGE_XY && std::fabs(a.y - b.y) < VERTICAL_EDGE_XY;
}

void Extents::take(const MeshTriangle& tri)
{
    const Vec3f* v[3] = {&tri.vertex0, &tri.vertex1, &tri.vertex2};
    for (const Vec3f* p : v) {
        widen(minX, maxX, p->x);
        widen(minY, maxY, p->y);
    }

    // The pyramid from the origin over the triangle: |e1 × e2| / 2 × height / 3.
    const Vec3d e1 = toVec3d(tri.vertex1 - tri.vertex0);
    const Vec3d e2 = toVec3d(tri.vertex2 - tri.vertex0);
    volume += length(cross(e1, e2)) * PYRAMID_FACTOR * double(tri.planeOffset);

    const Vec3f& n = tri.normal;
    if (n.z > SLOPED_NORMAL_Z) {
        for (const Vec3f* p : v)
            widen(crownMinZ, crownMaxZ, p->z);
    } else if (n.z < -SLOPED_NORMAL_Z) {
        for (const Vec3f* p : v)
            widen(pavilionMinZ, pavilionMaxZ, p->z);
    } else {
        const Vec3f* edges[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (const auto& e : edges) {
            if (isVerticalEdge(*e[0], *e[1])) {
                girdle = std::min(girdle, double(std::fabs(e[0]->z - e[1]->z)));
                break;
            }
        }
    }

    const double nx = n.x, ny = n.y, nz = n.z;
    if (std::fabs(nx) < 1e-8 && std::fabs(ny) < 1e-8 && nz > 0.99999999 && nz < 1.00000001) {
        for (const Vec3f* p : v) {
            widen(tableMinX, tableMaxX, p->x);
            widen(tableMinY, tableMaxY, p->y);
        }
    }
}

bool isTableAngle(double angle) { return angle > -1e-8 && angle < 1e-8; }

void countTiers(const Design& d, DesignMetrics& m)
{
    m.girdleTierCount = m.pavilionTierCount = m.crownTierCount = 0;
    m.girdleFacetCount = m.pavilionFacetCount = m.crownFacetCount = 0;
    m.hasTable = 0;
    for (const Tier& tier : d.tiers) {
        const int32_t facets = int32_t(tier.facets.size());
        if (tier.angle > 89.99999999 && tier.angle < 90.00000001) {
            m.girdleTierCount += 1;
            m.girdleFacetCount += facets;
        } else if (isPavilionSide(tier.angle)) {
            m.pavilionTierCount += 1;
            m.pavilionFacetCount += facets;
        } else {
            m.crownTierCount += 1;
            m.crownFacetCount += facets;
        }
        if (isTableAngle(tier.angle))
            m.hasTable = 1;
    }

    // A preview's new facets count as one more tier, placed by the first one's normal.
    if (d.isScratch && !d.newFacets.empty()) {
        const double z = d.newFacets[0].normal.z;
        const int32_t facets = int32_t(d.newFacets.size());
        if (z > -1e-8 && z < 1e-8) {
            m.girdleTierCount += 1;
            m.girdleFacetCount += facets;
        } else if (z > 0) {
            m.crownTierCount += 1;
            m.crownFacetCount += facets;
        } else {
            m.pavilionTierCount += 1;
            m.pavilionFacetCount += facets;
        }
        if (z > 0.99999999 && z < 1.00000001)
            m.hasTable = 1;
    }
}

} // namespace

void Design::computeMetrics()
{
    Extents e;
    for (const MeshTriangle& tri : mesh)
        e.take(tri);
    // A preview is measured with its new facets, which are not yet part of the tiers' mesh.
    if (isScratch && !newFacets.empty())
        for (const MeshTriangle& tri : previewTriangles)
            e.take(tri);

    DesignMetrics& m = metrics;
    m.minX = e.minX;
    m.maxX = e.maxX;
    m.minY = e.minY;
    m.maxY = e.maxY;
    m.tableMinX = e.tableMinX;
    m.tableMaxX = e.tableMaxX;
    m.tableMinY = e.tableMinY;
    m.tableMaxY = e.tableMaxY;
    m.crownMinZ = e.crownMinZ;
    m.crownMaxZ = e.crownMaxZ;
    m.pavilionMinZ = e.pavilionMinZ;
    m.pavilionMaxZ = e.pavilionMaxZ;

    const double x = e.maxX - e.minX;
    const double y = e.maxY - e.minY;
    const double w = std::min(x, y);
    m.width = w;
    m.lOverW = std::max(x, y) / w;
    m.girdleOverW = e.girdle != NO_GIRDLE ? e.girdle / w : 0;
    m.cOverW = (e.crownMaxZ - e.crownMinZ) / w;
    m.pOverW = (e.pavilionMaxZ - e.pavilionMinZ) / w;
    m.hOverW = (e.crownMaxZ - e.pavilionMinZ) / w;
    const double tx = e.tableMaxX - e.tableMinX;
    const double ty = e.tableMaxY - e.tableMinY;
    if (std::max(tx, ty) > 0) {
        m.tOverW = std::max(tx, ty) / w;
        m.uOverW = std::min(tx, ty) / w;
    } else {
        m.tOverW = m.uOverW = 0;
    }
    m.volumeOverW3 = e.volume / (w * w * w);

    countTiers(*this, m);
}
