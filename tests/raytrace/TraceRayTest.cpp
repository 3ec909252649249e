// The tracer's worked values on the face-up cube, its branch rules and its surroundings.
#include "core/model/GeometryPrimitives.h"
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/raytrace/ReferenceTracer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using design_stones::plainJob;

constexpr float TOLERANCE = 2e-4f;

RenderJob cubeJob(int n = 200) { return plainJob(design_stones::sharedFaceUpCube(), n); }

// Renders a job on the calling thread, as the workers would, with the given map.
RenderJob renderAlone(RenderJob job, const LightingMap& map = LightingMap())
{
    reference_tracer::acceptLikeEngine(job);
    RayTraceEngine engine;
    engine.lightingMap = std::make_shared<LightingMap>(map);
    engine.makeCurrent(&job);
    for (int i = 0; i < job.size; ++i)
        for (int j = 0; j < job.size; ++j)
            renderJobPixel(engine, job, i, j);
    return job;
}

// Traces one ray through a job on the calling thread.
struct SingleRay {
    RenderJob job;
    RayTraceEngine engine;
    explicit SingleRay(RenderJob j, const LightingMap& map = LightingMap()) : job(std::move(j))
    {
        reference_tracer::acceptLikeEngine(job);
        engine.lightingMap = std::make_shared<LightingMap>(map);
        engine.makeCurrent(&job);
    }
    RenderPixel trace(Vec3f o, Vec3f d, int last, int depth, bool inside, bool camera, float weight)
    {
        return traceRay(engine, o, d, last, depth, job.refractiveIndex, inside, camera, weight);
    }
};

TEST(TraceRay, CubeCentrePixelMatchesWorkedValues)
{
    const RenderJob job = renderAlone(cubeJob());
    const RenderPixel& p = job.pixel(99, 99);
    EXPECT_NEAR(p.R, 0.086403f, TOLERANCE);
    EXPECT_NEAR(p.G, 0.086403f, TOLERANCE);
    EXPECT_NEAR(p.B, 0.086403f, TOLERANCE);
    EXPECT_NEAR(p.ISO, 0.086403f, TOLERANCE);
    EXPECT_NEAR(p.WINDOW, 0.911647f, TOLERANCE);
    EXPECT_EQ(p.HEADSHADOW, 0.0f);
    EXPECT_EQ(p.TABLE, 1.0f);
    EXPECT_EQ(p.A, 1.0f);
}

TEST(TraceRay, CubeCoversExactlyTheTopFace)
{
    const RenderJob job = renderAlone(cubeJob());
    int covered = 0;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            const bool inside = i >= 20 && i <= 179 && j >= 20 && j <= 179;
            const RenderPixel& p = job.pixel(i, j);
            if (p.A == 1.0f)
                ++covered;
            ASSERT_EQ(p.A, inside ? 1.0f : 0.0f) << "row " << i << " column " << j;
        }
    EXPECT_EQ(covered, 25600);
    const RenderPixel& corner = job.pixel(0, 0);
    EXPECT_EQ(corner.R, 0.0f);
    EXPECT_EQ(corner.A, 0.0f);
    EXPECT_EQ(corner.ISO, -1.0f);
    EXPECT_EQ(corner.COS, -1.0f);
    EXPECT_EQ(corner.WINDOW, -1.0f);
    EXPECT_EQ(corner.HEADSHADOW, -1.0f);
}

TEST(TraceRay, StoneColourIsAbsorbedAlongThePath)
{
    RenderJob job = cubeJob();
    job.stoneColor[1] = job.stoneColor[2] = 0.5f;
    const RenderPixel p = renderAlone(job).pixel(99, 99);
    EXPECT_NEAR(p.R, 0.086403f, TOLERANCE);
    EXPECT_NEAR(p.G, 0.0451981f, TOLERANCE);
    EXPECT_NEAR(p.B, 0.0451981f, TOLERANCE);
}

TEST(TraceRay, BranchRuleUsesTheSpawningRaysWeight)
{
    SingleRay ray(cubeJob());
    // Straight up from the centre: reflected share F = 0.0452; followed only while F x weight > 0.04.
    EXPECT_NEAR(ray.trace({0, 0, 0}, {0, 0, 1}, -1, 1, true, false, 0.9f).WINDOW, 0.043155f, TOLERANCE);
    EXPECT_EQ(ray.trace({0, 0, 0}, {0, 0, 1}, -1, 1, true, false, 0.88f).WINDOW, 0.0f);
}

