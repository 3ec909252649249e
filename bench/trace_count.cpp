// One image traced once on the calling thread, for instruction counts that repeat exactly:
//   valgrind --tool=callgrind --toggle-collect='*renderJobPixel*' trace_count [stone] [dispersion] [size] [sse2]
// stone 0: the 73-facet brilliant of the calculators, 1: the 201-facet round stone; face up,
// index 1.54, 8 bounces, dispersion 0.013 when dispersion is 1 (the default); "sse2" takes the
// hit search and the shading built without AVX2 even where the processor has it. Prints the
// trace counters and a hash of the pixels' bits, so that two builds can be compared.
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/support/RoundStone.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const int stone = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool dispersed = argc > 2 ? std::atoi(argv[2]) != 0 : true;
    const int size = argc > 3 ? std::atoi(argv[3]) : 720;
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "size must be 1 to 4096\n");
        return 2;
    }
    if (argc > 4 && std::strcmp(argv[4], "sse2") == 0)
        traceWithAvx2.store(false);
    const std::unique_ptr<Design> design =
        stone == 0 ? design_stones::calculatedRoundBrilliant() : testing_support::roundStone();
    const design_stones::ViewedStone viewed = design_stones::view(*design, 0, 0);
    RenderJob job = design_stones::plainJob(viewed, size);
    job.dispersion = dispersed ? 0.013f : 0.0f;
    setChannelIndices(job);
    job.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), RenderPixel {});
    job.pixelCapacity = size;
    job.inverseColumns = job.inverseRows = 1.0f / static_cast<float>(size);
    job.halfViewWidth = RENDER_HALF_VIEW_WIDTH;
    RayTraceEngine engine;
    engine.makeCurrent(&job);
    TraceCounters counters;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            renderJobPixel(engine, job, i, j, counters);

    // FNV-1a over the bits of every pixel.
    std::uint64_t hash = 1469598103934665603ull;
    for (const RenderPixel& p : job.pixels) {
        unsigned char bytes[sizeof p];
        std::memcpy(bytes, &p, sizeof p);
        for (unsigned char b : bytes)
            hash = (hash ^ b) * 1099511628211ull;
    }
    std::printf(
        "pixels %llu searches %llu plane hits %llu retries %llu unexited %llu hash %016llx\n",
        static_cast<unsigned long long>(counters.tracedPixels), static_cast<unsigned long long>(counters.hitSearches),
        static_cast<unsigned long long>(counters.planeHits), static_cast<unsigned long long>(counters.exitRetries),
        static_cast<unsigned long long>(counters.unexitedRays), static_cast<unsigned long long>(hash));
    return 0;
}
