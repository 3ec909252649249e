// The render panel in a GL context under Xvfb, frames back to back on the real engine, the
// 73-facet brilliant, the default resolutions (200, then 400) and 6 workers: how long a change
// takes to show at the low resolution and refined, and the panel's own work for a 400 image
// (triangles, submit, bytes, upload) against an engine that answers at once; beside them, the
// tracer alone on the panel's jobs (submitted straight to the engine, no frames drawn). And the
// manual optimizer's grid on 8 workers: a 12 x 12 grid's variants prepared and queued (one
// frame's work; the first grid of an engine apart), and a 12 x 12 and the default 5 x 5 grid
// rendered until every square is collected (the first grid of an engine apart).
//
//     bash scripts/with-display.sh build/bench/bench_render_panel --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "bench/BenchCounts.h"
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "render/OptimizerGrid.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetDrawing.h"

namespace {

// The program's surroundings of the panel: documents, settings, the canvas and the brilliant.
struct PanelBench {
    PanelBench() : gl(1024, 768)
    {
        setDocumentsRoot(home.path());
        createDocumentsFolders();
        appConfig = new ConfigFile();
        createInputManagers();
        setClientSize(1024, 768);
        stone = testing_support::calculatedRoundBrilliant();
        stone->loaded = 1;
        stone->getScratch().copyFrom(*stone);
        currentDesign = stone.get();
        gl.setUp2D();
    }
    ~PanelBench()
    {
        currentDesign = nullptr;
        deleteInputManagers();
        delete appConfig;
        appConfig = nullptr;
    }
    testing_support::TempDir home;
    testing_support::GlTestContext gl;
    std::unique_ptr<Design> stone;
};

void frame(RenderView& panel)
{
    beginCanvasFrame();
    panel.draw();
}

void selectNamed(RenderView& panel, const char* name)
{
    for (size_t i = 0; i < panel.materials.materials.size(); ++i)
        if (panel.materials.materials[i].name == name)
            panel.selectMaterial(int(i));
}

// Frames back to back from a change of angle until the image of `size` is in the texture.
void BM_ChangeToImage(benchmark::State& state, int size, const char* material)
{
    PanelBench bench;
    if (!bench.gl.ok()) {
        state.SkipWithError("no GL context (run under scripts/with-display.sh)");
        return;
    }
    RenderView panel(nullptr);
    selectNamed(panel, material);
    float angle = 0;
    double frames = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        panel.angleYDeg = angle;
        panel.requestRender();
        frame(panel);
        panel.imageSize = 0;
        while (panel.imageSize != size) {
            frame(panel);
            ++frames;
        }
        state.PauseTiming(); // the refinement finishes before the next change
        while (panel.imageSize != 400 || panel.renderRequested)
            frame(panel);
        state.ResumeTiming();
    }
    // Frames drawn while waiting, per change.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ChangeToImage, LowQuartz, 200, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, RefinedQuartz, 400, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, LowDiamond, 200, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, RefinedDiamond, 400, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel's job of `size` from a change of angle to its finished image, on the engine alone.
void BM_TracerAlone(benchmark::State& state, int size, const char* material)
{
    PanelBench bench;
    RenderView panel(nullptr);
    selectNamed(panel, material);
    RenderJob job;
    panel.fillRenderSettings(job);
    job.size = size;
    Design& scratch = bench.stone->getScratch();
    job.squaredRadius = scratch.maxSquaredRadius;
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        scratch.rotatedTriangles(0, angle * 0.017453292f, job.triangles);
        RenderTicket ticket = 0;
        if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE) {
            state.SkipWithError("the engine did not finish the job");
            break;
        }
        if (RenderJob* done = findFinishedRenderJob(job.owner))
            releaseRenderJob(done);
    }
}
BENCHMARK_CAPTURE(BM_TracerAlone, LowQuartz, 200, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, RefinedQuartz, 400, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, LowDiamond, 200, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, RefinedDiamond, 400, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers each job at once with a finished 400 image (no tracing).
class InstantEngine final : public RenderPanelEngine {
public:
    void start(int) override { }
    void stop() override { }
    bool submit(const RenderJob& job) override
    {
        done.copyRequestFrom(job);
        done.size = 400;
        if (done.pixels.size() != 400u * 400u)
            done.pixels.assign(400u * 400u, RenderPixel {0.5f, 0.4f, 0.3f, 1});
        ready = true;
        return true;
    }
    RenderJob* findFinished() override { return ready ? &done : nullptr; }
    void release(RenderJob*) override { ready = false; }
    bool renderRecordedFrame(const RenderJob&, const std::atomic<bool>&, std::vector<uint8_t>&) override
    {
        return false;
    }
    RenderJob done;
    bool ready = false;
};

void BM_PanelWorkPer400Image(benchmark::State& state)
{
    PanelBench bench;
    if (!bench.gl.ok()) {
        state.SkipWithError("no GL context (run under scripts/with-display.sh)");
        return;
    }
    InstantEngine engine;
    RenderView panel(nullptr, &engine);
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        panel.angleYDeg = angle;
        panel.requestRender();
        frame(panel); // triangles and submit
        frame(panel); // bytes and upload
    }
}
BENCHMARK(BM_PanelWorkPer400Image)->Unit(benchmark::kMillisecond)->UseRealTime();

