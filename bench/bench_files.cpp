// Speed of the GemCad readers on a real design: the text reader cuts every tier line into the
// stone as it comes, the binary reader takes the polygons as stored.
#include <benchmark/benchmark.h>

#include <string>

#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"

namespace {

std::string samplePath(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../tests/files/samples/" + name;
}

void BM_ReadAscFile(benchmark::State& state)
{
    const std::string path = samplePath("trichecker12.asc");
    for (auto _ : state) {
        Design d;
        if (!readAscFile(d, path.c_str(), true)) state.SkipWithError("cannot read the sample");
        benchmark::DoNotOptimize(d.tiers.data());
    }
}
BENCHMARK(BM_ReadAscFile)->Unit(benchmark::kMicrosecond);

void BM_ReadGemFile(benchmark::State& state)
{
    const std::string path = samplePath("cube-by-hand.gem");
    for (auto _ : state) {
        Design d;
        if (!readGemFile(d, path.c_str(), true)) state.SkipWithError("cannot read the sample");
        benchmark::DoNotOptimize(d.tiers.data());
    }
}
BENCHMARK(BM_ReadGemFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