TEST(TraceRay, LightingMapLookupIsBilinearAndBrightened)
{
    LightingMap map;
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
            map.entries[static_cast<size_t>(c + 256 * r)] = LightingEntry {c / 128.0f, r / 128.0f, 0, 1};
    SingleRay ray(cubeJob(), map);
    const RenderPixel p = ray.trace({0, 0, 0}, {0.5f, -0.25f, 0.829156f}, -1, 1, false, false, 1);
    EXPECT_NEAR(p.R, 1.711523f, TOLERANCE);
    EXPECT_NEAR(p.G, 0.855762f, TOLERANCE);
    EXPECT_EQ(p.B, 0.0f);
    EXPECT_EQ(p.ISO, 1.0f);
    EXPECT_EQ(p.COS, 0.829156f);

    // The far edge uses entries 254 and 255 with fraction 0.
    const RenderPixel edge = ray.trace({0, 0, 0}, {1, 0, 0}, -1, 1, false, false, 1);
    EXPECT_EQ(edge.R, 254 / 128.0f * 1.15f);
}

TEST(TraceRay, OneChannelAboveOneBrightensAllThree)
{
    LightingMap map;
    for (LightingEntry& e : map.entries)
        e = LightingEntry {1.01f, 0.5f, 0.25f, 1};
    SingleRay ray(cubeJob(), map);
    const RenderPixel p = ray.trace({0, 0, 0}, {0, 0, 1}, -1, 1, false, false, 1);
    EXPECT_FLOAT_EQ(p.R, 1.01f * 1.15f);
    EXPECT_FLOAT_EQ(p.G, 0.5f * 1.15f);
    EXPECT_FLOAT_EQ(p.B, 0.25f * 1.15f);
}

TEST(TraceRay, LeavingRaysTakeTheirSurroundings)
{
    RenderJob job = cubeJob();
    job.headShadowCosine = 0.9f;
    for (int c = 0; c < 3; ++c) {
        job.headShadowColor[c] = 0.25f;
        job.windowColor[c] = 0.75f;
    }
    SingleRay ray(job);
    struct Case {
        const char* what;
        Vec3f direction;
        int lastTriangle;
        float cosine;
        float R, WINDOW, HEADSHADOW, ISO;
    };
    int bottom = 0; // a triangle of the downward-facing facet
    while (ray.job.triangles[static_cast<size_t>(bottom)].normal.z > -0.5f)
        ++bottom;
    const Case cases[] = {
        {"up into the head-shadow cone", {0, 0, 1}, -1, 0.9f, 0.25f, 0, 1, 0},
        {"head shadow wins over a downward facet", {0, 0, 1}, bottom, 0.9f, 0.25f, 0, 1, 0},
        {"downward ray is window", {0, 0, -1}, -1, 0.9f, 0.75f, 1, 0, 0},
        {"left through a downward facet", {0.6f, 0, 0.8f}, bottom, 0.9f, 0.75f, 1, 0, 0},
        {"sideways into the lighting map", {0.6f, 0, 0.8f}, -1, 0.9f, 1, 0, 0, 1},
        {"half-angle 0 still makes z < 0 window", {0, 0.6f, -0.8f}, -1, 1, 0.75f, 1, 0, 0},
        {"half-angle 0 catches only z >= 1", {0.6f, 0, 0.8f}, -1, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ray.job.headShadowCosine = c.cosine;
        const RenderPixel p = ray.trace({0, 0, 0}, c.direction, c.lastTriangle, 1, false, false, 1);
        EXPECT_EQ(p.R, c.R);
        EXPECT_EQ(p.WINDOW, c.WINDOW);
        EXPECT_EQ(p.HEADSHADOW, c.HEADSHADOW);
        EXPECT_EQ(p.ISO, c.ISO);
        EXPECT_EQ(p.A, 1.0f);
    }
}

TEST(TraceRay, FrostedFacetShowsFrostColour)
{
    RenderJob job = plainJob(design_stones::faceUpCubeWithFrostedTable(1), 200);
    job.clarity = 0.8f;
    job.stoneColor[0] = 0.5f;
    const RenderPixel p = renderAlone(job).pixel(99, 99);
    EXPECT_FLOAT_EQ(p.R, 0.75f);
    EXPECT_FLOAT_EQ(p.G, 1.0f);
    EXPECT_FLOAT_EQ(p.ISO, 0.5f * (1 - 0.8f));
    EXPECT_FLOAT_EQ(p.COS, 0.5f * (1 - 0.8f));
    EXPECT_EQ(p.A, 1.0f);
}

TEST(TraceRay, TotalInternalReflectionFollowsOnlyTheReflection)
{
    // Inside, 60 degrees from the top face's normal: beyond the critical angle of 1.54 (40.5
    // degrees), so F = 1 and only the reflection is followed, at full weight, toward the side
    // face x = 1, where the bounce limit cuts it off at half the white stone.
    RenderJob job = cubeJob();
    job.bounceLimit = 2;
    SingleRay ray(job);
    const RenderPixel p = ray.trace({-0.5f, 0, 0.5f}, {0.8660254f, 0, 0.5f}, -1, 1, true, false, 1);
    EXPECT_EQ(p.R, 0.5f);
    EXPECT_EQ(p.ISO, 1.0f);
    EXPECT_FLOAT_EQ(p.COS, -0.5f);
}

// Inside a cube of index 2.4 every direction with no component above 0.909 is totally
// reflected at every face: the ray is trapped until the bounce limit cuts it off. Paths of
// every length up to past a hundred surfaces, some trapped and some that leave, keep the
// plain loop's bits.
TEST(TraceRay, LongPathsInsideKeepThePlainLoopsBits)
{
    RenderJob job = cubeJob();
    job.refractiveIndex = 2.4f;
    job.colorDensity = 0.01f;
    job.clarity = 0.8f;
    job.stoneColor[0] = 0.9f;
    job.stoneColor[1] = 0.6f;
    job.stoneColor[2] = 0.3f;
    const Vec3f directions[] = {
        {0.57735f, 0.57735f, 0.57735f}, {0.3f, -0.7f, 0.64807f}, {-0.8f, 0.2f, -0.56569f}, {0.95f, 0.2f, 0.23979f}};
    for (int limit : {1, 31, 32, 33, 34, 64, 65, 66, 130}) {
        job.bounceLimit = limit;
        SingleRay ray(job);
        for (const Vec3f& d : directions) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", direction " << d.x << " " << d.y << " " << d.z);
            const Vec3f o {0.1f, -0.2f, 0.05f};
            const RenderPixel fast = ray.trace(o, d, -1, 1, true, false, 1);
            const RenderPixel plain =
                reference_tracer::traceRay(ray.job, LightingMap(), o, d, -1, 1, job.refractiveIndex, true, false, 1);
            EXPECT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0);
        }
    }
}

