// Speed of the cut engine on a brilliant-like design of about 200 facets: the live preview of one
// tier (run on every slider movement) and a whole rebuild from the cuts.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/geometry/TierCuts.h"
#include "core/model/Design.h"

namespace {

void setTierCuts(Design& d, double angle, int count, double firstTooth, double depth)
{
    std::vector<double> teeth;
    for (int i = 0; i < count; ++i)
        teeth.push_back(firstTooth + i * 96.0 / count);
    queueTierCuts(d, angle, indexAnglesOfTeeth(teeth, 96), depth, true);
}

void cut(Design& d, double angle, int count, double firstTooth, double depth)
{
    setTierCuts(d, angle, count, firstTooth, depth);
    d.previewCuts(false, true);
    d.commitPreviewFacets(false, true);
}

// Girdle of 48, pavilion 48 + 32 + 16, crown 32 + 16 + 8 and a table: 201 facets.
void makeBrilliant(Design& d)
{
    d.resetToCube(1.0);
    cut(d, 90, 48, 1, 0.95);
    cut(d, 139, 16, 0, 0.93);
    cut(d, 147, 32, 1.5, 0.955);
    cut(d, 143, 48, 1, 0.945);
    cut(d, 42, 32, 1.5, 0.97);
    cut(d, 34, 16, 0, 0.93);
    cut(d, 20, 8, 6, 0.89);
    cut(d, 0, 1, 0, 0.8);
    d.pendingCuts.clear();
}

int facetCount(const Design& d)
{
    int n = 0;
    for (const Tier& t : d.tiers)
        n += int(t.facets.size());
    return n;
}

void BM_PreviewOneTier(benchmark::State& state)
{
    Design d;
    makeBrilliant(d);
    setTierCuts(d, 38, 16, 3, 0.94);  // a 16-facet crown tier about to be cut
    for (auto _ : state) {
        d.previewCuts(false, true);
        benchmark::DoNotOptimize(d.scratch->newFacets.size());
    }
    state.counters["facets"] = facetCount(d);
    state.counters["newFacets"] = double(d.scratch->newFacets.size());
}
BENCHMARK(BM_PreviewOneTier)->Unit(benchmark::kMicrosecond);

void BM_RebuildFromCuts(benchmark::State& state)
{
    Design d;
    makeBrilliant(d);
    for (auto _ : state) {
        d.rebuildFromCuts(true);
        benchmark::DoNotOptimize(d.mesh.size());
    }
    state.counters["facets"] = facetCount(d);
}
BENCHMARK(BM_RebuildFromCuts)->Unit(benchmark::kMillisecond);

// Run when the mast panel switches mode and when a sheet is printed.
void BM_CountSymmetry(benchmark::State& state)
{
    Design d;
    makeBrilliant(d);
    for (auto _ : state) {
        d.countSymmetry();
        benchmark::DoNotOptimize(d.rotationSymmetryCount);
    }
    state.counters["rotation"] = d.rotationSymmetryCount;
    state.counters["mirror"] = d.mirrorSymmetryCount;
}
BENCHMARK(BM_CountSymmetry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
