// Speed of the GemCad readers on a real design: the text reader cuts every tier line into the
// stone as it comes, the binary reader takes the polygons as stored. Then the dearest design a
// reader accepts: DESIGN_FILE_CUT_LIMIT cuts, every one of them a facet of the stone. And a damaged
// binary file whose one facet stacks a hundred thousand points on one spot, read as the edited
// design, which welds them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/BenchDesigns.h"
#include "core/files/GemBinary.h"
#include "core/files/GemcadFiles.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/Design.h"

namespace {

// The checkout's sample, wherever the benchmark runs from (a compiler cache may hand the compiler
// the source as a path relative to the build folder, so the source file's own name says nothing).
std::string samplePath(const char* name) { return std::string(LAPIZOR_SOURCE_DIR) + "/tests/files/samples/" + name; }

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

// GemCad text of DESIGN_FILE_CUT_LIMIT cuts on gear 96, all at depth 1: lines of all 96 positions
// (the last line the positions that are left, spread round the gear), their angles stepping by
// 178° / 43 from -89°, which never gives 0° (where every position would be the one table plane).
// Every plane touches the unit sphere at a point inside all the others, so every cut survives.
std::string everyPlaneSurvivingAsc()
{
    const int lines = int((DESIGN_FILE_CUT_LIMIT + 95) / 96);
    std::string text = "GemCad 5.0\ng 96 0.0\n";
    for (int line = 0; line < lines; ++line) {
        const int positions = std::min(96, int(DESIGN_FILE_CUT_LIMIT) - line * 96);
        text += "a " + std::to_string(-89.0 + line * 178.0 / 43) + " 1.0";
        for (int k = 0; k < positions; ++k)
            text += " " + std::to_string(1 + k * 96.0 / positions);
        text += "\n";
    }
    return text;
}

void BM_ReadWorstDesign(benchmark::State& state)
{
    const std::string text = everyPlaneSurvivingAsc();
    for (auto _ : state) {
        Design d;
        if (!readAscBuffer(d, text.data(), text.size(), true))
            state.SkipWithError("the design of the cut limit was refused");
        else if (bench_designs::facetCount(d) != int(DESIGN_FILE_CUT_LIMIT))
            state.SkipWithError("a cut of the worst case did not survive");
        benchmark::DoNotOptimize(d.tiers.data());
    }
}
BENCHMARK(BM_ReadWorstDesign)->Unit(benchmark::kMillisecond);

// One facet record of `points` equal points, then the end of the list and a bare trailer.
std::string stackedFacetGem(int points)
{
    lapizor_files::GemByteWriter out;
    out.putF64(0);
    out.putF64(0);
    out.putF64(0.9);
    out.putI32(1);
    out.putU8(0);
    for (int i = 0; i < points; ++i) {
        out.putI32(1);
        out.putF64(0.5);
        out.putF64(0.25);
        out.putF64(1);
    }
    out.putI32(0);
    out.putF64(lapizor_files::kGemEndOfList);
    for (std::int32_t field : {0, 0, 96})
        out.putI32(field);
    out.putF64(1.54);
    for (int i = 0; i < 12 + 8; ++i)
        out.putU8(0);
    return out.bytes();
}

void BM_ReadStackedFacet(benchmark::State& state)
{
    const std::string bytes = stackedFacetGem(100000);
    for (auto _ : state) {
        Design d;
        if (!readGemBuffer(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true))
            state.SkipWithError("the stacked facet was refused");
        benchmark::DoNotOptimize(d.tiers.data());
    }
}
BENCHMARK(BM_ReadStackedFacet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
