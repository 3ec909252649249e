/*
 * Tests the geometry under picking and mesh building: rays against triangles and capsules,
 * segments against boxes, the order of polygon corners, the merging of close points and the
 * scaling of vectors to unit length. Most cases are small enough to work out by hand. The corner
 * order is held to more: a slow, plain version in this file computes the same order, and the
 * results must agree to the last bit, on chosen awkward polygons and on 2000 random ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "core/model/GeometryPrimitives.h"

namespace {

// The triangle has two faces and its border belongs to it. The test is against the whole line: a
// triangle behind the origin is still a hit, with t = -1 in the case below, so a caller that wants
// only what lies ahead must check the sign of t. A ray within the triangle's plane is a miss.
TEST(RayTriangleIntersect, HitsInsideOnEdgesAndCornersFromBothSides)
{
    const Vec3f p0 {0, 0, 0}, p1 {1, 0, 0}, p2 {0, 1, 0};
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
        // The value of t is compared for hits only; nothing is asked of it after a miss.
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6);
        }
    }
}

// Touching a face counts as overlap. The two slanted segments show why comparing ranges axis by
// axis is not enough: both overlap the box's range on all three axes. One lies on x + y = 2.1 and
// passes the edge at x = y = 1 by 0.1 / sqrt(2), about 0.07; the other lies on x + y = 1.9 and
// cuts through.
TEST(SegmentBoxOverlap, UnitBoxCases)
{
    const Vec3f lo {0, 0, 0}, hi {1, 1, 1};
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

// The first point stays first and the others follow by angle about the mean. Seen from +z,
// clockwise from (1, 0, 0) comes (0, -1, 0), then (-1, 0, 0), then (0, 1, 0), so the square given
// anticlockwise comes out reversed behind its first point.
TEST(OrderPolygonAroundNormal, SortsClockwiseSeenFromTheNormal)
{
    std::vector<Vec3d> square {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    orderPolygonAroundNormal(square, {0, 0, 1});
    const std::vector<Vec3d> expected {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(square, expected);

    std::vector<Vec3f> triangle {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    const std::vector<Vec3f> unchanged = triangle;
    orderPolygonAroundNormalF(triangle, {0, 0, 1});
    EXPECT_EQ(triangle, unchanged); // the float twin leaves fewer than four points alone

    // With a fourth point the float version does sort, into the same order as the double one.
    std::vector<Vec3f> squareF {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    orderPolygonAroundNormalF(squareF, {0, 0, 1});
    EXPECT_EQ(squareF[1], (Vec3f {0, -1, 0}));
}

// The plain definition of the order: repeatedly the remaining point of the smallest angle in
// degrees (atan2 about the mean, from the first point, 0 to 360), the earliest on a tie. The fast
// version must give exactly this, bit for bit, whatever the points.
std::vector<Vec3d> orderedByDefinition(std::vector<Vec3d> points, const Vec3d& n)
{
    if (points.size() < 3)
        return points;
    Vec3d mean;
    for (const Vec3d& p : points)
        mean += p;
    mean = mean / double(points.size());
    // A point on the mean has length 0 and is returned as it is, which avoids dividing by zero. A
    // length that is not a number also fails the comparison and takes the same way.
    auto unitFromMean = [&](const Vec3d& p) {
        Vec3d v = p - mean;
        double len = std::sqrt(lengthSquared(v));
        return len > 0 ? v / len : v;
    };
    const Vec3d r = unitFromMean(points[0]);
    std::vector<Vec3d> input(points.begin() + 1, points.end());
    std::vector<Vec3d> output {points[0]};
    while (!input.empty()) {
        size_t best = 0;
        double bestAngle = 0;
        for (size_t i = 0; i < input.size(); ++i) {
            const Vec3d v = unitFromMean(input[i]);
            // The minus sign makes the angle grow clockwise. With n = (0, 0, 1) and r = (1, 0, 0),
            // the point (0, -1, 0) has the cross product (0, 0, -1) and so gets 90 degrees; (0, 1,
            // 0) gets -90, which becomes 270 below.
            double theta = std::atan2(-dot(n, cross(r, v)), dot(r, v)) * (180.0 / 3.14159265358979323846);
            // A point a hair anticlockwise of the first gets a tiny negative angle, ends up just
            // under 360 and is placed last, not second.
            if (theta < 0)
                theta += 360;
            // One coordinate that is not a number spoils the mean and with it all the angles. Each
            // comparison is then false, the choice stays at index 0, and the points keep their
            // input order.
            if (i == 0 || theta < bestAngle) {
                best = i;
                bestAngle = theta;
            }
        }
        output.push_back(input[best]);
        // Erasing keeps the remaining points in their input order, which the tie rule relies on in
        // later rounds.
        input.erase(input.begin() + long(best));
    }
    return output;
}

// Comparing bytes also tells 0 from -0 and lets a NaN equal itself, neither of which == would do.
bool sameBits(const std::vector<Vec3d>& a, const std::vector<Vec3d>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3d)) == 0);
}

TEST(OrderPolygonAroundNormal, GivesTheOrderOfTheAnglesExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Vec3d> points;
        Vec3d normal;
    } cases[] = {
        {"a shuffled hexagon",
         {{1, 0, 0}, {-0.5, -0.8, 0}, {0.5, 0.8, 0}, {-1, 0, 0}, {0.5, -0.8, 0}, {-0.5, 0.8, 0}},
         {0, 0, 1}},
        {"two points a hair apart in angle",
         {{1, 0, 0}, {0, 1, 0}, {-1, 1e-12, 0}, {-1, -1e-12, 0}, {0, -1, 0}},
         {0, 0, 1}},
        {"equal angles keep their order", {{1, 0, 0}, {-1, 1, 0}, {-2, 2, 0}, {0, -1, 0}}, {0, 0, 1}},
        {"a point in the first point's direction", {{1, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {-1, -1, 0}}, {0, 0, 1}},
        {"just short of a whole turn", {{1, 0, 0}, {1, 1e-13, 0}, {-1, 1, 0}, {-1, -1, 0}}, {0, 0, 1}},
        {"a point on the mean", {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {0, 0, 1}},
        {"a point that is not a number", {{1, 0, 0}, {0, nan, 0}, {-1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"a tilted normal", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {0.3, -0.4, 0.866}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3d> points = c.points;
        orderPolygonAroundNormal(points, c.normal);
        EXPECT_TRUE(sameBits(points, orderedByDefinition(c.points, c.normal)));
    }

    // Seeded random polygons: convex ones in any plane, and clouds with near-repeated points.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < 2000; ++k) {
        SCOPED_TRACE(k);
        Vec3d n {unit(random), unit(random), unit(random)};
        // The projection below, p - n * dot(n, p), lands in the plane only if n has unit length.
        normalizeVector(n);
        // The polygons have from 3 to 22 points.
        const size_t count = 3 + size_t(k % 20);
        std::vector<Vec3d> points;
        for (size_t i = 0; i < count; ++i) {
            Vec3d p {unit(random), unit(random), unit(random)};
            if (k % 3 == 0)
                p = p - n * dot(n, p); // in the plane through the origin
            // Every fifth polygon is built from near copies of earlier points, shifted by 0, 1 or
            // 2 times 1e-13, so some are exact duplicates. The first point has nothing to copy,
            // and i = 0 would also divide by zero in the remainder.
            if (k % 5 == 0 && i > 0)
                p = points[random() % i] + Vec3d {1e-13, -1e-13, 0} * double(i % 3);
            points.push_back(p);
        }
        std::vector<Vec3d> ordered = points;
        orderPolygonAroundNormal(ordered, n);
        ASSERT_TRUE(sameBits(ordered, orderedByDefinition(points, n)));
    }
}

// With a limit of 1e-4 the second point, 0.5e-4 from the first, goes. The third is 2e-4 from the
// first and stays.
TEST(RemoveNearPoints, KeepsTheFirstOfEachCloseGroup)
{
    std::vector<Vec3d> points {{0, 0, 0}, {0.5e-4, 0, 0}, {2e-4, 0, 0}};
    removeNearPoints(points, 1e-4);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].x, 2e-4);
}

// The edge is treated as a rod of radius 0.1 around the x axis. A ray coming down from z = 5 meets
// its surface at z = 0.1, after 4.9, and not at the axis after 5.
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

// Dividing by the length of a zero vector would give NaN in all three parts, so it has to come
// back unchanged. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
TEST(NormalizeVector, ZeroStaysZero)
{
    Vec3d zero;
    normalizeVector(zero);
    EXPECT_EQ(zero, Vec3d());
    Vec3d v {3, 0, 4};
    normalizeVector(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
}

} // namespace
