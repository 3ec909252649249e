// The design transforms on small cut designs: girdle thickness, tangent ratios, rotation,
// stretch, split and stretch, upside down and mirror.
#include "core/geometry/Transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CutTestDesigns.h"
#include "core/model/AngleConvention.h"

namespace {

using cut_test::addPlaneTier;
using cut_test::allPoints;

// Makes a design current for the free functions and measures after an APPLY.
class TransformsTest : public ::testing::Test {
protected:
    // The fixture owns the design and currentDesign only borrows its address, so the pointer is
    // set after the move. A test may call this several times; each call frees the previous design,
    // so pointers into its tiers must not be kept across calls.
    void use(std::unique_ptr<Design> made)
    {
        design = std::move(made);
        currentDesign = design.get();
    }
    // Runs before the fixture's members are destroyed, so currentDesign is cleared while the
    // design it points to still exists.
    void TearDown() override { currentDesign = nullptr; }

    // Returns the first tier whose name matches exactly, or null when there is none, which is why
    // callers assert on the result before using it. The pointer leads into d.tiers and holds only
    // as long as that vector is left alone.
    const Tier* tierNamed(const Design& d, const char* name) const
    {
        for (const Tier& tier : d.tiers)
            if (std::string(tier.name) == name)
                return &tier;
        return nullptr;
    }

