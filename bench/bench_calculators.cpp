// Speed of the live tools on a stone of about 200 facets: a cut calculator's update (fill the
// pending cuts, preview, nearest vertex) on every slider move, and the transform previews that
// recut the whole stone (rotation, stretch, split and stretch) or only move vertices (girdle,
// tangent ratios).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/geometry/CutCalculator.h"
#include "core/geometry/Transforms.h"
#include "core/model/AngleConvention.h"
#include "tests/support/RoundStone.h"

namespace {

// Counts only facets already held by the design's tiers; the cuts a calculator is still previewing
// are reported separately as newFacets.
int facetCount(const Design& design)
{
    int count = 0;
    for (const Tier& tier : design.tiers)
        count += static_cast<int>(tier.facets.size());
    return count;
}

// Google Benchmark calls SetUp and TearDown around each run of a benchmark, outside the timed
// loop, so no run starts from a stone that an earlier one has previewed on.
class StoneFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        design = testing_support::roundStone();
        currentDesign = design.get();
        createCutCalculators();
    }
    void TearDown(const benchmark::State&) override
    {
        // Reverse of SetUp: the calculators go first and the global currentDesign is cleared
        // before the stone is freed, so it never points at a dead design.
        destroyCutCalculators();
        currentDesign = nullptr;
        design.reset();
    }
    std::unique_ptr<Design> design;
};

BENCHMARK_F(StoneFixture, CalculatorUpdate)(benchmark::State& state)
{
    basicCutCalculator->side = CUT_SIDE_CROWN;
    basicCutCalculator->symmetry = 16;
    basicCutCalculator->angle = 30;
    double depth = 0.8;
    for (auto _ : state) {
        // Sweeps the depth so that successive updates never get the same value: the first timed
        // call gets 0.801, each later one 0.001 more, and once the depth has passed 0.85 the next
        // call starts again at 0.8.
        depth = depth > 0.85 ? 0.8 : depth + 0.001;
        basicCutCalculator->setDepth(depth);
    }
    state.counters["facets"] = facetCount(*design);
    state.counters["newFacets"] = static_cast<double>(design->getScratch().newFacets.size());
}

BENCHMARK_F(StoneFixture, RotatePreview)(benchmark::State& state)
{
    // The remainder plus one gives turns of 1, 2, 3, 4, 5, then 1 again, so a turn of zero teeth
    // is never timed.
    int teeth = 0;
    for (auto _ : state)
        previewRotateCrownPavilion(*design, (teeth++ % 5) + 1, 0);
    state.counters["facets"] = facetCount(*design);
}

BENCHMARK_F(StoneFixture, StretchPreview)(benchmark::State& state)
{
    for (auto _ : state)
        previewStretch(*design, 1.25, false);
}

BENCHMARK_F(StoneFixture, StretchPreviewSnapped)(benchmark::State& state)
{
    for (auto _ : state)
        previewStretch(*design, 1.25, true);
}

BENCHMARK_F(StoneFixture, SplitPreview)(benchmark::State& state)
{
    for (auto _ : state)
        previewElongate(*design, 0.3);
}

BENCHMARK_F(StoneFixture, TangentPreview)(benchmark::State& state)
{
    // Runs once, ahead of the loop, so its cost stays out of the timing; on failure the benchmark
    // reports an error and returns before any preview.
    if (!design->prepareTangentScale()) {
        state.SkipWithError("girdle not level");
        return;
    }
    for (auto _ : state)
        design->previewTangentRatios(1.3, 0.8);
}

BENCHMARK_F(StoneFixture, GirdlePreview)(benchmark::State& state)
{
    if (!design->hasContinuousGirdle()) {
        state.SkipWithError("girdle not continuous");
        return;
    }
    for (auto _ : state)
        design->previewGirdleThickness(0.05);
}

} // namespace

BENCHMARK_MAIN();