// The optimizer's grid on the program's engine with 8 workers, from the panel's settings.
struct OptimizerBench {
    OptimizerBench()
    {
        appConfig->load(bench.home.file("config")); // the panel saves its settings at the end
        appConfig->setInt(NUM_RAYTRACER_WORKERS, 8);
        panel = std::make_unique<RenderView>(nullptr);
        panel->fillRenderSettings(settings);
        settings.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
        setChannelIndices(settings);
    }
    // The engine's queue slots get their pixel storage at their first job: one full grid first,
    // so that the measures are of a grid after the first.
    void warmUp()
    {
        grid.queueGrid(*panel->engine, settings, *bench.stone);
        panel->engine->cancelAll();
    }
    // Every square of the grid collected (polled as a frame loop would, finer).
    void collect(int count)
    {
        for (int done = 0; done < count;) {
            if (RenderJob* job = panel->engine->findFinishedOf(RENDER_OWNER_MANUAL_OPTIMIZER)) {
                panel->engine->release(job);
                ++done;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    PanelBench bench;
    std::unique_ptr<RenderView> panel;
    RenderJob settings;
    OptimizerGrid grid;
};

void BM_OptimizerGridQueued(benchmark::State& state)
{
    OptimizerBench b;
    b.grid.setDivisions(12);
    b.grid.computeRatios({80, 120}, {80, 120});
    b.warmUp();
    for (auto _ : state) {
        state.PauseTiming(); // the take-over stops the previous grid's squares
        b.panel->engine->cancelAll();
        state.ResumeTiming();
        if (b.grid.queueGrid(*b.panel->engine, b.settings, *b.bench.stone) != 144)
            state.SkipWithError("the queue refused a square");
    }
    b.panel->engine->cancelAll();
}
BENCHMARK(BM_OptimizerGridQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first grid of a started engine: its queue slots have no pixel storage yet (the dispatcher
// makes it as each job starts, outside the lock).
void BM_OptimizerFirstGridQueued(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<OptimizerBench>();
        b->grid.setDivisions(12);
        b->grid.computeRatios({80, 120}, {80, 120});
        state.ResumeTiming();
        b->grid.queueGrid(*b->panel->engine, b->settings, *b->bench.stone);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptimizerFirstGridQueued)
    ->Iterations(bench_counts::iterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first grid of a started engine from its queueing until the last square is collected.
void BM_OptimizerFirstGridRendered(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<OptimizerBench>();
        b->grid.setDivisions(12);
        b->grid.computeRatios({80, 120}, {80, 120});
        state.ResumeTiming();
        b->grid.queueGrid(*b->panel->engine, b->settings, *b->bench.stone);
        b->collect(144);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptimizerFirstGridRendered)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the take-over until the last square is collected.
void BM_OptimizerGridRendered(benchmark::State& state)
{
    OptimizerBench b;
    const int n = int(state.range(0));
    b.grid.setDivisions(n);
    b.grid.computeRatios({80, 120}, {80, 120});
    b.warmUp();
    for (auto _ : state) {
        b.panel->engine->cancelAll();
        b.grid.queueGrid(*b.panel->engine, b.settings, *b.bench.stone);
        b.collect(n * n);
    }
}
BENCHMARK(BM_OptimizerGridRendered)->Arg(12)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