    std::unique_ptr<Design> design;
};

// Points are paired by their position in what allPoints returns, so the same stone with its tiers
// or corners in another order fails. The size check stops the helper before the loop could index
// past the shorter list. A tolerance of 0 demands equal coordinates.
void expectSamePoints(const Design& a, const Design& b, double tolerance)
{
    std::vector<Vec3d> pa = allPoints(a), pb = allPoints(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_NEAR(pa[i].x, pb[i].x, tolerance);
        EXPECT_NEAR(pa[i].y, pb[i].y, tolerance);
        EXPECT_NEAR(pa[i].z, pb[i].z, tolerance);
    }
}

// The tolerance applies to the quotient, not to the value: with a step of 45 degrees, 1e-9 allows
// an error of 4.5e-8 degrees. Negative values and zero work too, since only the distance to the
// nearest whole number counts.
bool isMultipleOf(double value, double step)
{
    double k = value / step;
    return std::fabs(k - std::round(k)) < 1e-9;
}

TEST_F(TransformsTest, PointSetContainsUsesStrictBoxOfAThousandth)
{
    std::vector<Vec3d> set {{1, 2, 3}};
    EXPECT_TRUE(pointSetContains({1.0009, 2, 3}, set));
    EXPECT_FALSE(pointSetContains({1.0011, 2, 3}, set));
    EXPECT_FALSE(pointSetContains({1, 2, 3}, {}));
}

TEST_F(TransformsTest, ContinuousGirdleAndLevelGirdlePreconditions)
{
    use(cut_test::cubeWithCrown());
    EXPECT_TRUE(design->hasContinuousGirdle());
    EXPECT_TRUE(design->prepareTangentScale());
    // The girdle runs from -1.0 to 0.5, a height of 1.5; on a stone 2 wide that is the girdle
    // ratio of 0.75 that the thickness test below starts from.
    EXPECT_NEAR(design->crownBaseZ, 0.5, 1e-12);
    EXPECT_NEAR(design->pavilionTopZ, -1.0, 1e-12);

    auto octahedron = cut_test::octahedron();
    EXPECT_FALSE(octahedron->hasContinuousGirdle()) << "crown meets pavilion at a sharp edge";
    EXPECT_TRUE(octahedron->prepareTangentScale()) << "but the shared points are level";

    // One pavilion facet moved out: the crown facet above it reaches down below the others,
    // so the points where crown meets pavilion no longer lie at one height.
    auto tilted = cut_test::cube();
    // Distance from the centre of the planes of an octahedron with corners at 1. Where crown and
    // pavilion planes share this depth they meet at z = 0.
    const double depth = 1.0 / std::sqrt(3.0);
    addPlaneTier(*tilted, cut_test::OCTAHEDRON_CROWN_ANGLE, {45, 135, 225, 315}, depth);
    addPlaneTier(*tilted, cut_test::OCTAHEDRON_PAVILION_ANGLE, {135, 225, 315}, depth);
    // With s the sum of the horizontal coordinates towards index 45, the crown plane is s + z = 1
    // and this one s - z = 0.8 * sqrt(3) = 1.386. They meet at z = (1 - 1.386) / 2 = -0.193, while
    // the other three pairs still meet at 0.
    addPlaneTier(*tilted, cut_test::OCTAHEDRON_PAVILION_ANGLE, {45}, 0.8);
    cut_test::recut(*tilted);
    EXPECT_FALSE(tilted->prepareTangentScale());
}

TEST_F(TransformsTest, GirdleThicknessMovesTheCrown)
{
    use(cut_test::cubeWithCrown());
    ASSERT_NEAR(design->metrics.girdleOverW, 0.75, 1e-9);
    ASSERT_TRUE(design->hasContinuousGirdle());

    // The current ratio moves nothing.
    design->previewGirdleThickness(0.75);
    expectSamePoints(*design->scratch, *design, 1e-12);

    // Only the crown moves: it sinks by a quarter of the width and keeps its height of 0.25. The
    // volume is 0.5 for the box plus 0.25 / 3 * (1 + 0.25 + 0.5) = 0.145833 for a crown that
    // tapers to a table half as wide.
    design->previewGirdleThickness(0.5);
    design->applyPreview();
    EXPECT_NEAR(design->metrics.girdleOverW, 0.5, 1e-6);
    EXPECT_NEAR(design->metrics.cOverW, 0.25, 1e-6);
    EXPECT_NEAR(design->metrics.volumeOverW3, 0.645833, 1e-6);
    EXPECT_TRUE(design->isClosed());
}

TEST_F(TransformsTest, TangentRatiosOnTheOctahedron)
{
    use(cut_test::octahedron());
    ASSERT_TRUE(design->prepareTangentScale());

    // Ratios of 1 leave every tangent as it is, so the preview must match the design up to
    // rounding.
    design->previewTangentRatios(1, 1);
    expectSamePoints(*design->scratch, *design, 1e-9);

    // The pavilion ratio comes first, the crown ratio second. A pavilion angle of 125.2644 slopes
    // 54.7356 degrees from the horizontal, with tangent sqrt(2); doubled to 2.828 this gives
    // 70.5288 degrees, hence the tier angle 109.4712.
    design->previewTangentRatios(2, 1);
    EXPECT_EQ(design->pavilionRatio, 2.0);
    EXPECT_EQ(design->crownRatio, 1.0);
    design->applyPreview();
    bool sawPavilion = false;
    for (const Tier& tier : design->tiers) {
        if (tier.angle <= 90)
            continue;
        sawPavilion = true;
        EXPECT_NEAR(tier.angle, 109.4712, 1e-4);
    }
    // Without this the loop would pass on a design that has no tier above 90 degrees.
    EXPECT_TRUE(sawPavilion);
    EXPECT_NEAR(design->metrics.pOverW, 1.0, 1e-6);
    EXPECT_NEAR(design->metrics.cOverW, 0.5, 1e-6);
    // The girdle outline is a square with diagonal 1, so its area is 0.5; two pyramids of heights
    // 1.0 and 0.5 on it give 0.5 * 1.5 / 3 = 0.25.
    EXPECT_NEAR(design->metrics.volumeOverW3, 0.25, 1e-6);

    // CANCEL shows the design again.
    design->previewTangentRatios(0.5, 3);
    design->beginPreview();
    expectSamePoints(*design->scratch, *design, 0);
}

// Guide tiers without points take their new angle straight from the formula: 90 stays 90 and
// pavilion angles stay below 180.
TEST_F(TransformsTest, TangentRatioAngleOfEmptyGuideTiers)
{
    // Angles below 90 scale their tangent by the crown ratio, those above 90 by the pavilion
    // ratio. Above 90 the tangent is negative, so atan returns a negative angle and 180 brings it
    // back: 139 has tangent -0.869, doubled -1.739, atan -60.1, result 119.9.
    struct Case {
        double angle, pavilionRatio, crownRatio, expected;
    } cases[] = {
        {90.0, 2.0, 1.0, 90.0},
        {90.0, 0.5, 3.0, 90.0},
        {139.0, 2.0, 1.0, 180.0 + std::atan(2.0 * std::tan(139.0 * M_PI / 180)) * 180 / M_PI},
        {125.26439, 2.0, 1.0, 109.4712},
        {35.0, 1.0, 0.5, std::atan(0.5 * std::tan(35.0 * M_PI / 180)) * 180 / M_PI},
        {0.0, 1.0, 2.0, 0.0},
    };
    // Checks two of the computed expectations against plain numbers, so that a slip in the table's
    // own formula shows up.
    EXPECT_NEAR(cases[2].expected, 119.9, 0.05);
    EXPECT_NEAR(cases[4].expected, 19.3, 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        use(cut_test::octahedron());
        // The guide is added before prepareTangentScale and goes to the end of the tier list,
        // which is why back() finds it in the preview; the assertion on its guide flag confirms
        // that.
        addPlaneTier(*design, c.angle, {0}, 0.5, true);
        ASSERT_TRUE(design->prepareTangentScale());
        design->previewTangentRatios(c.pavilionRatio, c.crownRatio);
        const Tier& guide = design->scratch->tiers.back();
        ASSERT_TRUE(guide.guide);
        EXPECT_NEAR(guide.angle, c.expected, 1e-4);
    }
}

TEST_F(TransformsTest, RotateStepTurnsCrownAndPavilionByTeeth)
{
    Design stone;
    stone.gear = 96;
    addPlaneTier(stone, 40.0, {355.0, 90.0}, 0.8);
    addPlaneTier(stone, 140.0, {5.0, 90.0}, 0.8);
    Facet& crownFacet = stone.tiers[0].facets[0];
    // This stone is never cut, so one corner is set by hand to show that polygons turn along with
    // normals and index angles.
    crownFacet.points = {{0.0, -1.0, 0.5}};
    stone.rotateCrownPavilion(2, 2);
    EXPECT_NEAR(stone.tiers[0].facets[0].indexAngle, 2.5, 1e-12);
    EXPECT_NEAR(stone.tiers[0].facets[1].indexAngle, 97.5, 1e-12);
    EXPECT_NEAR(stone.tiers[1].facets[0].indexAngle, 357.5, 1e-12);
    EXPECT_NEAR(stone.tiers[1].facets[1].indexAngle, 82.5, 1e-12);
    // Counterclockwise seen from +z by 7.5 degrees.
    const Vec3d& p = stone.tiers[0].facets[0].points[0];
    EXPECT_NEAR(p.x, std::sin(7.5 * M_PI / 180), 1e-12);
    EXPECT_NEAR(p.y, -std::cos(7.5 * M_PI / 180), 1e-12);
    // Normals and index angles still agree.
    for (const Tier& tier : stone.tiers) {
        for (const Facet& facet : tier.facets) {
            Vec3d expected;
            anglesToNormal(tier.angle, facet.indexAngle, expected);
            EXPECT_NEAR(facet.normal.x, expected.x, 1e-12);
            EXPECT_NEAR(facet.normal.y, expected.y, 1e-12);
        }
    }
}

TEST_F(TransformsTest, RotatePreviewRecutsAClosedStone)
{
    use(cut_test::eightFoldStone());
    previewRotateCrownPavilion(*design, 2, 0);
    const Design& preview = *design->scratch;
    EXPECT_TRUE(preview.isClosed());
    const Tier* crown = tierNamed(preview, "C1");
    ASSERT_NE(crown, nullptr);
    // The crown facets start at 30 plus multiples of 45 degrees; two teeth of 3.75 move them to
    // 37.5.
    for (const Facet& facet : crown->facets)
        EXPECT_TRUE(isMultipleOf(facet.indexAngle - 37.5, 45.0)) << facet.indexAngle;

    // A preview starts from the design and not from the preceding preview: zero teeth after two
    // must give the design back exactly.
    previewRotateCrownPavilion(*design, 0, 0);
    expectSamePoints(*design->scratch, *design, 0);

    previewRotateCrownPavilion(*design, 1, 1);
    applyRotateCrownPavilion(*design);
    EXPECT_TRUE(design->isClosed());
    const Tier* pavilion = tierNamed(*design, "P2"); // P1 is the culet
    ASSERT_NE(pavilion, nullptr);
    ASSERT_EQ(pavilion->facets.size(), 8u);
    // One tooth turns the pavilion the other way from the crown: 30 - 3.75 = 26.25.
    for (const Facet& facet : pavilion->facets)
        EXPECT_TRUE(isMultipleOf(facet.indexAngle - 26.25, 45.0)) << facet.indexAngle;
}

// L/W is the longer side over the shorter, so 2 and 0.5 both give 2 and only the extents tell the
// direction. The volume of 2 for factor 0.5 shows that y is doubled; halving x instead would give
// 0.5 / 0.125 = 4.
TEST_F(TransformsTest, StretchTheCube)
{
    struct Case {
        double factor;
    } cases[] = {{2.0}, {0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        use(cut_test::cube());
        previewStretch(*design, c.factor, false);
        applyStretch(*design);
        EXPECT_NEAR(design->metrics.lOverW, 2.0, 1e-9);
        EXPECT_NEAR(design->metrics.volumeOverW3, 2.0, 1e-6);
        const bool longInX = design->metrics.maxX - design->metrics.minX > design->metrics.maxY - design->metrics.minY;
        EXPECT_EQ(longInX, c.factor > 1);
    }
    use(cut_test::cube());
    // A factor of 1 leaves the cube untouched even with snapping on, and cancelling keeps the
    // scratch copy equal to the design.
    previewStretch(*design, 1.0, true);
    expectSamePoints(*design->scratch, *design, 0);
    cancelStretch(*design);
    expectSamePoints(*design->scratch, *design, 0);
}

// The step of 3.75 degrees is one tooth of a 96 gear. The flag any keeps the test from passing on
// a preview without facets.
TEST_F(TransformsTest, StretchWithSnappingPutsEveryFacetOnATooth)
{
    use(cut_test::eightFoldStone());
    previewStretch(*design, 1.3, true);
    bool any = false;
    for (const Tier& tier : design->scratch->tiers) {
        for (const Facet& facet : tier.facets) {
            any = true;
            EXPECT_TRUE(isMultipleOf(facet.indexAngle, 3.75)) << facet.indexAngle;
        }
    }
    EXPECT_TRUE(any);
}

TEST_F(TransformsTest, SplitAndStretchPullsTheHalvesApart)
{
    use(cut_test::cube());
    previewElongate(*design, 0.0);
    expectSamePoints(*design->scratch, *design, 0);

    // The distance is in widths here: the cube's length of 1 grows by 0.5. The negative distance
    // further down lengthens the stone along y instead of x, so its sign picks the axis and its
    // size the growth.
    previewElongate(*design, 0.5);
    applyElongate(*design);
    EXPECT_NEAR(design->metrics.lOverW, 1.5, 1e-6);
    EXPECT_TRUE(design->isClosed());

    use(cut_test::eightFoldStone());
    const double before = design->metrics.lOverW;
    previewElongate(*design, -0.4);
    applyElongate(*design);
    EXPECT_GT(design->metrics.lOverW, before + 0.1);
    EXPECT_GT(design->metrics.maxY - design->metrics.minY, design->metrics.maxX - design->metrics.minX);
    EXPECT_TRUE(design->isClosed());
}

TEST_F(TransformsTest, FlipReadsIndexAnglesFromTheMirroredNormals)
{
    use(cut_test::eightFoldStone());
    const Tier* crownBefore = tierNamed(*design, "C1");
    ASSERT_NE(crownBefore, nullptr);
    const double crownAngle = crownBefore->angle;
    {
        // The flip runs with the design's lock held; the braces release it before the checks read
        // the result.
        MutexGuard guard(design->lock);
        design->flipUpsideDown();
    }
    bool sawFormerCrown = false;
    for (const Tier& tier : design->tiers) {
        for (const Facet& facet : tier.facets) {
            double tierAngle = 0, index = 0;
            normalToAngles(facet.normal, tierAngle, index);
            if (tier.angle > 89.99 && tier.angle < 90.01)
                continue;
            EXPECT_NEAR(facet.indexAngle, index, 1e-9) << tier.name;
            Vec3d expected;
            anglesToNormal(tier.angle, facet.indexAngle, expected);
            EXPECT_NEAR(facet.normal.x, expected.x, 1e-9) << tier.name;
            EXPECT_NEAR(facet.normal.y, expected.y, 1e-9) << tier.name;
        }
        // The former crown is recognised by its supplementary angle, not by its name C1.
        if (std::fabs(tier.angle - (180.0 - crownAngle)) < 1e-9) {
            sawFormerCrown = true;
            // The crown facet at index 30 is now a pavilion facet at 330; sorted by index.
            ASSERT_EQ(tier.facets.size(), 8u);
            // Mirroring turns 30, 75, ..., 345 into 330, 285, ..., 15, so 15 comes first once
            // sorted. The strict comparison below also rules out two facets at one index.
            EXPECT_NEAR(tier.facets.front().indexAngle, 15.0, 1e-9);
            for (std::size_t k = 1; k < tier.facets.size(); ++k)
                EXPECT_LT(tier.facets[k - 1].indexAngle, tier.facets[k].indexAngle);
        }
    }
    EXPECT_TRUE(sawFormerCrown);
}

TEST_F(TransformsTest, FlippingTwiceRestoresTheDesign)
{
    use(cut_test::eightFoldStone());
    {
        MutexGuard guard(design->lock);
        // Depths and metrics are compared later, so the design is centred and scaled before the
        // copy is taken. The mesh is built after those moves and the metrics last, as they are
        // measured on it.
        design->centreVertically();
        design->normalizeScale();
        design->buildMesh();
        design->computeMetrics();
    }
    Design original(*design);
    {
        MutexGuard guard(design->lock);
        design->flipUpsideDown();
        design->flipUpsideDown();
    }
    ASSERT_EQ(design->tiers.size(), original.tiers.size());
    for (const Tier& before : original.tiers) {
        SCOPED_TRACE(before.name);
        // Tiers are matched by name, so their order may differ, but facets are matched by position
        // and must come back in the same order. Corners are compared by number only.
        const Tier* after = tierNamed(*design, before.name);
        ASSERT_NE(after, nullptr);
        EXPECT_NEAR(after->angle, before.angle, 1e-9);
        EXPECT_NEAR(after->depth, before.depth, 1e-9);
        ASSERT_EQ(after->facets.size(), before.facets.size());
        for (std::size_t k = 0; k < before.facets.size(); ++k) {
            EXPECT_NEAR(after->facets[k].indexAngle, before.facets[k].indexAngle, 1e-9);
            EXPECT_NEAR(after->facets[k].normal.z, before.facets[k].normal.z, 1e-12);
            ASSERT_EQ(after->facets[k].points.size(), before.facets[k].points.size());
        }
    }
    // Measured on the 32-bit mesh.
    EXPECT_NEAR(design->metrics.volumeOverW3, original.metrics.volumeOverW3, 1e-6);
    EXPECT_NEAR(design->metrics.cOverW, original.metrics.cOverW, 1e-6);
    EXPECT_NEAR(design->metrics.pOverW, original.metrics.pOverW, 1e-6);
    EXPECT_TRUE(design->isClosed());
}

TEST_F(TransformsTest, MirrorReversesIndexOrder)
{
    use(cut_test::cube());
    // Facets at 0 and 30 are not symmetric, so the mirror is visible: 30 becomes 330, while 0 must
    // stay 0 and not turn into 360.
    addPlaneTier(*design, 40.0, {0, 30}, 0.95);
    cut_test::recut(*design);
    {
        MutexGuard guard(design->lock);
        design->reverseIndexOrder();
    }
    const Tier* crown = tierNamed(*design, "C1");
    ASSERT_NE(crown, nullptr);
    ASSERT_EQ(crown->facets.size(), 2u);
    EXPECT_NEAR(crown->facets[0].indexAngle, 0.0, 1e-9);
    EXPECT_NEAR(crown->facets[1].indexAngle, 330.0, 1e-9);
    EXPECT_TRUE(design->isClosed());
    // The design's own mesh follows the mirrored polygons.
    Design fresh(*design);
    // Rebuilding the copy's mesh and metrics must change neither the triangle count nor minX,
    // compared exactly, which shows that reverseIndexOrder leaves both up to date.
    fresh.buildMesh();
    fresh.computeMetrics();
    EXPECT_EQ(design->mesh.size(), fresh.mesh.size());
    EXPECT_EQ(design->metrics.minX, fresh.metrics.minX);
}

} // namespace
