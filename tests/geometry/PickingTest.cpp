#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/Picking.h"
#include "core/geometry/TierEdits.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

struct CurrentCube {
    Design design;
    Design* saved;
    CurrentCube() : saved(currentDesign)
    {
        design.resetToCube(1.0);
        currentDesign = &design;
    }
    ~CurrentCube() { currentDesign = saved; }
};

const Vec3f DOWN {0, 0, -1};

bool sameEdge(const Vec3f p[2], const Vec3f& a, const Vec3f& b)
{
    return (p[0] == a && p[1] == b) || (p[0] == b && p[1] == a);
}

} // namespace

TEST(Picking, RayDownHitsTheTable)
{
    CurrentCube cube;
    int tier = -1, facet = -1;
    ASSERT_TRUE(cube.design.pickFacet({0.2f, 0.3f, 5}, DOWN, tier, facet));
    EXPECT_STREQ(cube.design.tiers[size_t(tier)].name, "T");
    EXPECT_EQ(facet, 0);
    EXPECT_FALSE(cube.design.pickFacet({3, 3, 5}, DOWN, tier, facet));
    // A hidden tier is not picked: the ray goes on to the bottom.
    cube.design.tiers[2].visible = 0;
    ASSERT_TRUE(cube.design.pickFacet({0.2f, 0.3f, 5}, DOWN, tier, facet));
    EXPECT_STREQ(cube.design.tiers[size_t(tier)].name, "P1");
}

TEST(Picking, RayBesideTheTopPicksItsEdge)
{
    CurrentCube cube;
    Vec3f points[2];
    int kind = 1;
    ASSERT_TRUE(pickVertexOrEdge({0, 1.03f, 5}, DOWN, points, kind, true, 0.05f));
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(sameEdge(points, {-1, 1, 1}, {1, 1, 1}));
}

TEST(Picking, VertexNearTheRay)
{
    // Straight down beside the corner: the hidden bottom corner (1, 1, −1) lies on the same line
    // of sight and comes first in the tier list (P1), but the visible top corner is picked.
    CurrentCube cube;
    Vec3f points[2];
    int kind = 1;
    ASSERT_TRUE(pickVertexOrEdge({0.99f, 0.99f, 5}, DOWN, points, kind, true, 0.05f));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(points[0], Vec3f(1, 1, 1));

    // Vertices not allowed: reported, not returned.
    kind = 0;
    EXPECT_FALSE(pickVertexOrEdge({0.99f, 0.99f, 5}, DOWN, points, kind, true, 0.05f));
    EXPECT_EQ(kind, 1);
}

TEST(Picking, HiddenEdgesAreRejected)
{
    // A slanted ray that enters through the face y = 1 and passes the far bottom edge
    // (−1, −1, −1)–(1, −1, −1) within the radius: hidden, unless the test is off.
    CurrentCube cube;
    Vec3f dir {0, -6, -0.99f};
    dir = dir / length(dir);
    const Vec3f origin {0, 5, 0};
    Vec3f points[2];
    int kind = 0;
    EXPECT_FALSE(pickVertexOrEdge(origin, dir, points, kind, true, 0.05f));
    kind = 0;
    ASSERT_TRUE(pickVertexOrEdge(origin, dir, points, kind, false, 0.05f));
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(sameEdge(points, {-1, -1, -1}, {1, -1, -1}));
}

TEST(Picking, CrownAndPavilionPoints)
{
    Design d;
    d.resetToCube(1.0);
    geometry_test::cutTier(d, 45, {96, 24, 48, 72}, 1.0606602);
    std::vector<Vec3d> crown, pavilion;
    d.collectCrownPavilionPoints(crown, pavilion);
    EXPECT_EQ(crown.size(), 8u);    // table corners and crown-girdle corners
    EXPECT_EQ(pavilion.size(), 4u); // the bottom face
    for (const Vec3d& p : pavilion)
        EXPECT_NEAR(p.z, -1, 1e-12);
}

TEST(TierEdits, ToggleFrostingAndDeleteSelected)
{
    CurrentCube cube;
    Design& d = cube.design;
    d.tiers[1].facets[2].mark = FACET_MARK_SELECTED;
    toggleSelectedFacetFrosting();
    EXPECT_FLOAT_EQ(d.tiers[1].facets[2].frosting, 0.5f);
    EXPECT_FLOAT_EQ(d.scratch->tiers[1].facets[2].frosting, 0.5f);
    int frostedTriangles = 0;
    for (const MeshTriangle& t : d.mesh)
        frostedTriangles += t.frosting > 0;
    EXPECT_EQ(frostedTriangles, 2);
    toggleSelectedFacetFrosting();
    EXPECT_FLOAT_EQ(d.tiers[1].facets[2].frosting, 0);
    d.tiers[1].facets[2].frosting = 0.8f;
    toggleSelectedFacetFrosting();
    EXPECT_FLOAT_EQ(d.tiers[1].facets[2].frosting, 0);

    // Deleting a girdle face of the cube lets the blank's face come back (further out).
    deleteSelectedFacet();
    EXPECT_EQ(d.tiers.size(), 4u);
    EXPECT_TRUE(d.isClosed());
    deleteSelectedFacet(); // nothing selected: still rebuilds
    EXPECT_TRUE(d.isClosed());
}

TEST(TierEdits, DeleteTierRebuilds)
{
    CurrentCube cube;
    geometry_test::cutTier(cube.design, 0, {96}, 0.5);
    ASSERT_EQ(geometry_test::tierNames(cube.design), "P1 G1 T");
    ASSERT_TRUE(deleteTier(2, false));
    // The blank's own top (half size 1.15) survives and comes first.
    EXPECT_EQ(geometry_test::tierNames(cube.design), "T P1 G1");
    EXPECT_TRUE(cube.design.isClosed());
    EXPECT_NEAR(cube.design.metrics.hOverW, 1.075, 1e-6); // the blank's top at 1.15 is back
}
