// The tilt tools' speed on the engine, driven as the tilt dialog drives it (submit, wait, collect,
// bytes and sums, free) but without its step clock, on the 73-facet round brilliant of the
// tracer's benchmarks with the render panel's defaults (Quartz: index 1.54, no dispersion, white;
// head shadow 10 degrees; the eye at 65).
//
//   SweepPass/<workers>: one pass of the sweep at range 30, 61 images (tilt X -30..0, Y 1..30) of
//     200 x 200 at 16 bounces, each turned, submitted, waited for, measured into its sample and
//     freed. Counters: median_ms (the pass), ms_per_image.
//   Animation/<workers>: the animation at range 30: 61 renders of 400 x 400 at 6 bounces into
//     120 frames. Counters: median_ms, images_stored (distinct images the frames hold).
//
// Run on a quiet machine, e.g.:
//   bench_tilt --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "bench/BenchCounts.h"
#include "core/model/AngleUnits.h"
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RenderJob.h"
#include "render/TiltGraph.h"
#include "tests/raytrace/CalculatedBrilliant.h"

namespace {

constexpr int PASSES = 5;

Design& brilliant()
{
    static const std::unique_ptr<Design> design = design_stones::calculatedRoundBrilliant();
    return *design;
}

// The panel's defaults as fillRenderSettings gives them.
RenderJob panelDefaults(int size, int bounces, int32_t owner)
{
    RenderJob job;
    job.owner = owner;
    job.refractiveIndex = 1.54f;
    job.clarity = 1;
    job.colorDensity = 1;
    job.headShadowCosine = std::cos(10 * PI_F / 180.0f);
    job.size = size;
    job.bounceLimit = bounces;
    for (int c = 0; c < 3; ++c) {
        job.backgroundColor[c] = job.windowColor[c] = 1;
        job.stoneColor[c] = 1;
        job.headShadowColor[c] = 0;
    }
    job.eye = Vec3f {0, 0, 65};
    return job;
}

// One image at the tilt: turned, submitted, waited for, collected into bytes and sums, freed.
bool renderTilt(RenderJob job, float tiltX, float tiltY, std::vector<uint8_t>& bytes, TiltSample& sample)
{
    setJobStone(job, brilliant(), tiltX, tiltY);
    RenderTicket ticket = 0;
    if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE)
        return false;
    RenderJob* done = findFinishedRenderJob(job.owner);
    if (!done)
        return false;
    measureTiltImage(*done, job.size, bytes, sample);
    releaseRenderJob(done);
    return true;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void SweepPass(benchmark::State& state)
{
    const int workers = int(state.range(0));
    startRayTraceEngine(workers);
    const RenderJob job = panelDefaults(200, 16, RENDER_OWNER_TILT_SWEEP);
    TiltSample samples[TILT_SAMPLE_COUNT];
    std::vector<uint8_t> bytes;
    std::vector<double> passMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        for (int x = -30; x <= 0 && ok; ++x)
            ok = renderTilt(job, float(x), 0, bytes, samples[tiltSampleIndex(float(x), 0)]);
        for (int y = 1; y <= 30 && ok; ++y)
            ok = renderTilt(job, 0, float(y), bytes, samples[tiltSampleIndex(0, float(y))]);
        if (!ok) {
            state.SkipWithError("the engine did not finish an image");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        passMs.push_back(took.count() * 1000);
    }
    stopRayTraceEngine();
    if (passMs.empty())
        return;
    state.counters["median_ms"] = median(passMs);
    state.counters["ms_per_image"] = median(passMs) / 61;
    benchmark::DoNotOptimize(samples);
}
BENCHMARK(SweepPass)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(bench_counts::iterations(PASSES))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void Animation(benchmark::State& state)
{
    const int workers = int(state.range(0));
    startRayTraceEngine(workers);
    const RenderJob job = panelDefaults(400, 6, RENDER_OWNER_TILT_ANIMATION);
    const std::vector<TiltAnimationRender> renders = tiltAnimationRenders(30);
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames;
    std::vector<double> runMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames.assign(size_t(tiltAnimationFrameCount(30)), nullptr);
        std::vector<uint8_t> bytes;
        TiltSample unused;
        bool ok = true;
        for (const TiltAnimationRender& r : renders) {
            ok = renderTilt(job, r.tiltXDeg, r.tiltYDeg, bytes, unused);
            if (!ok)
                break;
            auto image = std::make_shared<const std::vector<uint8_t>>(bytes);
            frames[size_t(r.frameA)] = frames[size_t(r.frameB)] = image;
        }
        if (!ok) {
            state.SkipWithError("the engine did not finish an image");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        runMs.push_back(took.count() * 1000);
    }
    stopRayTraceEngine();
    if (runMs.empty())
        return;
    state.counters["median_ms"] = median(runMs);
    std::set<const void*> images;
    for (const auto& f : frames)
        images.insert(f.get());
    state.counters["images_stored"] = double(images.size());
}
BENCHMARK(Animation)
    ->ArgName("workers")
    ->Arg(8)
    ->Iterations(bench_counts::iterations(PASSES))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
