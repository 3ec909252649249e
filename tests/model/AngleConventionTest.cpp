/*
 * Checks the conversion between a facet's tier and index angles and its normal, the rule that
 * sorts tiers into crown and pavilion, and the count of facets that fall between gear teeth. Known
 * normals are tested first, then a sweep of angles goes to a normal and back. The gear count takes
 * no design argument but reads the global currentDesign, so that test has to set the global before
 * calling and clear it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

namespace {

// At the same index, tiers 41 and 139 give x of opposite sign, so the index runs the other way
// round on the two sides. The z part is the cosine of the tier: 0.754710 at 41 and -0.754710 at
// 139.
TEST(AngleConvention, WorkedNormals)
{
    struct Case {
        double tier, index;
        Vec3d normal;
    } cases[] = {
        {41, 11.25, {0.127991, -0.643453, 0.754710}},
        {139, 11.25, {-0.127991, -0.643453, -0.754710}},
        {90, 0, {0, -1, 0}},
        {90, 90, {-1, 0, 0}},
        {90, 180, {0, 1, 0}},
        {90, 270, {1, 0, 0}},
        {40, 0, {0, -std::sin(40 * M_PI / 180), std::cos(40 * M_PI / 180)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tier << " / " << c.index);
        Vec3d n;
        anglesToNormal(c.tier, c.index, n);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6);
        EXPECT_NEAR(n.y, c.normal.y, 1e-6);
        EXPECT_NEAR(n.z, c.normal.z, 1e-6);

        // The way back starts from the computed normal, not from the six-decimal table, which is
        // why 1e-9 can be asked here and 1e-6 above.
        double tier = -1, index = -1;
        double returned = normalToAngles(n, tier, index);
        EXPECT_EQ(returned, index);
        EXPECT_NEAR(tier, c.tier, 1e-9);
        EXPECT_NEAR(index, c.index, 1e-9);
    }
}

TEST(AngleConvention, RoundTripsOverBothSides)
{
    // 89.989 and 89.99 lie on either side of the switch to the pavilion, where the index changes
    // direction; both functions must switch at the same tier.
    for (double tier : {1.0, 30.0, 45.0, 89.989, 89.99, 90.0, 120.0, 179.0})
        for (double index = 0; index < 360; index += 7.5) {
            Vec3d n;
            anglesToNormal(tier, index, n);
            double t, i;
            normalToAngles(n, t, i);
            ASSERT_NEAR(t, tier, 1e-9) << tier << " " << index;
            ASSERT_NEAR(i, index, 1e-9) << tier << " " << index;
            ASSERT_LT(i, 360.0);
        }
}

TEST(AngleConvention, TablesAndFlatBottomsHaveIndexZero)
{
    // With x and y both zero the index is undefined, and atan2 answers half a turn for some signed
    // zeros. The result must be 0 for these signs too.
    for (Vec3d n : {Vec3d {0, 0, 1}, Vec3d {-0.0, -0.0, 1}, Vec3d {0, -0.0, -1}, Vec3d {-0.0, 0, -1}}) {
        double tier, index;
        normalToAngles(n, tier, index);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(tier, n.z > 0 ? 0 : 180);
    }
}

TEST(AngleConvention, SideBoundary)
{
    EXPECT_TRUE(isPavilionSide(89.99));
    EXPECT_FALSE(isPavilionSide(89.989));
    EXPECT_TRUE(isPavilionSide(90));
}

TEST(CountOffGearFacets, CountsFacetsBetweenTeeth)
{
    Design design;
    currentDesign = &design;
    int32_t count = -1;
    float mean = -1;
    countOffGearFacets(96, count, mean);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mean, 0);

    Tier tier;
    // A gear of 96 has a tooth every 3.75 degrees: 3.75 is tooth 1, while 5.625 is 1.5 teeth and
    // so half a tooth off. The mean of 0.5 leaves out the facet that sits on its tooth.
    for (double index : {3.75, 5.625}) {
        Facet f;
        f.indexAngle = index;
        tier.facets.push_back(f);
    }
    tier.visible = 0; // hidden tiers count too
    design.tiers.push_back(tier);
    countOffGearFacets(96, count, mean);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(mean, 0.5f);
    // The design is local to this test, so the global would dangle after the return.
    currentDesign = nullptr;
}

} // namespace
