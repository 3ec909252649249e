// Rays inside the stone that start on one of its triangles, aimed at random, close to edges and
// vertices and grazing their facet, and rays from outside aimed at its triangles, their edges
// and vertices: the tracer follows each through the very triangles, to the bit, of the plain
// walk over the list (rays whose exit the plain walk loses aside).
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/raytrace/FixtureStones.h"
#include "tests/raytrace/ReferenceTracer.h"
#include "tests/support/RoundStone.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

Vec3f unit(const Vec3f& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vec3f {v.x / len, v.y / len, v.z / len};
}

float dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A point of the triangle: anywhere, on an edge (to a millionth), or at a vertex.
Vec3f pointOn(const MeshTriangle& tri, std::mt19937& random)
{
    std::uniform_real_distribution<float> share(0, 1);
    float u = share(random), v = share(random);
    if (u + v > 1)
        u = 1 - u, v = 1 - v;
    const int kind = static_cast<int>(random() % 10);
    if (kind == 0)
        u = share(random) * 1e-6f;
    else if (kind == 1)
        v = share(random) * 1e-6f;
    else if (kind == 2)
        u = 1 - v - share(random) * 1e-6f;
    else if (kind == 3)
        u = v = 0;
    const Vec3f e1 = tri.vertex1 - tri.vertex0, e2 = tri.vertex2 - tri.vertex0;
    return Vec3f {tri.vertex0.x + u * e1.x + v * e2.x, tri.vertex0.y + u * e1.y + v * e2.y,
                  tri.vertex0.z + u * e1.z + v * e2.z};
}

// A unit direction into the stone from a facet with the given outward normal; one in five
// grazes the facet.
Vec3f inward(const Vec3f& normal, std::mt19937& random)
{
    std::normal_distribution<float> gauss;
    Vec3f d = unit(Vec3f {gauss(random), gauss(random), gauss(random)});
    float along = dot(d, normal);
    if (along > 0)
        d = d - normal * (2 * along), along = -along;
    if (random() % 5 == 0)
        d = unit(d - normal * (along + 1e-4f * static_cast<float>(random() % 100 + 1)));
    return d;
}

struct StoneCase {
    const char* name;
    std::unique_ptr<Design> design;
};

struct ViewCase {
    float a, b;
};

const ViewCase VIEWS[] = {{0, 0}, {0.5235988f, 0}, {-0.3f, -0.5235988f}, {2.1f, 4.4f}};

// Calls check(job, engine) for each stone in each view, the engine's job made current.
template <typename Check> void forEachStoneAndView(Check check)
{
    const StoneCase stones[] = {
        {"calculated brilliant", design_stones::calculatedRoundBrilliant()},
        {"201-facet round", testing_support::roundStone()},
        {"smallest-square.asc", design_stones::gemcadFixture("smallest-square.asc")},
        {"trichecker12.asc", design_stones::gemcadFixture("trichecker12.asc")},
    };
    for (const StoneCase& stone : stones) {
        SCOPED_TRACE(stone.name);
        ASSERT_TRUE(stone.design);
        for (const ViewCase& view : VIEWS) {
            SCOPED_TRACE(testing::Message() << "view " << view.a << ", " << view.b);
            RenderJob job = design_stones::plainJob(design_stones::view(*stone.design, view.a, view.b), 16);
            job.headShadowCosine = 0.95f;
            job.colorDensity = 0.7f;
            job.stoneColor[1] = 0.6f;
            reference_tracer::acceptLikeEngine(job);
            RayTraceEngine engine;
            engine.makeCurrent(&job);
            ASSERT_TRUE(engine.scene.searchByPlanes);
            check(job, engine);
        }
    }
}

// The traced ray against the plain walk's, with either search; false when the plain walk lost
// an exit (no comparison).
bool matchesPlainWalk(const RenderJob& job, const RayTraceEngine& engine, const Vec3f& origin, const Vec3f& direction,
                      int last, int depth, bool inside, bool cameraRay)
{
    // The default lighting, made once: a map is large, and the tests compare many thousand rays.
    static const LightingMap map;
    reference_tracer::takeLostExits();
    const RenderPixel plain =
        reference_tracer::traceRay(job, map, origin, direction, last, depth, 1.54f, inside, cameraRay, 1);
    if (reference_tracer::takeLostExits() > 0)
        return false;
    const bool avx2 = traceWithAvx2.load();
    for (bool wide : {false, avx2}) {
        traceWithAvx2.store(wide);
        const RenderPixel traced = traceRay(engine, origin, direction, last, depth, 1.54f, inside, cameraRay, 1);
        EXPECT_EQ(std::memcmp(&traced, &plain, sizeof traced), 0) << (wide ? "AVX2" : "baseline");
    }
    traceWithAvx2.store(avx2);
    return true;
}

