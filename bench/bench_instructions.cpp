// Speed of the instruction list's rebuild, which runs every frame, on the 201-facet brilliant:
// an unchanged frame, and a frame whose previewed tier has moved.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchDesigns.h"
#include "screens/InstructionBuilder.h"
#include "ui/BitmapFont.h"
#include "ui/UIMetrics.h"

namespace {

using bench_designs::makeBrilliant;
using bench_designs::setTierCuts;

std::unique_ptr<BitmapFont> benchFont()
{
    // Builds the font in memory, with the same glyph values for every code from 32 to 255, so text
    // can be laid out without loading a font.
    auto font = std::make_unique<BitmapFont>();
    for (int code = 32; code < 256; ++code)
        addFontGlyph(*font, code, 0, 0, 1, 1, 0, 0, 7, 0, 15);
    font->sizeFactor = 1.0f / 13;
    return font;
}

// Members are destroyed in reverse order, so the font and the design, which rebuild() hands to the
// builder, outlive it.
struct ListFrame {
    ListFrame()
    {
        setClientSize(1024, 768);
        list.left = uiMargin;
        list.right = uiLeftColumnWidth - uiMargin;
        makeBrilliant(design);
    }
    void rebuild() { builder.buildRows(design, 0, nullptr, list, font.get()); }

    std::unique_ptr<BitmapFont> font = benchFont();
    Design design;
    InstructionBuilder builder;
    InstructionListGeometry list;
};

void BM_InstructionsUnchangedFrame(benchmark::State& state)
{
    ListFrame f;
    // The argument picks the case: skip:1 lets the builder skip unchanged frames, skip:0 turns
    // that off for comparison.
    f.builder.skipUnchanged = state.range(0) != 0;
    // The first build happens before timing, so even the first timed frame finds the design as the
    // previous one left it.
    f.rebuild();
    for (auto _ : state) {
        f.rebuild();
        benchmark::DoNotOptimize(f.builder.rows.data());
    }
    state.counters["rows"] = double(f.builder.rows.size());
}
BENCHMARK(BM_InstructionsUnchangedFrame)->Arg(1)->Arg(0)->ArgName("skip")->Unit(benchmark::kMicrosecond);

void BM_InstructionsPreviewMovingFrame(benchmark::State& state)
{
    ListFrame f;
    setTierCuts(f.design, 38, 16, 3, 0.94); // a 16-facet crown tier dragged deeper, frame by frame
    int frame = 0;
    for (auto _ : state) {
        // Depth falls by 0.0001 a frame from 0.94 to 0.9201, then frame 200 jumps back to 0.94, so
        // two successive frames never share a depth.
        const double depth = 0.94 - 0.0001 * (frame++ % 200);
        // Every pending cut gets the same depth, so the tier moves as a whole.
        for (CutPlane& cut : f.design.pendingCuts)
            cut.d = depth;
        f.rebuild();
        benchmark::DoNotOptimize(f.builder.rows.data());
    }
    state.counters["rows"] = double(f.builder.rows.size());
}
BENCHMARK(BM_InstructionsPreviewMovingFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