TEST(TraceRay, BounceLimitGivesHalfTheStoneColour)
{
    RenderJob job = cubeJob();
    job.stoneColor[0] = 0.5f;
    SingleRay ray(job);
    const Vec3f d {0, 0.6f, 0.8f};
    const RenderPixel p = ray.trace({0, 0, 0}, d, -1, 8, true, false, 1);
    EXPECT_EQ(p.R, 0.25f);
    EXPECT_EQ(p.G, 0.5f);
    EXPECT_EQ(p.ISO, 1.0f);
    EXPECT_EQ(p.COS, 0.8f);
    EXPECT_EQ(p.WINDOW, 0.0f);
    EXPECT_EQ(p.TABLE, 0.0f);
}

TEST(TraceRay, ClarityAddsGreyOfTheStone)
{
    RenderJob clear = cubeJob();
    RenderJob cloudy = cubeJob();
    cloudy.clarity = 0.5f;
    const RenderPixel a = renderAlone(clear).pixel(99, 99);
    const RenderPixel b = renderAlone(cloudy).pixel(99, 99);
    // Clarity 1: T x refracted + F x reflected, no grey term; the camera ray's reflection alone is F.
    EXPECT_NEAR(a.R, 0.086403f, TOLERANCE);
    EXPECT_GT(b.ISO, 0.25f);
    EXPECT_GT(b.R, a.R);

    // With one surface the light inside is cut off at once (half the stone colour, ISO 1), so the
    // camera surface alone tells the grey term: clarity c weighs the inside by c T and adds
    // (1 - c) / 2 of grey; the reflection F is the same. From clarity 1 to 0.5 the ISO value moves
    // by 0.25 - T / 2 and red by 0.25 s - T s / 4, T = 1 - F at normal incidence.
    clear.bounceLimit = cloudy.bounceLimit = 1;
    const RenderPixel one = renderAlone(clear).pixel(99, 99);
    const RenderPixel grey = renderAlone(cloudy).pixel(99, 99);
    const float n = clear.refractiveIndex;
    const float T = 1 - ((n - 1) / (n + 1)) * ((n - 1) / (n + 1));
    const float stone = clear.stoneColor[0];
    EXPECT_NEAR(grey.ISO - one.ISO, 0.25f - T / 2, 1e-6f);
    EXPECT_NEAR(grey.R - one.R, 0.25f * stone - T * stone / 4, 1e-6f);
}