TEST(PlaneExit, InsideRaysMeetTheTrianglesOfThePlainWalk)
{
    std::mt19937 random(2026);
    forEachStoneAndView([&](const RenderJob& job, const RayTraceEngine& engine) {
        int compared = 0;
        for (int ray = 0; ray < 4000 && !testing::Test::HasFailure(); ++ray) {
            const int last = static_cast<int>(random() % job.triangles.size());
            const MeshTriangle& tri = job.triangles[static_cast<size_t>(last)];
            const Vec3f origin = pointOn(tri, random);
            compared += matchesPlainWalk(job, engine, origin, inward(tri.normal, random), last, 1, true, false);
        }
        EXPECT_GT(compared, 3000);
    });
}

// Turns a unit direction by about angle (radians) in a random sense.
Vec3f turned(const Vec3f& d, float angle, std::mt19937& random)
{
    std::normal_distribution<float> gauss;
    return unit(d + Vec3f {gauss(random), gauss(random), gauss(random)} * angle);
}

// Three rays inside the stone that leave it close together through the point target of
// triangle exit (directions within about spread of out), searched side by side with that
// triangle's facet as their hint, against the plain walk: each must meet the triangle of the
// plain walk at its distance, to the bit, with either search. Each ray starts where the plain
// walk, followed backwards from the target, leaves the stone. Returns the rays compared (none
// when the plain walk loses one).
int compareBundle(const RenderJob& job, const RayTraceEngine& engine, int exit, const Vec3f& target, const Vec3f& out,
                  float spread, std::mt19937& random)
{
    Vec3f origin[3], direction[3];
    int last[3], count = 0;
    for (int r = 0; r < 3; ++r) {
        const Vec3f d = r == 0 ? out : turned(out, spread, random);
        float back;
        const int from = reference_tracer::nearestHit(job, target, -d, exit, true, false, back);
        if (from < 0)
            continue;
        origin[count] = target - d * back;
        direction[count] = d;
        last[count] = from;
        ++count;
    }
    float plainT[3];
    int plain[3];
    for (int r = 0; r < count; ++r) {
        plain[r] = reference_tracer::nearestHit(job, origin[r], direction[r], last[r], true, false, plainT[r]);
        if (plain[r] < 0)
            return 0;
    }
    const bool avx2 = traceWithAvx2.load();
    for (bool wide : {false, avx2}) {
        traceWithAvx2.store(wide);
        int index[3];
        float t[3];
        searchSideBySide(engine, origin, direction, last, count, exit, index, t);
        for (int r = 0; r < count; ++r) {
            EXPECT_EQ(index[r], plain[r]) << (wide ? "AVX2" : "baseline") << ", ray " << r;
            EXPECT_EQ(std::memcmp(&t[r], &plainT[r], sizeof t[r]), 0) << (wide ? "AVX2" : "baseline");
        }
    }
    traceWithAvx2.store(avx2);
    return count;
}

// Three rays inside the stone that leave it close together through one triangle, anywhere on
// it, at its edges and vertices, some grazing its facet, as the colour traces of a dispersed
// pixel leave it.
TEST(PlaneExit, RaysSideBySideMeetTheTrianglesOfThePlainWalk)
{
    std::mt19937 random(3113);
    forEachStoneAndView([&](const RenderJob& job, const RayTraceEngine& engine) {
        int compared = 0;
        for (int bundle = 0; bundle < 1500 && !testing::Test::HasFailure(); ++bundle) {
            const int exit = static_cast<int>(random() % job.triangles.size());
            const MeshTriangle& tri = job.triangles[static_cast<size_t>(exit)];
            const Vec3f target = pointOn(tri, random);
            // Outward through the triangle; one in five grazes it.
            const Vec3f out = inward(-tri.normal, random);
            compared += compareBundle(job, engine, exit, target, out, random() % 2 ? 2e-3f : 2e-6f, random);
        }
        EXPECT_GT(compared, 3000);
    });
}

// The design with every point and depth times scale.
std::unique_ptr<Design> scaled(std::unique_ptr<Design> design, double scale)
{
    MutexGuard guard(design->lock);
    for (Tier& tier : design->tiers) {
        tier.depth *= scale;
        for (Facet& facet : tier.facets)
            for (Vec3d& p : facet.points)
                p *= scale;
    }
    design->buildMesh();
    return design;
}

