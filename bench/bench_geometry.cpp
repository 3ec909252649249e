// Speed of the cut engine on a brilliant-like design of about 200 facets: the live preview of one
// tier (run on every slider movement) and a whole rebuild from the cuts.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchDesigns.h"
#include "core/model/Design.h"

namespace {

using bench_designs::facetCount;
using bench_designs::makeBrilliant;
using bench_designs::setTierCuts;

void BM_PreviewOneTier(benchmark::State& state)
{
    Design d;
    makeBrilliant(d);
    setTierCuts(d, 38, 16, 3, 0.94); // a 16-facet crown tier about to be cut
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
