#include <gtest/gtest.h>

#include <random>

#include <cmath>

#include "core/geometry/PlaneCut.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"

using geometry_test::planeTier;
using geometry_test::sameGeometry;
using geometry_test::tierNames;

namespace {

Design& cubeWithTable(Design& d, double tableDepth)
{
    d.resetToCube(1.0);
    d.tiers.push_back(planeTier(0, {0}, tableDepth));
    return d;
}

Facet squareFacet(double z)
{
    Facet f;
    f.normal = {0, 0, 1};
    f.points = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
    return f;
}

} // namespace

TEST(Rebuild, PlainCubeComesBack)
{
    Design d;
    d.resetToCube(1.0);
    Design before(d);
    d.rebuildFromCuts(false);
    EXPECT_EQ(tierNames(d), "P1 G1 T");
    EXPECT_TRUE(sameGeometry(d, before));
    EXPECT_TRUE(d.isClosed());
    EXPECT_TRUE(d.meshVertices != nullptr);
}

TEST(Rebuild, CubeWithTableAtHalfDepth)
{
    Design d;
    cubeWithTable(d, 0.5).rebuildFromCuts(false);
    // The cube's top is cut away; the table is the square section at z = 0.5.
    ASSERT_EQ(d.tiers.size(), 3u);
    const Tier& table = d.tiers[2];
    EXPECT_EQ(table.angle, 0);
    ASSERT_EQ(table.facets.size(), 1u);
    ASSERT_EQ(table.facets[0].points.size(), 4u);
    for (const Vec3d& p : table.facets[0].points) {
        EXPECT_NEAR(std::fabs(p.x), 1, 1e-9);
        EXPECT_NEAR(std::fabs(p.y), 1, 1e-9);
        EXPECT_NEAR(p.z, 0.5, 1e-9);
    }
    EXPECT_NEAR(d.metrics.hOverW, 0.75, 1e-6);
    EXPECT_NEAR(d.metrics.girdleOverW, 0.75, 1e-6);
    EXPECT_NEAR(d.metrics.volumeOverW3, 0.75, 1e-6);
    EXPECT_TRUE(d.isClosed());
}

TEST(Rebuild, NormalisingCentresAndScales)
{
    Design d;
    cubeWithTable(d, 0.5).rebuildFromCuts(true);
    // z from −1 to 0.5 centred: −0.75 .. 0.75, then scaled so that x reaches 1.
    EXPECT_TRUE(geometry_test::hasPoint(d, {1, 1, 0.75}));
    EXPECT_TRUE(geometry_test::hasPoint(d, {-1, -1, -0.75}));
    EXPECT_NEAR(d.metrics.hOverW, 0.75, 1e-6);
    EXPECT_TRUE(d.isClosed());
}

