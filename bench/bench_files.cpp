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

using Reader = bool (*)(Design&, const char*, bool);

void BM_ReadDesign(benchmark::State& state, const char* sample, Reader read)
{
    const std::string path = samplePath(sample);
    for (auto _ : state) {
        Design d;
        if (!read(d, path.c_str(), true))
            state.SkipWithError("cannot read the sample");
        benchmark::DoNotOptimize(d.tiers.data());
    }
}
BENCHMARK_CAPTURE(BM_ReadDesign, asc, "trichecker12.asc", readAscFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadDesign, gem, "cube-by-hand.gem", readGemFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
