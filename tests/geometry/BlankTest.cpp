/*
 * Checks the solids a design starts from and how later edits treat them. The first tests reset a
 * local Design to a cube or block and read back its tiers, metrics and symmetry counts. The later
 * ones put cuts on such a blank: one previews a tier and then rebuilds without it, the other cuts
 * through the global currentDesign functions, which need a design installed first.
 */
#include <gtest/gtest.h>

#include "core/geometry/Blanks.h"
#include "core/geometry/TierEdits.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"

using geometry_test::tierNames;

namespace {

// Makes a design the current one for the functions that edit currentDesign.
struct CurrentDesignScope {
    Design design;
    // Read before the constructor body replaces the pointer. The destructor body puts it back
    // before the member design is destroyed, so currentDesign is not left pointing at a dead
    // object.
    Design* saved;
    CurrentDesignScope() : saved(currentDesign) { currentDesign = &design; }
    ~CurrentDesignScope() { currentDesign = saved; }
};

} // namespace

TEST(Blank, CubeOfHalfSizeOne)
{
    Design d;
    d.resetToCube(1.0);
    EXPECT_EQ(tierNames(d), "P1 G1 T");
    ASSERT_EQ(d.tiers.size(), 3u);
    EXPECT_EQ(d.tiers[1].facets.size(), 4u);
    for (size_t i = 0; i < d.tiers.size(); ++i)
        EXPECT_EQ(d.tiers[i].id, int(i + 1));
    EXPECT_EQ(d.mesh.size(), 12u);
    EXPECT_EQ(d.loaded, 1);
    EXPECT_TRUE(d.isClosed());
    // The farthest points are the corners, such as (1, 1, 1): 1 + 1 + 1 = 3.
    EXPECT_FLOAT_EQ(d.maxSquaredRadius, 3.0f);

    const DesignMetrics& m = d.metrics;
    EXPECT_NEAR(m.width, 2, 1e-9);
    EXPECT_NEAR(m.lOverW, 1, 1e-9);
    EXPECT_NEAR(m.hOverW, 1, 1e-9);
    EXPECT_NEAR(m.tOverW, 1, 1e-9);
    EXPECT_NEAR(m.uOverW, 1, 1e-9);
    EXPECT_NEAR(m.cOverW, 0, 1e-9);
    EXPECT_NEAR(m.pOverW, 0, 1e-9);
    EXPECT_NEAR(m.girdleOverW, 1, 1e-9);
    // The volume is 2 * 2 * 2 = 8, divided by the width cubed, also 8.
    EXPECT_NEAR(m.volumeOverW3, 1, 1e-6);
    EXPECT_EQ(m.girdleTierCount, 1u);
    EXPECT_EQ(m.girdleFacetCount, 4);
    EXPECT_EQ(m.crownFacetCount, 1);
    EXPECT_EQ(m.pavilionFacetCount, 1);
    EXPECT_EQ(m.hasTable, 1);

    d.countSymmetry();
    EXPECT_EQ(d.mirrorSymmetryCount, 4);
    EXPECT_EQ(d.rotationSymmetryCount, 4);
    EXPECT_EQ(d.girdleSymmetryCount, 4);

    // The blank reset ends with a preview: the scratch holds the same stone.
    ASSERT_TRUE(d.scratch);
    EXPECT_TRUE(geometry_test::sameGeometry(d, *d.scratch));
}

TEST(Blank, CubeGirdleFollowsAngleConvention)
{
    Design d;
    d.resetToCube(1.0);
    const Tier& g = d.tiers[1];
    const double index[] = {0, 90, 180, 270};
    const Vec3d normal[] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.facets[i].indexAngle, index[i]);
        EXPECT_EQ(g.facets[i].normal, normal[i]);
        EXPECT_NEAR(g.depth, 1, 1e-12);
    }
}

TEST(Blank, BlockIsScaledToLargestHalfExtentOne)
{
    Design d;
    // The largest half extent, 2, becomes 1, so everything is halved to 1, 0.5 and 0.25. The side
    // faces now lie at two distances, hence two girdle tiers.
    d.resetToBlock(2, 1, 0.5);
    EXPECT_EQ(tierNames(d), "P1 G1 G2 T");
    EXPECT_TRUE(d.isClosed());
    EXPECT_NEAR(d.metrics.width, 1, 1e-9);
    EXPECT_NEAR(d.metrics.lOverW, 2, 1e-9);
    EXPECT_NEAR(d.metrics.hOverW, 0.5, 1e-9);
    EXPECT_NEAR(d.metrics.volumeOverW3, 1, 1e-6);
    EXPECT_TRUE(geometry_test::hasPoint(d, {1, 0.5, 0.25}));
    EXPECT_TRUE(geometry_test::hasPoint(d, {-1, -0.5, -0.25}));
}

TEST(Blank, BlankDropsAnEarlierPreview)
{
    Design d;
    d.resetToCube(1.0);
    // At 45 degrees this depth is the plane y + z = 1.5 on each side, below the cube's top edges
    // at 2, so the preview does cut new facets.
    geometry_test::setPendingTier(d, 45, {96, 24, 48, 72}, 1.0606602);
    d.previewCuts(true, true);
    ASSERT_FALSE(d.scratch->newFacets.empty());
    // A rebuild resets the scratch to a blank: the new facets of the old preview must not be
    // counted in the rebuilt design's metrics.
    d.rebuildFromCuts(false);
    EXPECT_EQ(d.metrics.crownFacetCount, 1);
    EXPECT_TRUE(geometry_test::metricsAreFresh(d));
}

TEST(Blank, InitialBlankAndBlankFaceTiers)
{
    CurrentDesignScope scope;
    scope.design.resetToCube(1.15f);
    EXPECT_TRUE(isInitialBlank());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(isBlankFaceTier(i)) << i;
    EXPECT_FALSE(isBlankFaceTier(-1));
    EXPECT_FALSE(isBlankFaceTier(3));
    EXPECT_FALSE(deleteTier(3, false));
    EXPECT_FALSE(deleteTier(-1, false));
    EXPECT_EQ(scope.design.tiers.size(), 3u);

    // The new table at 0.6 lies below the old one at 1.15 and replaces it, so the tier count stays
    // at three.
    geometry_test::cutTier(scope.design, 0, {96}, 0.6);
    ASSERT_EQ(tierNames(scope.design), "P1 G1 T");
    EXPECT_FALSE(isBlankFaceTier(2)); // the table at depth 0.6
    geometry_test::cutTier(scope.design, 45, {96}, 1.0);
    EXPECT_FALSE(isInitialBlank());
}