TEST(Rebuild, IsIdempotent)
{
    struct Case {
        const char* name;
        void (*make)(Design&);
        bool normalise;
    };
    const Case cases[] = {
        {"cube with table", [](Design& d) { cubeWithTable(d, 0.5); }, false},
        {"cube with table, normalising", [](Design& d) { cubeWithTable(d, 0.5); }, true},
        // Without a bottom tier the blank's own bottom face survives as a tier of its own.
        {"surviving blank face",
         [](Design& d) {
             d.resetToCube(1.0);
             d.tiers.erase(d.tiers.begin());
         },
         false},
        // Two design tiers on one plane.
        {"two tiers on one plane",
         [](Design& d) {
             cubeWithTable(d, 0.5);
             d.tiers.push_back(planeTier(0, {0}, 0.5));
         },
         false},
        {"block girdles", [](Design& d) { d.resetToBlock(2, 1, 0.5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d;
        c.make(d);
        d.rebuildFromCuts(c.normalise);
        Design once(d);
        d.rebuildFromCuts(c.normalise);
        EXPECT_TRUE(sameGeometry(d, once, 1e-9));
        d.rebuildFromCuts(c.normalise);
        EXPECT_TRUE(sameGeometry(d, once, 1e-9));
        EXPECT_TRUE(d.isClosed());
        for (const Tier& t : d.tiers)
            for (size_t i = 1; i < t.facets.size(); ++i)
                EXPECT_NE(t.facets[i].indexAngle, t.facets[i - 1].indexAngle) << "coplanar duplicate in " << t.name;
    }
}

TEST(Rebuild, TwoTiersOnOnePlaneBecomeOne)
{
    Design d;
    cubeWithTable(d, 0.5);
    d.tiers.push_back(planeTier(0, {0}, 0.5));
    d.rebuildFromCuts(false);
    EXPECT_EQ(d.tiers.size(), 3u);
    EXPECT_EQ(d.tiers[2].facets.size(), 1u);
}

TEST(Rebuild, PlaneMissingTheStoneLeavesNoTier)
{
    Design d;
    d.resetToCube(1.0);
    d.tiers.push_back(planeTier(0, {0}, 2.0));
    d.rebuildFromCuts(false);
    EXPECT_EQ(tierNames(d), "P1 G1 T");
}

TEST(Rebuild, HiddenTierIsCarriedAlongUncut)
{
    Design d;
    cubeWithTable(d, 0.5).rebuildFromCuts(false);
    Tier hidden = planeTier(0, {0}, 0.9);
    hidden.visible = 0;
    hidden.facets[0] = squareFacet(0.9);
    d.tiers.push_back(hidden);
    d.rebuildFromCuts(false);
    ASSERT_EQ(d.tiers.size(), 4u);
    EXPECT_EQ(d.tiers[3].visible, 0);
    EXPECT_EQ(d.tiers[3].facets[0].points.size(), 4u);
    EXPECT_NEAR(d.tiers[3].depth, 0.9, 1e-12);
    EXPECT_NEAR(d.metrics.hOverW, 0.75, 1e-6); // it did not cut
}

TEST(Rebuild, HiddenTierNeverReceivesFacets)
{
    // A hidden tier on the table's plane: the visible table must still be cut into a visible
    // tier of its own, not merged into the hidden one (where it would vanish from the stone).
    Design d;
    d.resetToCube(1.0);
    Tier hidden = planeTier(0, {0}, 0.5);
    hidden.visible = 0;
    hidden.facets[0] = squareFacet(0.5);
    d.tiers.push_back(hidden);
    d.tiers.push_back(planeTier(0, {0}, 0.5));
    d.rebuildFromCuts(false);
    ASSERT_EQ(d.tiers.size(), 4u);
    EXPECT_EQ(d.tiers[2].visible, 0);
    EXPECT_EQ(d.tiers[3].visible, 1);
    EXPECT_EQ(d.tiers[3].facets.size(), 1u);
    EXPECT_NEAR(d.metrics.hOverW, 0.75, 1e-6);
    EXPECT_TRUE(d.isClosed());
}

TEST(Rebuild, GuideTierKeepsFacetsWithoutPoints)
{
    Design d;
    d.resetToCube(1.0);
    Tier guide = planeTier(0, {0}, 0.5);
    guide.guide = 1;
    d.tiers.push_back(guide);
    d.tiers.push_back(planeTier(0, {0}, 0.25)); // cuts the guide's facet away entirely
    d.rebuildFromCuts(false);
    bool foundGuide = false;
    for (const Tier& t : d.tiers)
        if (t.guide) {
            foundGuide = true;
            ASSERT_EQ(t.facets.size(), 1u);
            EXPECT_TRUE(t.facets[0].points.empty());
        }
    EXPECT_TRUE(foundGuide);
}

TEST(Rebuild, FromFacetsSnapsToGear)
{
    Design d;
    d.resetToCube(1.0);
    Tier crown = planeTier(60, {3.80}, 0.95);
    crown.facets[0].indexAngle = 3.80;
    d.tiers.push_back(crown);
    d.rebuildFromFacets(true);
    const Tier* cut = nullptr;
    for (const Tier& t : d.tiers)
        if (std::fabs(t.angle - 60) < 1e-9)
            cut = &t;
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->facets.size(), 1u);
    EXPECT_NEAR(cut->facets[0].indexAngle, 3.75, 1e-12);
    Vec3d expected;
    anglesToNormal(60, 3.75, expected);
    EXPECT_NEAR(cut->facets[0].normal.x, expected.x, 1e-12);
    EXPECT_NEAR(cut->facets[0].normal.y, expected.y, 1e-12);
    EXPECT_EQ(tierNames(d), "P1 G1 T C1");
}

TEST(Rebuild, FromFacetsKeepsTheStone)
{
    Design d;
    cubeWithTable(d, 0.5).rebuildFromCuts(true);
    Design before(d);
    d.rebuildFromFacets(false);
    EXPECT_TRUE(sameGeometry(d, before, 1e-9));
}

TEST(Rebuild, EmptyDesignGivesTheBareBlank)
{
    Design d;
    d.rebuildFromCuts(false);
    EXPECT_EQ(tierNames(d), "P1 G1 T");
    EXPECT_TRUE(geometry_test::hasPoint(d, {1.15f, 1.15f, 1.15f}));
}

TEST(FacetOrder, KeysAroundZero)
{
    struct Case {
        double first, second;
    };
    // Each first sorts strictly before its second.
    const Case before[] = {{359.998, 0}, {360, 0}, {359.998, 360}, {0.003, 0.004}, {0, 0.003}, {10, 350}};
    for (const Case& c : before) {
        Facet a, b;
        a.indexAngle = c.first;
        b.indexAngle = c.second;
        SCOPED_TRACE(testing::Message() << c.first << " before " << c.second);
        EXPECT_LT(compareFacetsByIndex(a, b), 0);
        EXPECT_GT(compareFacetsByIndex(b, a), 0);
    }
    Facet zero, f;
    f.indexAngle = 359.998;
    EXPECT_EQ(compareFacetsByIndex(f, zero), 2 - 5);
    f.indexAngle = 360;
    EXPECT_EQ(compareFacetsByIndex(f, zero), 4 - 5);
    f.indexAngle = 0.003;
    EXPECT_EQ(compareFacetsByIndex(f, zero), 8 - 5);
    f.indexAngle = 0.004;
    EXPECT_EQ(compareFacetsByIndex(f, zero), 9 - 5);
}

TEST(ClipPolygon, VertexOnPlaneIsListedPerEdgeAndMerged)
{
    Facet square = squareFacet(1);
    Facet section;
    // The plane x + y ≤ 2 touches the corner (1, 1, 1) only: the whole square stays.
    clipPolygonByPlane(square, {-1, -1, 0}, 2, section);
    EXPECT_EQ(square.points.size(), 4u);
    ASSERT_GE(section.points.size(), 2u); // at least once per touching edge
    for (const Vec3d& p : section.points)
        EXPECT_EQ(p, Vec3d(1, 1, 1));

    // Through the diagonal: a triangle remains, its two corners on the plane first.
    Facet half = squareFacet(1);
    Facet diag;
    clipPolygonByPlane(half, {-1, -1, 0}, 0, diag);
    EXPECT_EQ(half.points.size(), 3u);
    EXPECT_NEAR(polygonArea(half), 2, 1e-12);

    // Wholly on the removed side.
    Facet gone = squareFacet(1);
    Facet none;
    clipPolygonByPlane(gone, {0, 0, -1}, 0.5, none);
    EXPECT_TRUE(gone.points.empty());
    EXPECT_TRUE(none.points.empty());
}

TEST(ClosedSolid, LoneSquareIsOpenCubeIsClosed)
{
    Design d;
    Tier t;
    t.facets.push_back(squareFacet(1));
    d.tiers.push_back(t);
    EXPECT_FALSE(d.isClosed());
    Design empty;
    EXPECT_TRUE(empty.isClosed());
    Design cube;
    cube.resetToCube(1.0);
    EXPECT_TRUE(cube.isClosedLocked());
}

TEST(RecomputeNormals, CollinearLeadingPointsGiveTheRealPlane)
{
    // A tilted facet whose first three distinct points lie on one line (a point in the middle of
    // an edge): the normal must still be the facet's own.
    Design d;
    Tier t;
    t.angle = 123;
    Facet f;
    f.points = {{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {1, 1, 2}, {-1, 1, 2}};
    f.normal = {0, 0, 1};
    t.facets.push_back(f);
    // A degenerate facet (all points on one line) is left alone.
    Facet line;
    line.points = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
    line.normal = {0, 0, 1};
    line.indexAngle = 7;
    t.facets.push_back(line);
    d.tiers.push_back(t);

    d.recomputeNormals();
    const Vec3d n = d.tiers[0].facets[0].normal;
    const double s = 1 / std::sqrt(5.0);
    EXPECT_NEAR(n.x, 0, 1e-12);
    EXPECT_NEAR(n.y, -s, 1e-12);
    EXPECT_NEAR(n.z, 2 * s, 1e-12);
    double angle = 0, index = 0;
    normalToAngles(n, angle, index);
    EXPECT_NEAR(d.tiers[0].angle, angle, 1e-12);
    EXPECT_NEAR(d.tiers[0].facets[0].indexAngle, index, 1e-12);
    EXPECT_EQ(d.tiers[0].facets[1].normal, Vec3d(0, 0, 1));
    EXPECT_EQ(d.tiers[0].facets[1].indexAngle, 7);
}

TEST(Weld, NearVerticesMeetAtTheirMean)
{
    Design d;
    Tier t;
    Facet a = squareFacet(1), b = squareFacet(1);
    a.points[0] = {-1, -1, 1};
    b.points[0] = {-1 + 0.6e-4, -1, 1};
    t.facets = {a, b};
    d.tiers.push_back(t);
    d.weldVertices();
    EXPECT_NEAR(d.tiers[0].facets[0].points[0].x, -1 + 0.3e-4, 1e-15);
    EXPECT_EQ(d.tiers[0].facets[0].points[0], d.tiers[0].facets[1].points[0]);
}

// Welding as defined, vertex by vertex over every other vertex: the grid must give the same
// groups, so the same means, bit for bit.
void weldByDefinition(Design& d)
{
    std::vector<Vec3d*> all;
    for (Tier& t : d.tiers)
        for (Facet& f : t.facets)
            for (Vec3d& p : f.points)
                all.push_back(&p);
    for (Vec3d* q : all) {
        const Vec3d at = *q;
        std::vector<Vec3d*> group;
        for (Vec3d* p : all)
            if (lengthSquared(*p - at) < 1e-8)
                group.push_back(p);
        if (group.size() < 2)
            continue;
        Vec3d sum;
        for (Vec3d* p : group)
            sum += *p;
        const Vec3d mean = sum / double(group.size());
        for (Vec3d* p : group)
            *p = mean;
    }
}

TEST(Weld, GroupsAsTheDefinitionAcrossCellBorders)
{
    // Clusters of vertices scattered over a few welding radii around points on and off the cell
    // borders, on both sides of zero.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> centre(-2, 2), jitter(-1.6e-4, 1.6e-4);
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE(k);
        Design d;
        Tier t;
        for (int c = 0; c < 20; ++c) {
            Vec3d at {centre(random), centre(random), centre(random)};
            if (c % 4 == 0)
                at = {std::round(at.x * 2500) / 2500, std::round(at.y * 2500) / 2500, 0};
            Facet f;
            for (int i = 0; i < 3; ++i)
                f.points.push_back(at + Vec3d {jitter(random), jitter(random), jitter(random)});
            t.facets.push_back(f);
        }
        d.tiers.push_back(t);
        Design expected(d);
        weldByDefinition(expected);
        d.weldVertices();
        for (size_t f = 0; f < d.tiers[0].facets.size(); ++f)
            ASSERT_EQ(d.tiers[0].facets[f].points, expected.tiers[0].facets[f].points) << "facet " << f;
    }
}

TEST(Weld, CrowdedCornersMeetAtOnePoint)
{
    // One corner where many facets meet, their vertices scattered within a third of the welding
    // radius: up to 256 vertices weld exactly as defined, bit for bit; a larger crowd (a damaged
    // file's stack) is summed by groups of equal points and meets at the mean of the scattered
    // points, within rounding (re-averaging it at each of its 1,200 vertices drifts by 4e-14).
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.19e-4, 0.19e-4);
    for (int facets : {85, 86, 400}) {
        SCOPED_TRACE(facets);
        Design d;
        Tier t;
        for (int i = 0; i < facets; ++i) {
            Facet f;
            for (int k = 0; k < 3; ++k)
                f.points.push_back(Vec3d {0.3, -0.7, 0.2} + Vec3d {jitter(random), jitter(random), jitter(random)});
            t.facets.push_back(f);
        }
        d.tiers.push_back(t);
        long double mean[3] = {0, 0, 0};
        for (const Facet& f : t.facets)
            for (const Vec3d& p : f.points) {
                mean[0] += p.x;
                mean[1] += p.y;
                mean[2] += p.z;
            }
        Design expected(d);
        weldByDefinition(expected);
        d.weldVertices();
        const Vec3d at = d.tiers[0].facets[0].points[0];
        for (int i = 0; i < facets; ++i) {
            const std::vector<Vec3d>& p = d.tiers[0].facets[i].points;
            if (3 * facets <= 256) {
                ASSERT_EQ(p, expected.tiers[0].facets[i].points) << "facet " << i;
            }
            ASSERT_EQ(p, std::vector<Vec3d>(3, at)) << "facet " << i;
        }
        if (3 * facets > 256) {
            EXPECT_NEAR(at.x, double(mean[0] / (3 * facets)), 1e-14);
            EXPECT_NEAR(at.y, double(mean[1] / (3 * facets)), 1e-14);
            EXPECT_NEAR(at.z, double(mean[2] / (3 * facets)), 1e-14);
        }
    }
}

TEST(Weld, RepeatedPointsOfALargePolygonGoTheFirstStaying)
{
    // More points than a scan compares one by one: every repeat goes, -0.0 is the 0.0 it equals,
    // the order of the rest stays.
    Design d;
    Tier t;
    Facet f;
    for (int i = 0; i < 100; ++i)
        f.points.push_back({double(i % 40), 0.0, 1.0});
    f.points.push_back({-0.0, 0.0, 1.0});
    t.facets.push_back(f);
    d.tiers.push_back(t);
    d.weldVertices();
    std::vector<Vec3d> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back({double(i), 0.0, 1.0});
    EXPECT_EQ(d.tiers[0].facets[0].points, expected);
    EXPECT_FALSE(std::signbit(d.tiers[0].facets[0].points[0].x));
}

TEST(Weld, LaterVerticesSeeMovedPositions)
{
    // A chain 0.6e-4 apart along x: the first pair meets at 0.3e-4, which then lies within the
    // radius of the third point, so all three meet at their mean 0.6e-4.
    Design d;
    Tier t;
    Facet f;
    f.points = {{0, 0, 0}, {0.6e-4, 0, 0}, {1.2e-4, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    t.facets.push_back(f);
    d.tiers.push_back(t);
    d.weldVertices();
    const std::vector<Vec3d>& p = d.tiers[0].facets[0].points;
    ASSERT_EQ(p.size(), 3u); // the repeated points of the polygon are dropped
    EXPECT_NEAR(p[0].x, 0.6e-4, 1e-18);
    EXPECT_EQ(p[1], Vec3d(1, 0, 0));
}
