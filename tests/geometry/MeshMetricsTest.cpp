/*
 * Checks what Design derives from its facets: the triangle mesh with its flat arrays, scale and
 * centre, proportions, tier names, symmetry counts and rotated triangles. Many cases start from
 * the cube of half size 1, whose tiers are bottom, girdle and top, change fields by hand and then
 * call the one step under test. A hand edit reaches the mesh or the metrics when that step runs,
 * not before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/Symmetry.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"

using geometry_test::cutTier;
using geometry_test::tierNames;

TEST(Mesh, ArraysFollowTheTriangles)
{
    Design d;
    d.resetToCube(1.0);
    ASSERT_EQ(d.mesh.size(), 12u);
    for (size_t i = 0; i < d.mesh.size(); ++i) {
        const MeshTriangle& t = d.mesh[i];
        // Each triangle takes nine floats in the vertex and normal arrays and six in the texture
        // array: offset 3 is the x of its second corner, 8 the z of the third corner's normal, 5
        // the last texture value.
        EXPECT_EQ(d.meshVertices[i * 9 + 3], t.vertex1.x);
        EXPECT_EQ(d.meshNormals[i * 9 + 8], t.normal.z);
        EXPECT_EQ(d.meshTexCoords[i * 6 + 5], 30.0f / 512);
        EXPECT_FLOAT_EQ(t.planeOffset, -1);
        EXPECT_EQ(t.tableFlag, t.normal.z > 0.999f ? 1 : 0);
        EXPECT_EQ(t.octantMask, 0u);
        // Measured from the centroid, not from a corner: half of a 2 × 2 face gives (4/3)² +
        // (2/3)² = 20/9.
        EXPECT_FLOAT_EQ(t.radiusSquared,
                        std::max({lengthSquared(t.vertex0 - t.centroid), lengthSquared(t.vertex1 - t.centroid),
                                  lengthSquared(t.vertex2 - t.centroid)}));
    }
    // Hidden tiers are not meshed.
    d.tiers[0].visible = 0;
    // Setting the flag leaves the mesh as it was; building it again drops the bottom's two
    // triangles, 12 − 2.
    d.buildMesh();
    EXPECT_EQ(d.mesh.size(), 10u);
}

TEST(Normalise, ScaleAndCentre)
{
    Design d;
    d.resetToCube(1.0);
    for (Tier& t : d.tiers)
        for (Facet& f : t.facets)
            for (Vec3d& p : f.points)
                p.z = p.z < 0 ? -2.5 : 0.5;
    d.tiers[0].depth = 2.5;
    // The largest coordinate, 2.5, becomes 1: the factor 0.4 turns x = 1 into 0.4 and the depth
    // 2.5 into 1.
    d.normalizeScale();
    EXPECT_NEAR(d.tiers[0].depth, 1, 1e-12);
    EXPECT_TRUE(geometry_test::hasPoint(d, {0.4, 0.4, -1}));

    Design c;
    c.resetToCube(1.0);
    for (Tier& t : c.tiers)
        for (Facet& f : t.facets)
            for (Vec3d& p : f.points)
                p.z = p.z < 0 ? -0.8 : 0.4;
    c.tiers[2].depth = 0.4; // the top
    // The middle of −0.8 .. 0.4 is −0.2, so everything rises by 0.2; the top's depth has to move
    // along, from 0.4 to 0.6.
    c.centreVertically();
    EXPECT_NEAR(c.tiers[2].depth, 0.6, 1e-12);
    EXPECT_TRUE(geometry_test::hasPoint(c, {1, 1, 0.6}));
    EXPECT_TRUE(geometry_test::hasPoint(c, {1, 1, -0.6}));
}

TEST(Metrics, EmptyMeshGivesStartValues)
{
    Design d;
    d.computeMetrics();
    EXPECT_EQ(d.metrics.width, -100);
    EXPECT_EQ(d.metrics.girdleOverW, 0);
    EXPECT_EQ(d.metrics.tOverW, 0);
}

TEST(Metrics, GirdleBandIsNarrowerThanTheNamingBand)
{
    Design d;
    d.resetToCube(1.0);
    d.tiers[1].angle = 90.000001;
    d.computeMetrics();
    EXPECT_EQ(d.metrics.girdleTierCount, 0u);
    EXPECT_EQ(d.metrics.pavilionTierCount, 2u);
    d.nameAndOrderTiers();
    EXPECT_EQ(tierNames(d), "P1 G1 T");
}

TEST(TierNames, Scheme)
{
    struct Case {
        std::vector<double> angles;
        std::vector<int> guide;
        const char* names;
    };
    // Girdle and pavilion come before the crown, each group in its given order: 90 and 140 precede
    // 0, 40 and 41.5. Tables share an unnumbered T. Guides are counted separately as PF, except on
    // the crown, where the 30° guide is a plain C1.
    const Case cases[] = {
        {{180, 90, 0}, {0, 0, 0}, "P1 G1 T"},
        {{0, 40, 90, 41.5, 140}, {0, 0, 0, 0, 0}, "G1 P1 T C1 C2"},
        {{0.005, -0.005, 30}, {0, 0, 0}, "T T C1"},
        {{89.99, 90.01, 89.995}, {0, 0, 0}, "P1 P2 G1"},
        {{140, 140, 30, 90}, {1, 0, 1, 1}, "PF1 P1 PF2 C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        Design d;
        for (size_t i = 0; i < c.angles.size(); ++i) {
            Tier t;
            t.angle = c.angles[i];
            t.guide = uint8_t(c.guide[i]);
            t.setInstructions("note");
            d.tiers.push_back(t);
        }
        d.nameAndOrderTiers();
        EXPECT_EQ(tierNames(d), c.names);
        for (size_t i = 0; i < d.tiers.size(); ++i) {
            EXPECT_EQ(d.tiers[i].id, int(i + 1));
            EXPECT_STREQ(d.tiers[i].instructions, "note");
        }
    }
}

TEST(Symmetry, EightFoldBrilliantLikeStone)
{
    Design d;
    d.resetToCube(1.0);
    // The octagon's corners reach 0.9 / cos 22.5° ≈ 0.974, short of the cube's sides at 1, so no
    // four-fold girdle facet is left to lower the counts.
    cutTier(d, 90, {6, 18, 30, 42, 54, 66, 78, 90}, 0.9, true);
    cutTier(d, 41, {96, 12, 24, 36, 48, 60, 72, 84}, 0.85, true);
    cutTier(d, 35, {96, 12, 24, 36, 48, 60, 72, 84}, 0.8, true);
    d.countSymmetry();
    EXPECT_EQ(d.rotationSymmetryCount, 8);
    EXPECT_EQ(d.mirrorSymmetryCount, 8);
    EXPECT_EQ(d.girdleSymmetryCount, 8);
}

TEST(Symmetry, NoGirdleFacetsCountsEveryTooth)
{
    Design d;
    d.resetToCube(1.0);
    d.tiers.erase(d.tiers.begin() + 1);
    d.countSymmetry();
    EXPECT_EQ(d.girdleSymmetryCount, 96);
    Design empty;
    empty.countSymmetry();
    EXPECT_EQ(empty.rotationSymmetryCount, 96);
}

TEST(Symmetry, MatchingFacets)
{
    Facet a;
    a.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Facet b = a;
    b.points[1].x += 0.009;
    EXPECT_TRUE(containsMatchingFacet({a}, b));
    b.points[1].x += 0.002;
    EXPECT_FALSE(containsMatchingFacet({a}, b));
    EXPECT_FALSE(containsMatchingFacet({}, a));
    Facet c = a;
    c.points.pop_back();
    EXPECT_FALSE(containsMatchingFacet({c}, a));
}

TEST(RotatedTriangles, ZeroAnglesKeepTheMeshAndSetOctants)
{
    Design d;
    d.resetToCube(1.0);
    std::vector<MeshTriangle> out;
    d.rotatedTriangles(0, 0, out);
    ASSERT_EQ(out.size(), d.mesh.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].vertex0, d.mesh[i].vertex0);
        EXPECT_EQ(out[i].normal, d.mesh[i].normal);
        EXPECT_EQ(out[i].planeOffset, d.mesh[i].planeOffset);
        EXPECT_NE(out[i].octantMask, 0u);
    }
    // The top face's triangles lie in z > 0: only the upper octants (bit 0 of k clear).
    for (const MeshTriangle& t : out) {
        if (t.normal.z > 0.5f) {
            // 0xAA picks the odd octants 1, 3, 5 and 7, those below z = 0.
            EXPECT_EQ(t.octantMask & 0xAAu, 0u);
        }
    }

    // A quarter turn about x (a = π/2) takes the top face to −y.
    d.rotatedTriangles(float(M_PI / 2), 0, out);
    for (const MeshTriangle& t : out) {
        // The flag stays with the triangle through the turn, so it still finds the top face after
        // its normal has left +z.
        if (t.tableFlag) {
            EXPECT_NEAR(t.normal.y, -1, 1e-6);
            EXPECT_NEAR(t.normal.z, 0, 1e-6);
        }
    }
}

TEST(RotatedTriangles, ScratchAddsThePreview)
{
    Design d;
    d.resetToCube(1.0);
    geometry_test::setPendingTier(d, 45, {96, 24, 48, 72}, 1.0606602);
    d.previewCuts(true, true);
    std::vector<MeshTriangle> out;
    d.scratch->rotatedTriangles(0.3f, 0.2f, out);
    EXPECT_EQ(out.size(), d.scratch->mesh.size() + d.scratch->previewTriangles.size());
}
