// The light path viewer's tracer on the cube of a new design and on smallest-square.asc: worked
// paths fired from above (bounce limit 6), grazing and trapped rays, misses, the camera ray from
// every side, the glyphs and the view easing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/files/GemcadFiles.h"
#include "core/model/AngleUnits.h"
#include "render/LightPath.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"

namespace {

// At normal incidence this index reflects ((1.54 - 1) / (1.54 + 1))^2 = 0.045198 of the light, and
// its critical angle is asin(1 / 1.54) = 40.49 degrees. Several expected values below rest on
// these two, so a different index means new numbers.
constexpr float RI_QUARTZ = 1.54f;

// Both angles are 0, so the triangles stay in model coordinates. The tests rely on faces at -1 and
// +1 on each axis.
std::vector<MeshTriangle> cubeTriangles()
{
    std::vector<MeshTriangle> triangles;
    testing_support::cube()->rotatedTriangles(0, 0, triangles);
    return triangles;
}

// A failed read is reported but does not stop the test: the caller still gets whatever triangles
// the design holds.
std::vector<MeshTriangle> smallestSquareTriangles()
{
    Design design;
    std::vector<MeshTriangle> triangles;
    const std::string path = testing_support::fixturePath("smallest-square.asc");
    EXPECT_TRUE(readAscFile(design, path.c_str(), true)) << path;
    design.rotatedTriangles(0, 0, triangles);
    return triangles;
}

// Compares component by component. A tolerance of 0 demands equal values, which the glyph tests
// use for copied points.
void expectNear(const Vec3f& got, const Vec3f& expected, float tolerance, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

// The vector must not have zero length, since nothing guards the division.
Vec3f unit(const Vec3f& v) { return v / length(v); }

// A ray fired from above (angles 0, 0) at the model point (x, y).
bool fireFromAbove(const std::vector<MeshTriangle>& triangles, float x, float y, float ri, LightPath& path,
                   std::vector<LightPathSurface>& surfaces)
{
    const LightTraceScene scene {triangles, 6, criticalAngleDeg(ri)};
    return traceCameraRay(scene, cameraRayThrough(x, y, 0, 0), ri, path, &surfaces);
}

} // namespace

TEST(LightPath, StraightDownThroughTheCubeMeetsTopAndBottomAtNormalIncidence)
{
    const std::vector<MeshTriangle> triangles = cubeTriangles();
    struct Case {
        float ri, reflectance;
    };
    // With index 1 the stone bends and reflects nothing, ((1 - 1) / (1 + 1))^2 = 0, yet both faces
    // must still be recorded as hits.
    for (const Case& c : {Case {RI_QUARTZ, 0.045198f}, Case {1.0f, 0.0f}}) {
        SCOPED_TRACE(c.ri);
        LightPath path;
        std::vector<LightPathSurface> surfaces;
        ASSERT_TRUE(fireFromAbove(triangles, 0.2f, 0.1f, c.ri, path, surfaces));
        ASSERT_EQ(path.size(), 4u);
        // The path is start, entry, exit and end: the start lies 1.25 above the first hit (2.25
        // over the top at 1) and the end 0.5 past the last one (-1.5 under the bottom at -1).
        const Vec3f expected[] = {{0.2f, 0.1f, 2.25f}, {0.2f, 0.1f, 1}, {0.2f, 0.1f, -1}, {0.2f, 0.1f, -1.5f}};
        for (std::size_t i = 0; i < 4; ++i)
            expectNear(path[i].position, expected[i], 1e-5f, "vertex");
        for (std::size_t i = 1; i < 4; ++i)
            expectNear(unit(path[i].position - path[i - 1].position), {0, 0, -1}, 1e-6f, "direction");
        // Only the hits get a surface, not the two ends, so there are two fewer surfaces than
        // vertices.
        ASSERT_EQ(surfaces.size(), 2u);
        for (const LightPathSurface& s : surfaces)
            EXPECT_NEAR(s.reflectance, c.reflectance, 1e-6f);
    }
}

TEST(LightPath, DownIntoTheTableOfSmallestSquareReflectsTwiceOffThePavilionAndLeavesThroughTheCrown)
{
    const std::vector<MeshTriangle> triangles = smallestSquareTriangles();
    ASSERT_FALSE(triangles.empty());
    LightPath path;
    std::vector<LightPathSurface> surfaces;
    ASSERT_TRUE(fireFromAbove(triangles, 0.5f, 0, RI_QUARTZ, path, surfaces));
    // Start, entry, two reflections, exit and end, in the plane y = 0. The last step is (-0.18147,
    // 0, 0.46590), which is 0.5 long.
    const Vec3f vertices[] = {{0.5f, 0, 1.74836f},       {0.5f, 0, 0.49836f},      {0.40608f, 0, -0.24847f},
                              {-0.55317f, 0, -0.13355f}, {-0.75790f, 0, 0.40449f}, {-0.93937f, 0, 0.87039f}};
    // One direction for each segment, so directions[i - 1] leads from vertex i - 1 to vertex i.
    // The vertical ray turns on entry, so the facet it meets there is not level.
    const Vec3f directions[] = {{0, 0, -1},
                                {-0.12478f, 0, -0.99218f},
                                {-0.99290f, 0, 0.11896f},
                                {-0.35563f, 0, 0.93463f},
                                {-0.36294f, 0, 0.93181f}};
    ASSERT_EQ(path.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        expectNear(path[i].position, vertices[i], 2e-5f, "vertex");
    for (std::size_t i = 1; i < 6; ++i)
        expectNear(unit(path[i].position - path[i - 1].position), directions[i - 1], 2e-5f, "direction");
    // The two 1s are total reflections. The exit has nearly the normal-incidence value because the
    // ray meets that facet almost square on: its direction hardly changes, from (-0.35563, 0,
    // 0.93463) to (-0.36294, 0, 0.93181).
    const float reflectances[] = {0.045199f, 1, 1, 0.045198f};
    ASSERT_EQ(surfaces.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(surfaces[i].reflectance, reflectances[i], 2e-5f) << "surface " << i;
}

TEST(LightPath, OffCentreIntoSmallestSquareLeavesThroughTheGirdle)
{
    const std::vector<MeshTriangle> triangles = smallestSquareTriangles();
    LightPath path;
    std::vector<LightPathSurface> surfaces;
    ASSERT_TRUE(fireFromAbove(triangles, 0.8f, 0.2f, RI_QUARTZ, path, surfaces));
    ASSERT_EQ(path.size(), 5u);
    expectNear(path[3].position, {-1, 0.2f, 0.23349f}, 2e-5f, "girdle exit");
    // Leaving through the upright face x = -1 multiplies the part of the direction along the face
    // by the index: 0.18319 / 1.54 = 0.11895 inside, the slope the ray of the previous test has
    // after its first reflection.
    expectNear(unit(path[4].position - path[3].position), {-0.98308f, 0, 0.18319f}, 2e-5f, "leaving direction");
}

TEST(LightPath, GrazingHitFromOutsideReflectsAndEndsHalfAUnitOn)
{
    const std::vector<MeshTriangle> triangles = cubeTriangles();
    const LightTraceScene scene {triangles, 6, criticalAngleDeg(RI_QUARTZ)};
    // The ray starts 0.00001 above the top face and sinks by 0.00001 for each unit of x, so it
    // touches the face about one unit on, near (0.5, 0, 1).
    const Vec3f origin {-0.5f, 0, 1.00001f};
    const Vec3f direction = unit(Vec3f {1, 0, -0.00001f});
    // The start vertex belongs to the caller: the path already holds one vertex, and the tracer's
    // own begin at index 1.
    LightPath path(1);
    path[0].position = origin;
    std::vector<LightPathSurface> surfaces;
    traceLightRay(scene, path, origin, direction, -1, 0, RI_QUARTZ, false, true, 1, &surfaces);
    ASSERT_EQ(path.size(), 3u);
    ASSERT_EQ(surfaces.size(), 1u);
    // Seen from outside there is no total reflection, but this close to 90 degrees the reflectance
    // nears 1, so the path follows the reflected ray instead of entering the cube.
    EXPECT_NEAR(surfaces[0].reflectance, 0.99995f, 5e-6f);
    EXPECT_NEAR(length(path[2].position - path[1].position), PATH_END_LENGTH, 1e-5f);
    EXPECT_GT(path[2].position.z, path[1].position.z) << "reflected upward";
}

TEST(LightPath, RayTrappedByTotalReflectionStopsAfterTheBounceLimit)
{
    const std::vector<MeshTriangle> triangles = cubeTriangles();
    for (int limit : {0, 6, 16}) {
        SCOPED_TRACE(limit);
        const LightTraceScene scene {triangles, limit, criticalAngleDeg(RI_QUARTZ)};
        LightPath path(1);
        std::vector<LightPathSurface> surfaces;
        // The unit direction is (2/3, 1/3, 2/3). Bouncing off faces square to the axes only flips
        // signs, so the angle of incidence stays 48.2 or 70.5 degrees, both beyond the critical
        // 40.49, and the ray cannot get out.
        traceLightRay(scene, path, {0, 0, 0}, unit(Vec3f {1, 0.5f, 1}), -1, 0, RI_QUARTZ, true, false, 1, &surfaces);
        // The first hit is stored even with limit 0, giving 2 vertices and 1 surface; limit 6
        // gives 8 and 7. The path stops on the last face, with no end segment after it.
        EXPECT_EQ(path.size(), std::size_t(1 + limit + 1));
        EXPECT_EQ(surfaces.size(), std::size_t(limit + 1));
        for (const LightPathSurface& s : surfaces)
            EXPECT_EQ(s.reflectance, 1.0f);
        // Every bounce stays on the cube's surface.
        for (std::size_t i = 1; i < path.size(); ++i) {
            const Vec3f& p = path[i].position;
            EXPECT_NEAR(std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}), 1.0f, 1e-5f);
        }
    }
}

TEST(LightPath, RayBesideTheStoneStoresNothing)
{
    LightPath path;
    std::vector<LightPathSurface> surfaces;
    // The point (1.5, 1.5) lies outside the cube's -1..1.
    EXPECT_FALSE(fireFromAbove(cubeTriangles(), 1.5f, 1.5f, RI_QUARTZ, path, surfaces));
    // A miss still leaves two vertices in the path, so a hit must be told by the return value or
    // the surfaces, not by whether the path is empty.
    EXPECT_EQ(path.size(), 2u);
    EXPECT_TRUE(surfaces.empty());
}

// The scene lifts the stone by 0.1 before it turns it: the camera ray undoes the lift too, so it
// meets the stone where it is drawn, from every side (off the top view the lift is across the screen).
TEST(LightPath, CameraRayPassesThroughTheModelPointDrawnUnderIt)
{
    const std::vector<MeshTriangle> triangles = cubeTriangles();
    LightPath path;
    std::vector<LightPathSurface> surfaces;
    const LightTraceScene scene {triangles, 6, criticalAngleDeg(RI_QUARTZ)};
    ASSERT_TRUE(traceCameraRay(scene, cameraRayThrough(0, 0, -90, 0), RI_QUARTZ, path, &surfaces));
    expectNear(path[1].position, {0, -1, -0.1f}, 1e-5f, "front view enters where the drawn stone is");

    struct View {
        float x, y;
    };
    // Three different coordinates with mixed signs, so that a swapped axis or a wrong sign cannot
    // cancel out.
    const Vec3f model {0.3f, -0.2f, 0.4f};
    for (const View& view : {View {0, 0}, View {-90, 0}, View {-90, 90}, View {-37, 123}, View {200, -75}}) {
        SCOPED_TRACE(testing::Message() << view.x << ", " << view.y);
        // Where the scene draws the model point: Rx(X) Rz(Y) (m + lift), as glRotatef turns.
        const float ax = view.x * DEG_TO_RAD_F, ay = view.y * DEG_TO_RAD_F;
        // The lift comes before the turns. For the view (-90, 0) the point becomes (0.3, -0.2,
        // 0.5) and is drawn at u = 0.3, v = 0.5; lifting after the turns would give v = 0.4.
        const Vec3f lifted = model + Vec3f {0, 0, MODEL_LIFT};
        const Vec3f turnedZ {lifted.x * std::cos(ay) - lifted.y * std::sin(ay),
                             lifted.x * std::sin(ay) + lifted.y * std::cos(ay), lifted.z};
        const float u = turnedZ.x, v = turnedZ.y * std::cos(ax) - turnedZ.z * std::sin(ax);
        const LightRay ray = cameraRayThrough(u, v, view.x, view.y);
        const Vec3f toPoint = model - ray.origin;
        // What is left after taking away the part along the ray is the distance from the ray's
        // line, so it does not matter how far back the origin lies. This needs a unit direction,
        // checked below.
        const Vec3f off = toPoint - ray.direction * dot(toPoint, ray.direction);
        EXPECT_LT(length(off), 1e-5f);
        EXPECT_NEAR(length(ray.direction), 1.0f, 1e-6f);
    }
}

TEST(LightPath, GlyphsAreTheArrowheadAndTheEscapeCone)
{
    const float critical = criticalAngleDeg(RI_QUARTZ);
    EXPECT_NEAR(critical, 40.4927f, 1e-4f);
    RayPathVertex vertex;
    vertex.position = {0.5f, 0.25f, 1};
    const Vec3f direction = unit(Vec3f {0.3f, -0.4f, -0.8f});
    const Vec3f normal {0, 0, 1};
    buildRayVertexGlyphs(vertex, direction, normal, critical);

    const Vec3f* arrow = vertex.arrowhead;
    // The four corners lie around a point 0.1 behind the vertex, 0.025 from the axis. Index 5
    // repeats index 1 to close the loop.
    const Vec3f base = vertex.position - direction * 0.1f;
    expectNear(arrow[0], vertex.position, 0, "arrow apex");
    expectNear(arrow[5], arrow[1], 0, "arrow closed");
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(length(arrow[k] - base), 0.025f, 1e-7f);
        EXPECT_NEAR(dot(arrow[k] - base, direction), 0, 1e-7f);
    }
    EXPECT_NEAR(dot(arrow[1] - base, arrow[2] - base), 0, 1e-7f) << "corners a quarter turn apart";
    expectNear(arrow[3] - base, (arrow[1] - base) * -1.0f, 1e-7f, "opposite corner");

