#include <gtest/gtest.h>

#include "tests/geometry/GeometryTestSupport.h"

#include <cmath>
#include <sstream>

#include "core/geometry/TierCuts.h"
#include "core/model/AngleConvention.h"

namespace geometry_test {

void setPendingTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth)
{
    queueTierCuts(d, tierAngleDeg, indexAnglesOfTeeth(teeth, d.gear), depth, true);
}

void cutTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth, bool normalise,
             const DesignEditContext* edit)
{
    setPendingTier(d, tierAngleDeg, teeth, depth);
    d.previewCuts(true, true, edit);
    d.commitPreviewFacets(normalise, true, edit);
    d.pendingCuts.clear();
}

Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, double depth)
{
    Tier t;
    t.angle = tierAngleDeg;
    t.depth = depth;
    for (double index : indexAngles) {
        Facet f;
        anglesToNormal(tierAngleDeg, index, f.normal);
        f.indexAngle = index;
        t.facets.push_back(f);
    }
    return t;
}

std::string tierNames(const Design& d)
{
    std::string out;
    for (const Tier& t : d.tiers) {
        if (!out.empty())
            out += ' ';
        out += t.name;
    }
    return out;
}

namespace {
bool containsPoint(const std::vector<Vec3d>& pts, const Vec3d& p, double tol)
{
    for (const Vec3d& q : pts)
        if (std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol && std::fabs(q.z - p.z) <= tol)
            return true;
    return false;
}
} // namespace

::testing::AssertionResult sameGeometry(const Design& a, const Design& b, double tol)
{
    if (a.tiers.size() != b.tiers.size())
        return ::testing::AssertionFailure() << "tier counts " << a.tiers.size() << " vs " << b.tiers.size();
    for (size_t t = 0; t < a.tiers.size(); ++t) {
        const Tier& ta = a.tiers[t];
        const Tier& tb = b.tiers[t];
        if (std::fabs(ta.angle - tb.angle) > tol || std::fabs(ta.depth - tb.depth) > tol ||
            ta.facets.size() != tb.facets.size() || ta.visible != tb.visible)
            return ::testing::AssertionFailure() << "tier " << t << " differs (angle " << ta.angle << "/"
                                                 << tb.angle << ", depth " << ta.depth << "/" << tb.depth
                                                 << ", facets " << ta.facets.size() << "/" << tb.facets.size() << ")";
        for (size_t f = 0; f < ta.facets.size(); ++f) {
            const Facet& fa = ta.facets[f];
            const Facet& fb = tb.facets[f];
            if (fa.points.size() != fb.points.size() || std::fabs(fa.indexAngle - fb.indexAngle) > tol)
                return ::testing::AssertionFailure() << "tier " << t << " facet " << f << " differs ("
                                                     << fa.points.size() << "/" << fb.points.size() << " points)";
            for (const Vec3d& p : fa.points)
                if (!containsPoint(fb.points, p, tol))
                    return ::testing::AssertionFailure() << "tier " << t << " facet " << f << " point (" << p.x
                                                         << ", " << p.y << ", " << p.z << ") missing";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult metricsAreFresh(const Design& d)
{
    Design fresh(d);
    fresh.buildMesh();
    fresh.computeMetrics();
    const DesignMetrics& m = d.metrics;
    const DesignMetrics& f = fresh.metrics;
    const double values[][2] = {{m.width, f.width},         {m.lOverW, f.lOverW},
                                {m.tOverW, f.tOverW},       {m.uOverW, f.uOverW},
                                {m.pOverW, f.pOverW},       {m.cOverW, f.cOverW},
                                {m.hOverW, f.hOverW},       {m.girdleOverW, f.girdleOverW},
                                {m.volumeOverW3, f.volumeOverW3}};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        if (std::fabs(values[i][0] - values[i][1]) > 1e-12)
            return ::testing::AssertionFailure() << "metric " << i << ": " << values[i][0] << " vs fresh "
                                                 << values[i][1];
    if (m.crownFacetCount != f.crownFacetCount || m.pavilionFacetCount != f.pavilionFacetCount ||
        m.girdleFacetCount != f.girdleFacetCount)
        return ::testing::AssertionFailure() << "facet counts differ from a fresh measurement";
    if (d.mesh.size() != fresh.mesh.size())
        return ::testing::AssertionFailure() << "mesh has " << d.mesh.size() << " triangles, fresh "
                                             << fresh.mesh.size();
    return ::testing::AssertionSuccess();
}

bool hasPoint(const Design& d, const Vec3d& p, double tol)
{
    for (const Tier& t : d.tiers)
        for (const Facet& f : t.facets)
            if (containsPoint(f.points, p, tol))
                return true;
    return false;
}

} // namespace geometry_test
