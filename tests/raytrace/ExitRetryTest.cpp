// Every ray inside a closed stone leaves it: where the triangles' edge tests leave a crack,
// the tracer searches again, and the pixels the plain loop traced without a lost exit keep
// their bits.
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/raytrace/FixtureStones.h"
#include "tests/raytrace/ReferenceTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr float TILT = 0.5235988f; // 30 degrees

struct StoneCase {
    const char* name;
    std::unique_ptr<Design> (*make)();
};

const StoneCase STONES[] = {
    {"smallest-square.asc", [] { return design_stones::gemcadFixture("smallest-square.asc"); }},
    {"trichecker12.asc", [] { return design_stones::gemcadFixture("trichecker12.asc"); }},
    {"calculated brilliant", [] { return design_stones::calculatedRoundBrilliant(); }},
};

const struct {
    float a, b;
} VIEWS[] = {{0, 0}, {TILT, 0}, {-TILT, 0}, {0, TILT}, {0, -TILT}};

// A job of the benchmark's kind: index 1.54, dispersion 0.013, 8 bounces.
RenderJob viewedJob(Design& design, float a, float b, int size, float dispersion)
{
    RenderJob job = design_stones::plainJob(design_stones::view(design, a, b), size);
    job.dispersion = dispersion;
    setChannelIndices(job);
    reference_tracer::acceptLikeEngine(job);
    return job;
}

// Renders the job as the workers do, rows shared among a few threads, and sums the counters;
// retried receives per pixel whether any of its rays was searched again.
TraceCounters renderCounted(RenderJob& job, std::vector<char>& retried)
{
    RayTraceEngine engine;
    engine.makeCurrent(&job);
    retried.assign(job.pixels.size(), 0);
    const int threads = 4;
    std::vector<TraceCounters> counters(threads);
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w)
        pool.emplace_back([&, w] {
            TraceCounters& mine = counters[static_cast<size_t>(w)];
            for (int row = w; row < job.size; row += threads)
                for (int column = 0; column < job.size; ++column) {
                    const std::uint64_t before = mine.exitRetries;
                    renderJobPixel(engine, job, row, column, mine);
                    retried[static_cast<size_t>(row * job.size + column)] = mine.exitRetries != before;
                }
        });
    TraceCounters sum;
    for (int w = 0; w < threads; ++w) {
        pool[static_cast<size_t>(w)].join();
        sum.add(counters[static_cast<size_t>(w)]);
    }
    return sum;
}

// The lost pixels of one view, at 720 x 720 with and without dispersion: no inside ray is left
// without an exit. In every row that holds a retried pixel, the plain loop lost an exit in exactly
// those pixels, and every other pixel keeps the plain loop's bits.
void checkRetriedPixels(Design& design, float a, float b)
{
    // The jobs' map (all white), made once: it is a megabyte.
    static const LightingMap noMap;
    for (float dispersion : {0.0f, 0.013f}) {
        SCOPED_TRACE(testing::Message() << "dispersion " << dispersion);
        RenderJob job = viewedJob(design, a, b, 720, dispersion);
        std::vector<char> retried;
        const TraceCounters counters = renderCounted(job, retried);
        EXPECT_GT(counters.hitSearches, counters.tracedPixels);
        EXPECT_EQ(counters.unexitedRays, 0u);
        RenderJob plain = job;
        for (int row = 0; row < job.size; ++row) {
            const size_t first = static_cast<size_t>(row * job.size), end = first + job.size;
            if (std::find(retried.begin() + first, retried.begin() + end, 1) == retried.begin() + end)
                continue;
            for (int column = 0; column < job.size; ++column) {
                const size_t at = first + static_cast<size_t>(column);
                SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
                const bool lost = reference_tracer::renderPixel(plain, noMap, row, column);
                const bool same = std::memcmp(&job.pixels[at], &plain.pixels[at], sizeof(RenderPixel)) == 0;
                EXPECT_EQ(lost, retried[at] != 0);
                EXPECT_EQ(same, !lost);
                if (lost != (retried[at] != 0) || same == lost)
                    return;
            }
        }
    }
}

// The fixtures and the benchmark's brilliant, face up and tilted by 30 degrees each way: one case
// a stone and view, so that a run in shards spreads them.
class ExitRetry : public testing::TestWithParam<std::tuple<size_t, size_t>> { };

TEST_P(ExitRetry, NoInsideRayIsLostAndOnlyLostPixelsChange)
{
    const StoneCase& stone = STONES[std::get<0>(GetParam())];
    const auto& view = VIEWS[std::get<1>(GetParam())];
    SCOPED_TRACE(testing::Message() << stone.name << ", view " << view.a << ", " << view.b);
    const std::unique_ptr<Design> design = stone.make();
    ASSERT_TRUE(design);
    checkRetriedPixels(*design, view.a, view.b);
}

INSTANTIATE_TEST_SUITE_P(StonesAndViews, ExitRetry,
                         testing::Combine(testing::Range(size_t(0), std::size(STONES)),
                                          testing::Range(size_t(0), std::size(VIEWS))));

// The cracks are real: without the retry these rays would be painted as window (the smallest
// square, face up and dispersed, loses exits).
TEST(ExitRetryCracks, TheSmallestSquareFaceUpHasRetriedRays)
{
    const std::unique_ptr<Design> design = STONES[0].make();
    ASSERT_TRUE(design);
    RenderJob job = viewedJob(*design, 0, 0, 720, 0.013f);
    std::vector<char> retried;
    EXPECT_GT(renderCounted(job, retried).exitRetries, 0u);
}

} // namespace