    const Vec3f* cone = vertex.escapeCone;
    // The rim lies 0.15 along the normal and opens by the critical angle: 0.15 * tan(40.4927) =
    // 0.128079.
    const Vec3f rimCentre = vertex.position + normal * 0.15f;
    expectNear(cone[0], vertex.position, 0, "cone apex");
    expectNear(cone[32], cone[1], 0, "cone closed");
    for (int k = 1; k <= 31; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(length(cone[k] - rimCentre), 0.128079f, 2e-6f);
        EXPECT_NEAR(dot(cone[k] - rimCentre, normal), 0, 1e-6f);
        if (k > 1) {
            const float cosStep = dot(cone[k] - rimCentre, cone[k - 1] - rimCentre) / (0.128079f * 0.128079f);
            // Rounding can push a cosine just above 1, where acos would give NaN; the minimum
            // prevents that.
            EXPECT_NEAR(std::acos(std::min(cosStep, 1.0f)) * 57.29578f, 11.25f, 0.01f);
        }
    }

    RayPathVertex bare;
    expectNear(bare.arrowhead[3], {0, 0, 0}, 0, "a vertex without glyphs");
    expectNear(bare.escapeCone[20], {0, 0, 0}, 0, "a vertex without glyphs");
}

TEST(LightPath, GlyphsAlongTheDiagonalOfTheBuildingVectorStayAcrossTheRay)
{
    const float h = 0.70710677f;
    // A vector across the ray cannot be built from a helper parallel to it: the product vanishes,
    // and the corners would collapse or become NaN. Both senses of the diagonal are tried, with
    // the z axis beside them.
    for (const Vec3f& d : {Vec3f {h, h, 0}, Vec3f {-h, -h, 0}, Vec3f {0, 0, 1}}) {
        RayPathVertex vertex;
        buildRayVertexGlyphs(vertex, d, d, 40);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_NEAR(length(vertex.arrowhead[k] - (vertex.position - d * 0.1f)), 0.025f, 1e-6f);
            EXPECT_NEAR(dot(vertex.arrowhead[k] - vertex.position, d), -0.1f, 1e-6f);
        }
    }
}

