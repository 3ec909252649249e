// The animation writer's speed: frames of 400 x 400 encoded per second (palette, mapping, LZW
// and the file writes), one core.
//
//   GifTurningStone: 61 frames of the 201-facet round brilliant turning from -30 to 30 deg about
//     the vertical axis, traced once by the engine at index 2.417 and dispersion 0.044 (the
//     engine's own lighting map, grey background) and made into bytes as the export makes them;
//     each iteration writes the whole animation.
//   GifNoise: 20 frames of random bytes, where every pixel changes: the worst case (the palette
//     is cut from every pixel and the dictionary resets about every 3,800 codes).
//
// Counters: median_frame_ms (the median frame, from gifAddFrame's call to its return) and
// frames_per_s (1000 over that median). E.g.:
//   bench_gif --benchmark_repetitions=5 --benchmark_counters_tabular=true
#include "core/model/AngleUnits.h"
#include "core/raytrace/RayTraceEngine.h"
#include "render/GifEncoder.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/support/RoundStone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int FRAME_SIDE = 400;
constexpr int TURNING_FRAMES = 61;
constexpr int NOISE_FRAMES = 20;

using Frame = std::vector<uint8_t>;

// A traced image as the export writes it: R, G, B times 255, clamped, truncated; alpha 255.
Frame frameBytes(const RenderJob& job)
{
    Frame frame(static_cast<size_t>(job.size) * job.size * 4, 255);
    for (size_t i = 0; i < job.pixels.size() && i * 4 < frame.size(); ++i) {
        const float rgb[3] = {job.pixels[i].R, job.pixels[i].G, job.pixels[i].B};
        for (int c = 0; c < 3; ++c)
            frame[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(std::clamp(rgb[c] * 255.0f, 0.0f, 255.0f));
    }
    return frame;
}

const std::vector<Frame>& turningFrames()
{
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> made;
        const std::unique_ptr<Design> design = testing_support::roundStone();
        startRayTraceEngine(3);
        for (int f = 0; f < TURNING_FRAMES; ++f) {
            const float angleDeg = -30.0f + 60.0f * static_cast<float>(f) / (TURNING_FRAMES - 1);
            const design_stones::ViewedStone stone = design_stones::view(*design, 0, angleDeg * DEG_TO_RAD_F);
            RenderJob job = design_stones::plainJob(stone, FRAME_SIDE);
            job.refractiveIndex = 2.417f;
            job.dispersion = 0.044f;
            setChannelIndices(job);
            for (int c = 0; c < 3; ++c)
                job.backgroundColor[c] = 0.2f;
            RenderTicket ticket = 0;
            if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE)
                break;
            if (RenderJob* done = findFinishedRenderJob(job.owner)) {
                made.push_back(frameBytes(*done));
                releaseRenderJob(done);
            }
        }
        stopRayTraceEngine();
        return made;
    }();
    return frames;
}

const std::vector<Frame>& noiseFrames()
{
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> made;
        std::mt19937 random(11);
        for (int f = 0; f < NOISE_FRAMES; ++f) {
            Frame frame(static_cast<size_t>(FRAME_SIDE) * FRAME_SIDE * 4);
            for (uint8_t& byte : frame)
                byte = static_cast<uint8_t>(random() & 0xFF);
            made.push_back(frame);
        }
        return made;
    }();
    return frames;
}

// A private folder for the files written, removed with what is in it.
class BenchFolder {
public:
    BenchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lapizor-bench-gif-XXXXXX";
        if (mkdtemp(&pattern[0]))
            path_ = pattern;
    }
    ~BenchFolder()
    {
        if (path_.empty())
            return;
        std::remove(file().c_str());
        rmdir(path_.c_str());
    }
    std::string file() const { return path_ + "/animation.gif"; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

void encodeFrames(benchmark::State& state, const std::vector<Frame>& frames)
{
    BenchFolder folder;
    if (!folder.ok() || frames.empty()) {
        state.SkipWithError("no folder or no frames");
        return;
    }
    std::vector<double> frameMs;
    size_t bytes = 0;
    for (auto _ : state) {
        GifEncoder encoder;
        if (!gifOpen(encoder, folder.file().c_str(), FRAME_SIDE, FRAME_SIDE, 5)) {
            state.SkipWithError("cannot create the file");
            return;
        }
        for (const Frame& frame : frames) {
            const auto start = std::chrono::steady_clock::now();
            gifAddFrame(encoder, frame.data(), FRAME_SIDE, FRAME_SIDE, 5);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            frameMs.push_back(took.count());
        }
        if (!gifClose(encoder)) {
            state.SkipWithError("the file was not written");
            return;
        }
        if (FILE* file = std::fopen(folder.file().c_str(), "rb")) {
            std::fseek(file, 0, SEEK_END);
            bytes = static_cast<size_t>(std::ftell(file));
            std::fclose(file);
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs[frameMs.size() / 2];
    state.counters["median_frame_ms"] = median;
    state.counters["frames_per_s"] = 1000.0 / median;
    state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}

void GifTurningStone(benchmark::State& state) { encodeFrames(state, turningFrames()); }
BENCHMARK(GifTurningStone)->Unit(benchmark::kMillisecond);

void GifNoise(benchmark::State& state) { encodeFrames(state, noiseFrames()); }
BENCHMARK(GifNoise)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
