// The tracer's speed on a standard round brilliant cut with the cut calculators (73 facets:
// crown 34 deg, pavilion 41 deg, table 55 %), face up, index 1.54 with dispersion 0.013,
// 8 bounces, the uniform lighting map.
//
//   Render/W:  a 720 x 720 image through the engine's priority slot with W workers (wall time
//              per image, from the submit to the finished job; best_ms: the fastest image, the
//              one no other process on the machine held up).
//   Counters:  camera_rays_per_s_per_core = traces started from the eye (three per traced pixel
//              with dispersion) per second per worker; stone_pixels = pixels with A = 1.
//   TraceAlone: the same image on the calling thread, without the engine.
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int IMAGE_SIZE = 720;

RenderJob brilliantJob(float dispersion)
{
    static const design_stones::ViewedStone stone = [] {
        const std::unique_ptr<Design> design = design_stones::calculatedRoundBrilliant();
        return design_stones::view(*design, 0, 0);
    }();
    RenderJob job = design_stones::plainJob(stone, IMAGE_SIZE);
    job.dispersion = dispersion;
    setChannelIndices(job);
    for (int c = 0; c < 3; ++c)
        job.backgroundColor[c] = 0.2f;
    return job;
}

// Pixels that pass the bounding-sphere test (each costs one or three camera traces).
int tracedPixels(const RenderJob& job)
{
    int count = 0;
    for (int i = 0; i < job.size; ++i)
        for (int j = 0; j < job.size; ++j) {
            const RenderPixel& p = job.pixel(i, j);
            if (!(p.A == 0 && p.ISO == -1 && p.R == job.backgroundColor[0]) || p.TABLE != 0)
                ++count;
        }
    return count;
}

int stonePixels(const RenderJob& job)
{
    int count = 0;
    for (const RenderPixel& p : job.pixels)
        count += p.A == 1;
    return count;
}

void reportRays(benchmark::State& state, const RenderJob& done, int workers, float dispersion)
{
    const double camera = static_cast<double>(tracedPixels(done)) * (dispersion > 0 ? 3 : 1);
    state.counters["camera_rays_per_s_per_core"] =
        benchmark::Counter(camera * static_cast<double>(state.iterations()) / workers, benchmark::Counter::kIsRate);
    state.counters["stone_pixels"] = stonePixels(done);
}

void Render(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const float dispersion = state.range(1) ? 0.013f : 0.0f;
    const RenderJob job = brilliantJob(dispersion);
    startRayTraceEngine(workers);
    RenderJob done;
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RenderTicket ticket = 0;
        if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE) {
            state.SkipWithError("the engine did not finish the job");
            break;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        RenderJob* found = findFinishedRenderJob(job.owner);
        if (found) {
            if (done.size == 0)
                done = *found;
            releaseRenderJob(found);
        }
    }
    stopRayTraceEngine();
    if (done.size)
        reportRays(state, done, workers, dispersion);
    state.counters["best_ms"] = best;
}
BENCHMARK(Render)
    ->ArgsProduct({{1, 2, 4, 6, 8}, {1}})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void TraceAlone(benchmark::State& state)
{
    const float dispersion = state.range(0) ? 0.013f : 0.0f;
    RenderJob job = brilliantJob(dispersion);
    job.pixels.assign(static_cast<size_t>(IMAGE_SIZE) * IMAGE_SIZE, RenderPixel{});
    job.pixelCapacity = IMAGE_SIZE;
    job.inverseColumns = job.inverseRows = 1.0f / IMAGE_SIZE;
    job.halfViewWidth = RENDER_HALF_VIEW_WIDTH;
    RayTraceEngine engine;
    engine.makeCurrent(&job);
    for (auto _ : state) {
        for (int i = 0; i < IMAGE_SIZE; ++i)
            for (int j = 0; j < IMAGE_SIZE; ++j)
                renderJobPixel(engine, job, i, j);
        benchmark::DoNotOptimize(job.pixels.data());
    }
    reportRays(state, job, 1, dispersion);
}
BENCHMARK(TraceAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