// Bundles through a facet of several triangles aimed where two of its triangles come closest
// to both claiming a ray, or to neither: on the edges that the facet's triangles share, some
// units of the last place to either side, at the vertices, with directions from square to
// grazing the facet, spread from none to a ten-thousandth, on stones from a thousandth of the
// size the tracer is given (the smallest whose triangles the plain walk still meets) to nearly
// the largest its octant boxes hold (2); each ray must meet the plain walk's triangle at its
// distance, to the bit, with either search.
TEST(PlaneExit, RaysSideBySideAcrossSharedEdgesMeetTheTrianglesOfThePlainWalk)
{
    std::mt19937 random(5077);
    std::uniform_real_distribution<float> share(0, 1);
    const StoneCase stones[] = {
        {"calculated brilliant", design_stones::calculatedRoundBrilliant()},
        {"201-facet round", testing_support::roundStone()},
        {"calculated brilliant at a thousandth", scaled(design_stones::calculatedRoundBrilliant(), 1e-3)},
        {"201-facet round at 1.9 times", scaled(testing_support::roundStone(), 1.9)},
    };
    const float spreads[] = {0, 2e-7f, 2e-6f, 1e-4f};
    for (const StoneCase& stone : stones) {
        SCOPED_TRACE(stone.name);
        for (const ViewCase& view : {VIEWS[0], VIEWS[3]}) {
            SCOPED_TRACE(testing::Message() << "view " << view.a << ", " << view.b);
            RenderJob job = design_stones::plainJob(design_stones::view(*stone.design, view.a, view.b), 16);
            reference_tracer::acceptLikeEngine(job);
            RayTraceEngine engine;
            engine.makeCurrent(&job);
            ASSERT_TRUE(engine.scene.searchByPlanes);
            // The facets (the triangles of one normal, to the bit) of three triangles and more.
            std::map<std::array<std::uint32_t, 3>, std::vector<int>> facets;
            for (size_t i = 0; i < job.triangles.size(); ++i) {
                std::array<std::uint32_t, 3> key;
                std::memcpy(key.data(), &job.triangles[i].normal, sizeof key);
                facets[key].push_back(static_cast<int>(i));
            }
            int compared = 0;
            for (const auto& facet : facets) {
                const std::vector<int>& members = facet.second;
                if (members.size() < 3)
                    continue;
                for (int bundle = 0; bundle < 400 && !testing::Test::HasFailure(); ++bundle) {
                    const int exit = members[random() % members.size()];
                    const MeshTriangle& tri = job.triangles[static_cast<size_t>(exit)];
                    // A point of the edge vertex0-vertex2, which a facet's fan shares with the
                    // next triangle, or of vertex0-vertex1, shared with the one before (a vertex
                    // one time in eight), moved across it by up to half a millionth of the way
                    // to the third vertex, some units of the last place (or not at all).
                    const float along = random() % 8 == 0 ? static_cast<float>(random() % 2) : share(random);
                    const Vec3f& to = random() % 2 ? tri.vertex2 : tri.vertex1;
                    Vec3f target = tri.vertex0 + (to - tri.vertex0) * along;
                    const Vec3f& other = &to == &tri.vertex2 ? tri.vertex1 : tri.vertex2;
                    const float across = random() % 3 == 0 ? 0.0f : (share(random) - 0.5f) * 1e-6f;
                    target = target + (other - target) * across;
                    Vec3f out = inward(-tri.normal, random);
                    // One in four grazes the facet as closely as a proven exit may.
                    if (random() % 4 == 0) {
                        const float along = dot(out, tri.normal);
                        out = unit(out - tri.normal * (along - 4.5e-3f));
                    }
                    compared += compareBundle(job, engine, exit, target, out, spreads[random() % 4], random);
                }
            }
            EXPECT_GT(compared, 2000);
        }
    }
}

// Camera rays from the eye and from nearer points, aimed at points of the triangles (edges and
// vertices among them), a little off them, or past the stone's outline.
TEST(PlaneExit, CameraRaysMeetTheTrianglesOfThePlainWalk)
{
    std::mt19937 random(1712);
    std::uniform_real_distribution<float> unitRange(-1, 1);
    forEachStoneAndView([&](const RenderJob& job, const RayTraceEngine& engine) {
        for (int ray = 0; ray < 3000 && !testing::Test::HasFailure(); ++ray) {
            const MeshTriangle& tri = job.triangles[random() % job.triangles.size()];
            Vec3f target = pointOn(tri, random);
            if (random() % 4 == 0)
                target = target + Vec3f {unitRange(random), unitRange(random), unitRange(random)} * 0.05f;
            Vec3f origin = job.eye;
            if (random() % 3 == 0)
                origin = unit(Vec3f {unitRange(random), unitRange(random), unitRange(random)}) *
                         (3 + 20 * (unitRange(random) + 1));
            matchesPlainWalk(job, engine, origin, unit(target - origin), -1, 0, false, true);
        }
    });
}

} // namespace
