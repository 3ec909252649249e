#include <gtest/gtest.h>

#include "core/model/GeometryPrimitives.h"

namespace {

TEST(RayTriangleIntersect, HitsInsideOnEdgesAndCornersFromBothSides)
{
    const Vec3f p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    struct Case {
        const char* what;
        Vec3f origin, direction;
        bool hit;
        float t;
    } cases[] = {
        {"inside from above", {0.2f, 0.2f, 2}, {0, 0, -1}, true, 2},
        {"inside from below", {0.2f, 0.2f, -3}, {0, 0, 1}, true, 3},
        {"edge", {0.5f, 0, 1}, {0, 0, -1}, true, 1},
        {"corner", {1, 0, 1}, {0, 0, -1}, true, 1},
        {"hypotenuse", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1},
        {"outside", {0.8f, 0.8f, 1}, {0, 0, -1}, false, 0},
        {"behind the origin", {0.2f, 0.2f, -1}, {0, 0, -1}, true, -1},
        {"in the plane", {-1, 0.2f, 0}, {1, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float t = 123;
        ASSERT_EQ(rayTriangleIntersect(c.origin, c.direction, p0, p1, p2, t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6);
        }
    }
}

TEST(SegmentBoxOverlap, UnitBoxCases)
{
    const Vec3f lo{0, 0, 0}, hi{1, 1, 1};
    struct Case {
        const char* what;
        Vec3f p, q;
        bool overlap;
    } cases[] = {
        {"inside", {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, true},
        {"through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
        {"touching a face", {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
        {"passing the edge 0.07 away", {1.2f, 0.9f, 0.5f}, {0.9f, 1.2f, 0.5f}, false},
        {"cutting the corner", {1.1f, 0.8f, 0.5f}, {0.8f, 1.1f, 0.5f}, true},
        {"beyond", {2, 2, 2}, {3, 3, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(segmentBoxOverlap(c.p, c.q, lo, hi), c.overlap);
    }
}

TEST(OrderPolygonAroundNormal, SortsClockwiseSeenFromTheNormal)
{
    std::vector<Vec3d> square{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    orderPolygonAroundNormal(square, {0, 0, 1});
    const std::vector<Vec3d> expected{{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(square, expected);

    std::vector<Vec3f> triangle{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    const std::vector<Vec3f> unchanged = triangle;
    orderPolygonAroundNormalF(triangle, {0, 0, 1});
    EXPECT_EQ(triangle, unchanged);  // the float twin leaves fewer than four points alone

    std::vector<Vec3f> squareF{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    orderPolygonAroundNormalF(squareF, {0, 0, 1});
    EXPECT_EQ(squareF[1], (Vec3f{0, -1, 0}));
}

TEST(RemoveNearPoints, KeepsTheFirstOfEachCloseGroup)
{
    std::vector<Vec3d> points{{0, 0, 0}, {0.5e-4, 0, 0}, {2e-4, 0, 0}};
    removeNearPoints(points, 1e-4);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].x, 2e-4);
}

TEST(RayCapsuleIntersect, HitsAnEdgeInFrontOfTheCamera)
{
    float t = 0;
    Vec3f hit;
    ASSERT_TRUE(rayCapsuleIntersect({0, 0, 5}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, t, hit, 0.1f));
    EXPECT_NEAR(t, 4.9f, 1e-5);
    EXPECT_NEAR(hit.z, 0.1f, 1e-5);
}

TEST(RayCapsuleIntersect, MissesCases)
{
    float t = 0;
    Vec3f hit;
    // Parallel to the edge, even inside the radius.
    EXPECT_FALSE(rayCapsuleIntersect({-2, 0, 0.05f}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, t, hit, 0.1f));
    // Too far from the edge's line.
    EXPECT_FALSE(rayCapsuleIntersect({0, 0.3f, 5}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, t, hit, 0.1f));
    // Near the line but well beyond the segment's end.
    EXPECT_FALSE(rayCapsuleIntersect({3, 0, 5}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, t, hit, 0.1f));
    // The edge is behind the origin.
    EXPECT_FALSE(rayCapsuleIntersect({0, 0, -5}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, t, hit, 0.1f));
}

TEST(NormalizeVector, ZeroStaysZero)
{
    Vec3d zero;
    normalizeVector(zero);
    EXPECT_EQ(zero, Vec3d());
    Vec3d v{3, 0, 4};
    normalizeVector(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
}

} // namespace