TEST(LightPath, ViewEasingFollowsTheFrameTime)
{
    struct Case {
        float seconds, factor;
    };
    // The factor is 0.7 for short frames and 0.2 from 0.1 s on. The middle value fits a straight
    // fall that starts at 0.033 s: 0.7 - 0.5 * 0.017 / 0.067 = 0.5731343.
    for (const Case& c :
         {Case {0.0f, 0.7f}, Case {0.01f, 0.7f}, Case {0.05f, 0.5731343f}, Case {0.1f, 0.2f}, Case {0.2f, 0.2f}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(viewEasingFactor(c.seconds), c.factor, 1e-6f);
    }
}

TEST(LightPath, CanvasPointBecomesTheViewPlanePoint)
{
    float u = 0, v = 0;
    // The 3-D area at 1024 x 768 (134..666 by 50..582), zoom 1.5.
    viewPlanePoint(488.6667f, 316, 400, 316, 532, 532, 1, 1.5f, u, v);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
    EXPECT_NEAR(v, 0, 1e-6f);
    // The top left corner gives a positive v: canvas y runs down, the view plane's v runs up.
    viewPlanePoint(134, 50, 400, 316, 532, 532, 1, 1.5f, u, v);
    EXPECT_NEAR(u, -1.5f, 1e-6f);
    EXPECT_NEAR(v, 1.5f, 1e-6f);
}
