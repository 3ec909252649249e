#pragma once
// Checks of designs shared by every test: tier names, geometry and metrics compared, points
// looked up, designs compared field by field and bit for bit, copies of what a reader may change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Design.h"

namespace testing_support {

// The tier names in order, joined by blanks ("P1 G1 T").
inline std::string tierNames(const Design& d)
{
    std::string out;
    for (const Tier& t : d.tiers) {
        if (!out.empty())
            out += ' ';
        out += t.name;
    }
    return out;
}

namespace detail {
inline bool containsPoint(const std::vector<Vec3d>& pts, const Vec3d& p, double tol)
{
    for (const Vec3d& q : pts)
        if (std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol && std::fabs(q.z - p.z) <= tol)
            return true;
    return false;
}
} // namespace detail

// Whether the two designs have the same tiers (angle, depth, facet count) and the same polygons
// as point sets, within tol.
inline ::testing::AssertionResult sameGeometry(const Design& a, const Design& b, double tol = 1e-9)
{
    if (a.tiers.size() != b.tiers.size())
        return ::testing::AssertionFailure() << "tier counts " << a.tiers.size() << " vs " << b.tiers.size();
    for (size_t t = 0; t < a.tiers.size(); ++t) {
        const Tier& ta = a.tiers[t];
        const Tier& tb = b.tiers[t];
        if (std::fabs(ta.angle - tb.angle) > tol || std::fabs(ta.depth - tb.depth) > tol ||
            ta.facets.size() != tb.facets.size() || ta.visible != tb.visible)
            return ::testing::AssertionFailure()
                   << "tier " << t << " differs (angle " << ta.angle << "/" << tb.angle << ", depth " << ta.depth << "/"
                   << tb.depth << ", facets " << ta.facets.size() << "/" << tb.facets.size() << ")";
        for (size_t f = 0; f < ta.facets.size(); ++f) {
            const Facet& fa = ta.facets[f];
            const Facet& fb = tb.facets[f];
            if (fa.points.size() != fb.points.size() || std::fabs(fa.indexAngle - fb.indexAngle) > tol)
                return ::testing::AssertionFailure() << "tier " << t << " facet " << f << " differs ("
                                                     << fa.points.size() << "/" << fb.points.size() << " points)";
            for (const Vec3d& p : fa.points)
                if (!detail::containsPoint(fb.points, p, tol))
                    return ::testing::AssertionFailure() << "tier " << t << " facet " << f << " point (" << p.x << ", "
                                                         << p.y << ", " << p.z << ") missing";
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether the design's mesh is the fan of its visible tiers and its metrics match a fresh
// buildMesh + computeMetrics on a copy.
inline ::testing::AssertionResult metricsAreFresh(const Design& d)
{
    Design fresh(d);
    fresh.buildMesh();
    fresh.computeMetrics();
    const DesignMetrics& m = d.metrics;
    const DesignMetrics& f = fresh.metrics;
    const double values[][2] = {{m.width, f.width},   {m.lOverW, f.lOverW},           {m.tOverW, f.tOverW},
                                {m.uOverW, f.uOverW}, {m.pOverW, f.pOverW},           {m.cOverW, f.cOverW},
                                {m.hOverW, f.hOverW}, {m.girdleOverW, f.girdleOverW}, {m.volumeOverW3, f.volumeOverW3}};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        if (std::fabs(values[i][0] - values[i][1]) > 1e-12)
            return ::testing::AssertionFailure()
                   << "metric " << i << ": " << values[i][0] << " vs fresh " << values[i][1];
    if (m.crownFacetCount != f.crownFacetCount || m.pavilionFacetCount != f.pavilionFacetCount ||
        m.girdleFacetCount != f.girdleFacetCount)
        return ::testing::AssertionFailure() << "facet counts differ from a fresh measurement";
    if (d.mesh.size() != fresh.mesh.size())
        return ::testing::AssertionFailure()
               << "mesh has " << d.mesh.size() << " triangles, fresh " << fresh.mesh.size();
    return ::testing::AssertionSuccess();
}

// Whether some facet of the design has the point, within tol on each axis.
inline bool hasPoint(const Design& d, const Vec3d& p, double tol = 1e-7)
{
    for (const Tier& t : d.tiers)
        for (const Facet& f : t.facets)
            if (detail::containsPoint(f.points, p, tol))
                return true;
    return false;
}

// Every point of every facet, in tier and facet order.
inline std::vector<Vec3d> allPoints(const Design& design)
{
    std::vector<Vec3d> points;
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets)
            points.insert(points.end(), facet.points.begin(), facet.points.end());
    return points;
}

inline int facetCount(const Design& design)
{
    int n = 0;
    for (const Tier& tier : design.tiers)
        n += static_cast<int>(tier.facets.size());
    return n;
}

inline double largestCoordinate(const Design& design)
{
    double m = 0;
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points)
                m = std::fmax(m, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
    return m;
}

inline const Tier* findTier(const Design& design, const char* name)
{
    for (const Tier& tier : design.tiers)
        if (std::strcmp(tier.name, name) == 0)
            return &tier;
    return nullptr;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Tiers, facets, points, texts, index settings and render values equal field by field,
// doubles bit for bit.
inline void expectSameDesign(const Design& a, const Design& b)
{
    EXPECT_EQ(a.gear, b.gear);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.symmetry, b.symmetry);
    EXPECT_EQ(a.mirror, b.mirror);
    ASSERT_EQ(a.tiers.size(), b.tiers.size());
    for (std::size_t t = 0; t < a.tiers.size(); ++t) {
        SCOPED_TRACE("tier " + std::to_string(t));
        const Tier& x = a.tiers[t];
        const Tier& y = b.tiers[t];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.visible, y.visible);
        EXPECT_EQ(x.guide, y.guide);
        EXPECT_TRUE(sameBits(x.angle, y.angle)) << x.angle << " " << y.angle;
        EXPECT_TRUE(sameBits(x.depth, y.depth)) << x.depth << " " << y.depth;
        EXPECT_STREQ(x.name, y.name);
        EXPECT_STREQ(x.instructions, y.instructions);
        ASSERT_EQ(x.facets.size(), y.facets.size());
        for (std::size_t f = 0; f < x.facets.size(); ++f) {
            const Facet& p = x.facets[f];
            const Facet& q = y.facets[f];
            EXPECT_TRUE(sameBits(p.normal.x, q.normal.x) && sameBits(p.normal.y, q.normal.y) &&
                        sameBits(p.normal.z, q.normal.z));
            EXPECT_TRUE(sameBits(p.indexAngle, q.indexAngle)) << p.indexAngle << " " << q.indexAngle;
            EXPECT_EQ(p.frosting, q.frosting);
            ASSERT_EQ(p.points.size(), q.points.size());
            for (std::size_t i = 0; i < p.points.size(); ++i)
                EXPECT_TRUE(sameBits(p.points[i].x, q.points[i].x) && sameBits(p.points[i].y, q.points[i].y) &&
                            sameBits(p.points[i].z, q.points[i].z));
        }
    }
    EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
    EXPECT_EQ(a.renderInfo.refractiveIndex, b.renderInfo.refractiveIndex);
    EXPECT_EQ(a.renderInfo.dispersion, b.renderInfo.dispersion);
    EXPECT_EQ(a.renderInfo.clarity, b.renderInfo.clarity);
    EXPECT_EQ(a.renderInfo.density, b.renderInfo.density);
    EXPECT_STREQ(a.renderInfo.lightingModel, b.renderInfo.lightingModel);
    EXPECT_STREQ(a.renderInfo.material, b.renderInfo.material);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.renderInfo.color[i], b.renderInfo.color[i]);
}

// A copy of everything a reader may change: what Design's copy takes, plus the index
// settings, the render values and the loaded flag.
inline std::unique_ptr<Design> snapshot(const Design& design)
{
    auto copy = std::make_unique<Design>(design);
    copy->base = design.base;
    copy->symmetry = design.symmetry;
    copy->mirror = design.mirror;
    copy->renderInfo = design.renderInfo;
    copy->loaded = design.loaded;
    return copy;
}

} // namespace testing_support