TEST(TraceRay, DispersionTakesRedAndBlueFromTheirTraces)
{
    RenderJob base = plainJob(design_stones::roundBrilliant(0.3f, 0.2f), 64);
    base.dispersion = 0.013f;
    setChannelIndices(base);
    RenderJob otherBlue = base;
    otherBlue.blueIndex = base.blueIndex + 0.05f;
    const RenderJob a = renderAlone(base), b = renderAlone(otherBlue);
    bool blueDiffers = false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const RenderPixel &p = a.pixels[i], &q = b.pixels[i];
        RenderPixel pNoBlue = p, qNoBlue = q;
        pNoBlue.B = qNoBlue.B = 0;
        ASSERT_EQ(std::memcmp(&pNoBlue, &qNoBlue, sizeof(RenderPixel)), 0) << "pixel " << i;
        blueDiffers = blueDiffers || p.B != q.B;
    }
    EXPECT_TRUE(blueDiffers);

    // Dispersion exactly 0 takes the one-trace path: the channel indices are not read.
    RenderJob none = base;
    none.dispersion = 0;
    RenderJob noneGarbage = none;
    noneGarbage.redIndex = noneGarbage.greenIndex = noneGarbage.blueIndex = 3;
    EXPECT_EQ(std::memcmp(renderAlone(none).pixels.data(), renderAlone(noneGarbage).pixels.data(),
                          none.pixels.size() * sizeof(RenderPixel)),
              0);
}

TEST(TraceRay, ChannelIndicesFollowTheDispersion)
{
    RenderJob job;
    job.refractiveIndex = 1.54f;
    job.dispersion = 0.013f;
    setChannelIndices(job);
    EXPECT_NEAR(job.redIndex, 1.54f - 0.2373541f * 0.013f, 1e-6f);
    EXPECT_NEAR(job.greenIndex, 1.54f + 0.2217901f * 0.013f, 1e-6f);
    EXPECT_NEAR(job.blueIndex, 1.54f + 0.4513619f * 0.013f, 1e-6f);
}

TEST(TraceRay, OctantMaskPacksBoxZeroInTheTopBit)
{
    // From the eye straight down the axis: the segment runs along the shared edge of all boxes.
    EXPECT_EQ(rayOctantMask({0, 0, 65}, {0, 0, -1}), 0xFF);
    // Inside box 7 ([0, 2]^3) heading further out touches only it.
    EXPECT_EQ(rayOctantMask({1, 1, 1}, {0.57735f, 0.57735f, 0.57735f}), 0x01);
    EXPECT_EQ(rayOctantMask({-1, -1, -1}, {-0.57735f, -0.57735f, -0.57735f}), 0x80);
}

// The engine's tracer gives the very bits of the plain loop over the triangle list, for
// stones turned at seeded random angles, with and without dispersion, frost and colour.
TEST(TraceRay, MatchesThePlainLoopBitForBit)
{
    Design brilliant;
    design_stones::makeRoundBrilliant(brilliant);
    {
        MutexGuard guard(brilliant.lock);
        brilliant.tiers[3].facets[2].frosting = 0.4f; // one crown main half frosted
        brilliant.buildMesh();
    }
    LightingMap map;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (LightingEntry& e : map.entries)
        e = LightingEntry {next() * 2, next() * 2, next() * 2, 1};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        RenderJob job = plainJob(design_stones::view(brilliant, next() * 6.28f, next() * 6.28f), 48 + round * 7);
        job.refractiveIndex = 1.4f + next();
        job.dispersion = (round % 2) ? 0.02f * next() : 0;
        setChannelIndices(job);
        job.clarity = 0.5f + 0.5f * next();
        job.colorDensity = 2 * next();
        job.bounceLimit = 6 + round;
        job.headShadowCosine = round == 2 ? 0 : next();
        for (int c = 0; c < 3; ++c) {
            job.stoneColor[c] = next();
            job.windowColor[c] = next();
            job.headShadowColor[c] = next();
            job.backgroundColor[c] = next();
        }
        RenderJob plain = job;
        reference_tracer::acceptLikeEngine(plain);
        reference_tracer::renderJob(plain, map);
        const bool avx2 = traceWithAvx2.load();
        for (bool wide : {false, avx2}) {
            SCOPED_TRACE(wide ? "AVX2 search" : "baseline search");
            traceWithAvx2.store(wide);
            const RenderJob fast = renderAlone(job, map);
            for (size_t i = 0; i < plain.pixels.size(); ++i)
                ASSERT_EQ(std::memcmp(&fast.pixels[i], &plain.pixels[i], sizeof(RenderPixel)), 0) << "pixel " << i;
        }
        traceWithAvx2.store(avx2);
    }
}

} // namespace

