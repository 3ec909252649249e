/*
 * Exercises how new cuts enter a stone. setPendingTier lists planes in pendingCuts, previewCuts
 * cuts them into d.scratch and leaves the faces in newFacets, and commitPreviewFacets brings those
 * into the design, where they join a matching tier or form a new one. Many expected values are
 * worked out by hand for a cube of half size 1. A preview must leave the design alone, and a
 * commit must leave the scratch equal to the design and free of new facets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/GeometrySeams.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/support/SeamScope.h"

using geometry_test::cutTier;
using geometry_test::metricsAreFresh;
using geometry_test::sameGeometry;
using geometry_test::setPendingTier;
using geometry_test::tierNames;

namespace {

const double CROWN_45_DEPTH = 1.0606602;            // 0.75·√2: the crown meets the girdle at z = 0.5
const double OCTAHEDRON_CROWN = 54.735610317245346; // atan √2
const double OCTAHEDRON_PAVILION = 180 - OCTAHEDRON_CROWN;
// The face x + y + z = 1 has the normal (1, 1, 1)/√3, so it lies 1/√3 ≈ 0.577 from the centre and
// passes through the corner (1, 0, 0).
const double OCTAHEDRON_DEPTH = 1 / std::sqrt(3.0);

int renderRequests = 0;

// A render panel that counts the renders asked of it.
struct CountingRenderPanel final : RenderRequestSeam {
    void requestRender() override { ++renderRequests; }
};

// Installs the counting render panel for one test.
struct RenderCallbackScope {
    RenderCallbackScope()
    {
        renderRequests = 0;
        seams.install<RenderRequestSeam>(&panel);
    }
    // Declared before seams: members are destroyed in reverse order, so the panel installed by
    // address still exists while seams is torn down.
    CountingRenderPanel panel;
    testing_support::SeamScope seams;
};

void makeOctahedron(Design& d)
{
    d.resetToCube(1.0);
    cutTier(d, OCTAHEDRON_CROWN, {12, 36, 60, 84}, OCTAHEDRON_DEPTH);
    cutTier(d, OCTAHEDRON_PAVILION, {12, 36, 60, 84}, OCTAHEDRON_DEPTH);
}

// The planes are x + z = 1.5 and its quarter turns, on a cube of width 2: crown height 0.5 / 2 =
// 0.25, table 1 / 2 = 0.5. The volume is 6 up to z = 0.5 plus 7/6 for the crown, so 7.1667 / 8 =
// 0.895833.
void expectCrown45Metrics(const DesignMetrics& m)
{
    EXPECT_NEAR(m.cOverW, 0.25, 1e-6);
    EXPECT_NEAR(m.tOverW, 0.5, 1e-6);
    EXPECT_NEAR(m.volumeOverW3, 0.895833, 1e-6);
}

} // namespace

TEST(Preview, EmptyPendingListLeavesScratchEqual)
{
    Design d;
    d.resetToCube(1.0);
    d.pendingCuts.clear();
    EXPECT_EQ(d.previewCuts(true, true), nullptr); // no render panel
    ASSERT_TRUE(d.scratch);
    EXPECT_TRUE(sameGeometry(d, *d.scratch));
    EXPECT_TRUE(d.scratch->newFacets.empty());
    EXPECT_EQ(d.scratch->markedPreviewBuffer.count, 0);
    EXPECT_EQ(d.scratch->previewBuffer.count, 0);
}

TEST(Preview, ACrownPreviewIsMeasuredWithItsNewFacets)
{
    Design d;
    d.resetToCube(1.0);
    setPendingTier(d, 45, {96, 24, 48, 72}, CROWN_45_DEPTH);
    d.previewCuts(true, true);
    const Design& s = *d.scratch;
    ASSERT_EQ(s.newFacets.size(), 4u);
    EXPECT_EQ(s.newFacets[0].mark, FACET_MARK_NEW);
    EXPECT_EQ(s.newFacets[1].mark, FACET_MARK_NONE);
    EXPECT_EQ(s.markedPreviewBuffer.count, 2); // one quadrilateral
    // The marked first facet goes to its own buffer; the other three quadrilaterals give 3 × 2 = 6
    // triangles here, and previewTriangles holds both groups, 2 + 6 = 8.
    EXPECT_EQ(s.previewBuffer.count, 6);
    EXPECT_EQ(s.previewTriangles.size(), 8u);
    expectCrown45Metrics(s.metrics);
    EXPECT_EQ(s.metrics.crownTierCount, 2u);
    EXPECT_EQ(s.metrics.crownFacetCount, 5);
    // The design itself is untouched by a preview.
    EXPECT_EQ(tierNames(d), "P1 G1 T");
    EXPECT_NEAR(d.metrics.volumeOverW3, 1, 1e-6);
}

TEST(Commit, AFourFacetCrownBecomesTheCrownTierOfAClosedMeasuredStone)
{
    Design d;
    d.resetToCube(1.0);
    cutTier(d, 45, {96, 24, 48, 72}, CROWN_45_DEPTH);
    EXPECT_EQ(tierNames(d), "P1 G1 T C1");
    ASSERT_EQ(d.tiers[3].facets.size(), 4u);
    EXPECT_NEAR(d.tiers[3].angle, 45, 1e-9);
    expectCrown45Metrics(d.metrics);
    EXPECT_TRUE(metricsAreFresh(d));
    EXPECT_TRUE(d.isClosed());
    // The scratch keeps the committed stone, without new facets or preview triangles.
    EXPECT_TRUE(d.scratch->newFacets.empty());
    EXPECT_TRUE(d.scratch->previewTriangles.empty());
    EXPECT_TRUE(sameGeometry(d, *d.scratch));
}

TEST(Commit, MetricsAreThoseOfTheCommittedStone)
{
    struct Case {
        const char* name;
        double angle;
        std::vector<double> teeth;
        double depth;
        bool normalise;
    };
    // Normalising has work in the table case alone: z from −1 to 0.6 is centred to ±0.8. The other
    // stones still reach 1 sideways, up and down.
    const Case cases[] = {
        {"crown", 45, {96, 24, 48, 72}, CROWN_45_DEPTH, false},
        {"crown normalised", 45, {96, 24, 48, 72}, CROWN_45_DEPTH, true},
        {"pavilion", 135, {12, 36, 60, 84}, 1.2, true},
        {"table", 0, {96}, 0.6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d;
        d.resetToCube(1.0);
        cutTier(d, c.angle, c.teeth, c.depth, c.normalise);
        EXPECT_TRUE(metricsAreFresh(d));
        EXPECT_TRUE(d.isClosed());
    }
}

TEST(Commit, Octahedron)
{
    Design d;
    makeOctahedron(d);
    EXPECT_EQ(tierNames(d), "P1 C1");
    ASSERT_EQ(d.tiers.size(), 2u);
    EXPECT_EQ(d.tiers[0].facets.size(), 4u);
    EXPECT_EQ(d.tiers[1].facets.size(), 4u);
    const Vec3d corners[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3d& c : corners)
        EXPECT_TRUE(geometry_test::hasPoint(d, c, 1e-6)) << c.x << " " << c.y << " " << c.z;
    for (const Tier& t : d.tiers)
        for (const Facet& f : t.facets)
            EXPECT_EQ(f.points.size(), 3u);
    EXPECT_NEAR(d.metrics.cOverW, 0.5, 1e-6);
    EXPECT_NEAR(d.metrics.pOverW, 0.5, 1e-6);
    // The octahedron's volume 4/3 over the cubed width 8 is 1/6.
    EXPECT_NEAR(d.metrics.volumeOverW3, 1.0 / 6, 1e-6);
    EXPECT_TRUE(d.isClosed());
    EXPECT_TRUE(metricsAreFresh(d));
}

TEST(Rebuild, OctahedronDropsFacetsShrunkToAPoint)
{
    // Rebuilding the octahedron from its cuts: the blank's top and bottom shrink to one point and
    // the girdle faces to lines; none of them may stay as a facet.
    Design d;
    makeOctahedron(d);
    Design committed(d);
    d.rebuildFromCuts(false);
    EXPECT_TRUE(sameGeometry(d, committed, 1e-7));
    EXPECT_TRUE(d.isClosed());
    d.rebuildFromCuts(true);
    EXPECT_EQ(d.tiers.size(), 2u);
    EXPECT_NEAR(d.metrics.volumeOverW3, 1.0 / 6, 1e-6);
}

TEST(Commit, DegeneratePlanesChangeNothing)
{
    struct Case {
        const char* name;
        double angle;
        double depth;
    };
    // Along these normals the cube ends at √2 for the 45° edge, √3 for the corner and 1 for a
    // face, so a plane at or beyond that distance cuts nothing. The last case would keep z ≤ −1.5,
    // which lies below the whole stone; the commit must then leave the stone as it was, not empty.
    const Case cases[] = {
        {"misses the stone", 45, 2.0},
        {"touches an edge", 45, std::sqrt(2.0)},
        {"touches a vertex", OCTAHEDRON_CROWN, std::sqrt(3.0)},
        {"coincides with the top face", 0, 1.0},
        {"coincides with a girdle face", 90, 1.0},
        {"removes everything", 0, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d;
        d.resetToCube(1.0);
        Design before(d);
        // Index 12 of 96 (45°) puts the vertex plane through the corner (1, −1, 1).
        cutTier(d, c.angle, {c.angle == OCTAHEDRON_CROWN ? 12.0 : 96.0}, c.depth, false);
        EXPECT_TRUE(sameGeometry(d, before, 1e-9));
        EXPECT_EQ(tierNames(d), "P1 G1 T");
        EXPECT_NEAR(d.metrics.volumeOverW3, 1, 1e-6);
    }
}

TEST(Commit, MatchingTierReceivesOnlyMissingFacets)
{
    Design d;
    d.resetToCube(1.0);
    cutTier(d, 45, {96, 48}, CROWN_45_DEPTH);
    ASSERT_EQ(tierNames(d), "P1 G1 T C1");
    ASSERT_EQ(d.tiers[3].facets.size(), 2u);
    // The whole ring at the same angle and depth: the two present facets are skipped.
    cutTier(d, 45, {96, 24, 48, 72}, CROWN_45_DEPTH);
    EXPECT_EQ(tierNames(d), "P1 G1 T C1");
    // Of the whole ring, teeth 24 and 72 are added, 2 + 2 = 4. Taking all four again would leave
    // coplanar duplicates, and a separate tier would show up as C2.
    EXPECT_EQ(d.tiers[3].facets.size(), 4u);
    expectCrown45Metrics(d.metrics);
}

TEST(Commit, NeverMergesIntoAHiddenTier)
{
    Design d;
    d.resetToCube(1.0);
    cutTier(d, 45, {96, 48}, CROWN_45_DEPTH);
    d.tiers[3].visible = 0;
    d.rebuildFromCuts(false);
    ASSERT_EQ(d.tiers.size(), 4u);
    cutTier(d, 45, {24, 72}, CROWN_45_DEPTH);
    ASSERT_EQ(d.tiers.size(), 5u);
    int visibleCrown = 0;
    for (const Tier& t : d.tiers)
        if (std::fabs(t.angle - 45) < 1e-6 && t.visible) {
            // The hidden tier has the same angle and depth, but facets merged into it would drop
            // out of the stone, so the two new ones need a visible tier of their own.
            ++visibleCrown;
            EXPECT_EQ(t.facets.size(), 2u);
        }
    EXPECT_EQ(visibleCrown, 1);
}

TEST(Commit, WithoutNewFacetsDoesNothing)
{
    Design d;
    d.resetToCube(1.0);
    d.tiers[0].setInstructions("kept");
    // resetToCube ended with a preview that found no new facets, so the commit has to return
    // without touching notes or mesh.
    d.commitPreviewFacets(true, true);
    EXPECT_STREQ(d.tiers[0].instructions, "kept");
    EXPECT_TRUE(d.meshVertices != nullptr);
}

TEST(Commit, RecutTierKeepsItsPlaceNoteAndFrosting)
{
    struct Case {
        const char* name;
        int editedIndex;
        bool earlierTierGone; // the backup tier before the edited one is no longer in the stone
        int recutPlace;
    };
    // The design: P1 G1 T C1 (45°) C2 (60°) C3 (15°).
    const Case cases[] = {
        {"first tier", 0, false, 0},
        {"next to the first", 1, false, 1},
        {"middle tier", 3, false, 3},
        {"last tier", 5, false, 5},
        // The search for an earlier tier that survived reaches the first tier.
        {"only the first tier survives before it", 2, true, 2},
        {"search passes a vanished tier", 4, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d;
        d.resetToCube(1.0);
        cutTier(d, 45, {96, 24, 48, 72}, 1.3);
        cutTier(d, 60, {12, 36, 60, 84}, 1.35);
        cutTier(d, 15, {6, 18, 30, 42, 54, 66, 78, 90}, 1.08);
        ASSERT_EQ(tierNames(d), "P1 G1 T C1 C2 C3");
        Tier& edited = d.tiers[size_t(c.editedIndex)];
        edited.setInstructions("polish last");
        edited.facets[0].frosting = 0.5f;
        // A copy, because edited refers into d.tiers and the erase below moves or destroys that
        // element.
        const Tier editedCopy(edited);

        // The screens keep a backup when the re-cut begins and take the tier out of the design.
        Design backup(d);
        // A 20° tier that the design does not have replaces the neighbour, so the search for a
        // surviving predecessor has to step back past it.
        if (c.earlierTierGone)
            backup.tiers[size_t(c.editedIndex - 1)] = geometry_test::planeTier(20, {0}, 0.3);
        // The context points to backup, which therefore has to live until cutTier returns. The
        // design has lost the tier by then, so its note and frosting come from the backup.
        DesignEditContext edit;
        edit.editedTierIndex = c.editedIndex;
        edit.tierEditBackup = &backup;
        d.tiers.erase(d.tiers.begin() + c.editedIndex);
        d.rebuildFromCutsLocked(false);

        // Facets store degrees and cutTier takes teeth: 45° × 96 / 360 = 12.
        std::vector<double> teeth;
        for (const Facet& f : editedCopy.facets)
            teeth.push_back(f.indexAngle * d.gear / 360.0);
        // A slightly different depth, so that no existing tier receives the facets.
        cutTier(d, editedCopy.angle, teeth, tierDepth(editedCopy) - 0.01, false, &edit);

        // Names follow the places, so the list reads the same in each case. In the last one the
        // search goes back from the vanished 45° tier to T, and the 60° tier lands at place 3 as
        // the new C1.
        EXPECT_EQ(tierNames(d), "P1 G1 T C1 C2 C3");
        const Tier& recut = d.tiers[size_t(c.recutPlace)];
        EXPECT_NEAR(recut.angle, editedCopy.angle, 1e-9);
        EXPECT_STREQ(recut.instructions, "polish last");
        EXPECT_EQ(recut.facets.size(), editedCopy.facets.size());
        EXPECT_FLOAT_EQ(recut.facets[0].frosting, 0.5f);
        for (size_t i = 0; i < d.tiers.size(); ++i)
            EXPECT_EQ(d.tiers[i].id, int(i + 1));
    }
}

TEST(Preview, MarkedBufferStopsAtCapacityLessOne)
{
    // A marked facet of many points: a tier of 96 planes around the girdle turns the cube into a
    // 96-gon prism, then one marked table plane of 96 points needs 94 triangles.
    Design d;
    d.resetToCube(1.0);
    std::vector<double> teeth;
    for (int i = 0; i < 96; ++i)
        teeth.push_back(i + 0.5);
    // The prism's corners reach 0.9 / cos 1.875° ≈ 0.9005, short of the cube's sides at 1, so the
    // 96 new planes alone form the outline.
    cutTier(d, 90, teeth, 0.9);
    setPendingTier(d, 0, {96}, 0.5);
    d.previewCuts(true, true);
    const Design& s = *d.scratch;
    ASSERT_EQ(s.newFacets.size(), 1u);
    EXPECT_EQ(s.newFacets[0].points.size(), 96u);
    EXPECT_EQ(s.markedPreviewBuffer.count, MARKED_PREVIEW_CAPACITY - 1);
    EXPECT_EQ(s.previewTriangles.size(), 94u);
}

TEST(Preview, BoundingRadiusHoldsThePreviewedCulet)
{
    // A short octagonal column: a previewed pavilion meets at the culet (0, 0, −1), the farthest
    // point of the new stone, which lies on the new facets alone.
    Design d;
    d.resetToCube(1.0);
    cutTier(d, 90, {6, 18, 30, 42, 54, 66, 78, 90}, 0.3);
    cutTier(d, 0, {96}, 0.1);
    // At 45° a depth of √0.5 meets the axis at √0.5 / cos 45° = 1, hence the culet at z = −1.
    setPendingTier(d, 135, {12, 36, 60, 84}, std::sqrt(0.5));
    d.previewCuts(true, true);
    const Design& s = *d.scratch;
    ASSERT_EQ(s.newFacets.size(), 4u);
    float meshLargest = 0;
    for (const MeshTriangle& t : s.mesh)
        for (const Vec3f& v : {t.vertex0, t.vertex1, t.vertex2})
            meshLargest = std::max(meshLargest, lengthSquared(v));
    // Guards the premise: if the mesh alone reached 1, the radius check below would pass without
    // the new facets. Its farthest corner, about (0.325, 0, −0.770), gives roughly 0.70.
    ASSERT_LT(meshLargest, 0.9f);
    EXPECT_NEAR(s.maxSquaredRadius, 1.0f, 1e-5f);
}

TEST(Preview, RenderIsRequestedOnlyForNewFacets)
{
    RenderCallbackScope scope;
    Design d;
    d.resetToCube(1.0); // ends with a preview without new facets
    EXPECT_EQ(renderRequests, 0);
    setPendingTier(d, 45, {96}, CROWN_45_DEPTH);
    EXPECT_EQ(d.previewCuts(true, true), d.scratch.get());
    EXPECT_EQ(renderRequests, 1);
    EXPECT_EQ(d.previewCuts(false, true), nullptr);
    EXPECT_EQ(renderRequests, 1);
    setPendingTier(d, 45, {96}, 5.0); // misses
    // The scratch comes back although nothing new was found, so the returned pointer is no sign of
    // a new facet; the unchanged count is.
    EXPECT_EQ(d.previewCuts(true, true), d.scratch.get());
    EXPECT_EQ(renderRequests, 1);
}

TEST(Preview, VertexTouchGivesNoFacet)
{
    Design d;
    d.resetToCube(1.0);
    setPendingTier(d, OCTAHEDRON_CROWN, {12}, std::sqrt(3.0));
    d.previewCuts(true, true);
    EXPECT_TRUE(d.scratch->newFacets.empty());
}

TEST(Preview, WithoutBuffersLeavesNoStaleTriangles)
{
    Design d;
    d.resetToCube(1.0);
    setPendingTier(d, 45, {96, 24, 48, 72}, CROWN_45_DEPTH);
    d.previewCuts(true, true);
    ASSERT_FALSE(d.scratch->previewTriangles.empty());
    d.pendingCuts.clear();
    // Even with both arguments false the call has to clear what the last preview left, or
    // rotatedTriangles would add eight old triangles to the cube's twelve.
    d.previewCuts(false, false);
    const Design& s = *d.scratch;
    EXPECT_TRUE(s.newFacets.empty());
    EXPECT_TRUE(s.previewTriangles.empty());
    EXPECT_EQ(s.markedPreviewBuffer.count, 0);
    EXPECT_EQ(s.previewBuffer.count, 0);
    std::vector<MeshTriangle> out;
    d.scratch->rotatedTriangles(0, 0, out);
    EXPECT_EQ(out.size(), d.mesh.size());
}
