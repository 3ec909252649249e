// The tracer's speed, counted honestly. Stones: the 73-facet standard round brilliant cut with
// the cut calculators (crown 34 deg, pavilion 41 deg, table 55 %) and the 201-facet round stone
// of the tool benchmarks; face up, 720 x 720, index 1.54, 8 bounces, the uniform lighting map,
// with dispersion 0.013 or without.
//
//   Render/<stone>/<workers>/<dispersion>: IMAGES images through the engine's priority slot,
//     each timed from the submit to the finished job. Time is the mean; the counters:
//       median_ms, best_ms         the median and the fastest image;
//       pixels_per_s_per_core      stone pixels (A = 1, one camera ray each) per second of the
//                                  median image, per worker;
//       colour_traces_per_s        traces started from the eye (three per traced pixel with
//                                  dispersion) per second of the median image, all workers;
//       searches_per_pixel         nearest-hit searches per traced pixel;
//       plane_share                the share of them that the facet planes answered (the rest
//                                  walk the triangles);
//       exit_retries, unexited     inside rays searched again, and left without an exit, per image;
//       scaling                    the median of 1 worker over this median (same stone and
//                                  dispersion; 1 worker is measured first).
//   TraceAlone/<stone>/<dispersion>: the same image on the calling thread, without the engine.
//   AllCoresBusy/<stone>/<dispersion>/threads:N: TraceAlone on every core this process may use at
//     once, each thread its own image; images_per_s is the images of all threads per second of
//     wall time, the tracer's throughput when a tool renders many images side by side.
//
// Run on a quiet machine, e.g.:
//   bench_raytrace --benchmark_filter='Render/0/(1|8)/' --benchmark_counters_tabular=true
#include "bench/BenchCounts.h"
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/support/RoundStone.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int IMAGE_SIZE = 720;
constexpr int IMAGES = 21;

const design_stones::ViewedStone& benchStone(int which)
{
    static const design_stones::ViewedStone brilliant = [] {
        const std::unique_ptr<Design> design = design_stones::calculatedRoundBrilliant();
        return design_stones::view(*design, 0, 0);
    }();
    static const design_stones::ViewedStone round201 = [] {
        const std::unique_ptr<Design> design = testing_support::roundStone();
        return design_stones::view(*design, 0, 0);
    }();
    return which == 0 ? brilliant : round201;
}

RenderJob benchJob(int stone, float dispersion)
{
    RenderJob job = design_stones::plainJob(benchStone(stone), IMAGE_SIZE);
    job.dispersion = dispersion;
    setChannelIndices(job);
    for (int c = 0; c < 3; ++c)
        job.backgroundColor[c] = 0.2f;
    return job;
}

int stonePixels(const RenderJob& job)
{
    int count = 0;
    for (const RenderPixel& p : job.pixels)
        count += p.A == 1;
    return count;
}

// Median of 1 worker per stone and dispersion, for the scaling of the runs after it.
std::map<std::pair<int, int>, double>& oneWorkerMedians()
{
    static std::map<std::pair<int, int>, double> medians;
    return medians;
}

void report(benchmark::State& state, std::vector<double> imageMs, const RenderJob& done, int workers)
{
    std::sort(imageMs.begin(), imageMs.end());
    const double median = imageMs[imageMs.size() / 2];
    const double seconds = median / 1000;
    const TraceCounters& c = done.counters;
    state.counters["median_ms"] = median;
    state.counters["best_ms"] = imageMs.front();
    state.counters["pixels_per_s_per_core"] = stonePixels(done) / seconds / workers;
    state.counters["colour_traces_per_s"] = static_cast<double>(c.colourTraces) / seconds;
    state.counters["searches_per_pixel"] =
        static_cast<double>(c.hitSearches) / static_cast<double>(std::max<std::uint64_t>(c.tracedPixels, 1));
    state.counters["plane_share"] =
        static_cast<double>(c.planeHits) / static_cast<double>(std::max<std::uint64_t>(c.hitSearches, 1));
    state.counters["exit_retries"] = static_cast<double>(c.exitRetries);
    state.counters["unexited"] = static_cast<double>(c.unexitedRays);
}

void Render(benchmark::State& state)
{
    const int stone = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    const bool dispersed = state.range(2) != 0;
    const RenderJob job = benchJob(stone, dispersed ? 0.013f : 0.0f);
    startRayTraceEngine(workers);
    RenderJob done;
    std::vector<double> imageMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RenderTicket ticket = 0;
        if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE) {
            state.SkipWithError("the engine did not finish the job");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        imageMs.push_back(took.count() * 1000);
        if (RenderJob* found = findFinishedRenderJob(job.owner)) {
            if (done.size == 0)
                done = *found;
            releaseRenderJob(found);
        }
    }
    stopRayTraceEngine();
    if (imageMs.empty() || done.size == 0)
        return;
    report(state, imageMs, done, workers);
    const double median = state.counters["median_ms"];
    auto& medians = oneWorkerMedians();
    const auto key = std::make_pair(stone, dispersed ? 1 : 0);
    if (workers == 1)
        medians[key] = median;
    if (medians.count(key))
        state.counters["scaling"] = medians[key] / median;
}
BENCHMARK(Render)
    ->ArgNames({"stone", "workers", "dispersion"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}, {1, 0}})
    ->Iterations(bench_counts::iterations(IMAGES))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One image traced on the calling thread, pixel by pixel, without the engine's threads.
struct AloneTrace {
    RenderJob job;
    RayTraceEngine engine;

    AloneTrace(int stone, bool dispersed) : job(benchJob(stone, dispersed ? 0.013f : 0.0f))
    {
        job.pixels.assign(static_cast<size_t>(IMAGE_SIZE) * IMAGE_SIZE, RenderPixel {});
        job.pixelCapacity = IMAGE_SIZE;
        job.inverseColumns = job.inverseRows = 1.0f / IMAGE_SIZE;
        job.halfViewWidth = RENDER_HALF_VIEW_WIDTH;
        engine.makeCurrent(&job);
    }

    void image()
    {
        job.counters = TraceCounters {};
        for (int i = 0; i < IMAGE_SIZE; ++i)
            for (int j = 0; j < IMAGE_SIZE; ++j)
                renderJobPixel(engine, job, i, j, job.counters);
        benchmark::DoNotOptimize(job.pixels.data());
    }
};

void TraceAlone(benchmark::State& state)
{
    AloneTrace trace(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<double> imageMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        trace.image();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        imageMs.push_back(took.count() * 1000);
    }
    report(state, imageMs, trace.job, 1);
}
BENCHMARK(TraceAlone)
    ->ArgNames({"stone", "dispersion"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(bench_counts::iterations(IMAGES))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The cores this process may run on (taskset narrows them), at least one.
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(CPU_COUNT(&cores), 1) : 1;
}

void AllCoresBusy(benchmark::State& state)
{
    AloneTrace trace(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        trace.image();
    // Summed over the threads and divided by the wall time of the slowest.
    state.counters["images_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AllCoresBusy)
    ->ArgNames({"stone", "dispersion"})
    ->Args({0, 1})
    ->Threads(usableCores())
    ->Iterations(bench_counts::iterations(IMAGES))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