namespace {

// The packed mask is the eight general segment/box tests, bit for bit, also for rays that
// start on a box boundary or run along one.
TEST(TraceRay, OctantMaskEqualsTheGeneralBoxTests)
{
    unsigned seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 2 - 1;
    };
    for (int i = 0; i < 20000; ++i) {
        Vec3f o {next() * 1.5f, next() * 1.5f, next() * 1.5f};
        if (i % 4 == 0)
            o.x = 0;
        if (i % 8 == 1)
            o = Vec3f {0, 0, 65};
        Vec3f d {next(), next(), next()};
        if (i % 5 == 0)
            d.y = 0;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = Vec3f {d.x / len, d.y / len, d.z / len};
        const Vec3f q {o.x + 1000.0f * d.x, o.y + 1000.0f * d.y, o.z + 1000.0f * d.z};
        unsigned expected = 0;
        for (int k = 0; k < 8; ++k) {
            const Vec3f lo {(k & 4) ? 0.0f : -2.0f, (k & 2) ? 0.0f : -2.0f, (k & 1) ? 0.0f : -2.0f};
            const Vec3f hi {(k & 4) ? 2.0f : 0.0f, (k & 2) ? 2.0f : 0.0f, (k & 1) ? 2.0f : 0.0f};
            if (segmentBoxOverlap(o, q, lo, hi))
                expected |= 1u << (7 - k);
        }
        ASSERT_EQ(rayOctantMask(o, d), expected) << i;
    }
}

} // namespace

namespace {

// The stone of the speed measurements, cut with the calculators, is a standard round brilliant.
TEST(TraceRay, CalculatedBrilliantIsAStandardRound)
{
    const std::unique_ptr<Design> brilliant = design_stones::calculatedRoundBrilliant();
    int facets = 0;
    for (const Tier& tier : brilliant->tiers)
        facets += static_cast<int>(tier.facets.size());
    EXPECT_EQ(facets, 73);
    EXPECT_EQ(brilliant->tiers.size(), 7u);
    EXPECT_NEAR(brilliant->metrics.tOverW, 0.55, 0.01);
    EXPECT_NEAR(brilliant->metrics.pOverW, 0.43, 0.01);
    EXPECT_NEAR(brilliant->metrics.cOverW, 0.15, 0.01);
}

// On that stone, face up and tilted, with dispersion and a lighting map of byte values, the
// tracer gives the plain loop's bits: the block culling must never pass over a triangle the
// plain walk would meet.
TEST(TraceRay, MatchesThePlainLoopOnTheCalculatedBrilliant)
{
    const std::unique_ptr<Design> brilliant = design_stones::calculatedRoundBrilliant();
    LightingMap map;
    for (size_t i = 0; i < map.entries.size(); ++i) {
        const float c = static_cast<float>((i * 37) % 256) / 128, r = static_cast<float>(i / 256) / 128;
        map.entries[i] = LightingEntry {c, r, static_cast<float>((i * 11) % 256) / 128, 1};
    }
    const struct {
        float a, b;
        int size;
    } views[] = {{0, 0, 240}, {0.2f, 0.1f, 128}, {0.5f, -0.3f, 128}, {1.3f, 2.0f, 128}, {3.0f, 0.7f, 128}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.a);
        RenderJob job = plainJob(design_stones::view(*brilliant, view.a, view.b), view.size);
        job.dispersion = 0.013f;
        setChannelIndices(job);
        job.headShadowCosine = 0.95f;
        job.clarity = 0.9f;
        RenderJob plain = job;
        reference_tracer::acceptLikeEngine(plain);
        reference_tracer::renderJob(plain, map);
        const RenderJob fast = renderAlone(job, map);
        for (size_t i = 0; i < plain.pixels.size(); ++i)
            ASSERT_EQ(std::memcmp(&fast.pixels[i], &plain.pixels[i], sizeof(RenderPixel)), 0) << "pixel " << i;
    }
}

} // namespace
