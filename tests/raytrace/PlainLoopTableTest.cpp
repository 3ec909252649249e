// The engine's images against the plain loop, over a table of stones, views, dispersion and
// worker counts: every pixel keeps the plain loop's bits, except where the plain loop lost an
// inside ray's exit (those are searched again).
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/CalculatedBrilliant.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/raytrace/EngineTestSupport.h"
#include "tests/raytrace/FixtureStones.h"
#include "tests/raytrace/ReferenceTracer.h"
#include "tests/support/RoundStone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Renders the plain loop once for each stone, view and dispersion, then compares the four runs
// with it: 4 x 3 x 2 = 24 plain images against 96 of the engine.
TEST(EngineMatchesPlainLoop, OverStonesViewsDispersionAndWorkers)
{
    const struct {
        const char* name;
        std::unique_ptr<Design> design;
    } stones[] = {
        {"calculated brilliant", design_stones::calculatedRoundBrilliant()},
        {"201-facet round", testing_support::roundStone()},
        {"smallest-square.asc", design_stones::gemcadFixture("smallest-square.asc")},
        {"trichecker12.asc", design_stones::gemcadFixture("trichecker12.asc")},
    };
    const struct {
        float a, b;
    } views[] = {{0, 0}, {0.5235988f, 0.2f}, {-0.3f, -0.5235988f}};
    // The baseline search (no AVX2) takes one of the worker counts.
    const bool avx2 = traceWithAvx2.load();
    // Where the AVX2 switch is off at the start, all four runs take the baseline search.
    const struct {
        int workers;
        bool wide;
    } runs[] = {{1, avx2}, {2, false}, {7, avx2}, {16, avx2}};
    for (const auto& stone : stones) {
        SCOPED_TRACE(stone.name);
        // A fixture that cannot be read arrives as a null design, which must stop the test before
        // the design is dereferenced below.
        ASSERT_TRUE(stone.design);
        for (const auto& view : views)
            for (float dispersion : {0.0f, 0.013f}) {
                SCOPED_TRACE(testing::Message()
                             << "view " << view.a << ", " << view.b << ", dispersion " << dispersion);
                RenderJob job = design_stones::plainJob(design_stones::view(*stone.design, view.a, view.b), 97);
                job.dispersion = dispersion;
                setChannelIndices(job);
                job.headShadowCosine = 0.95f;
                job.clarity = 0.9f;
                job.stoneColor[1] = 0.7f;
                // Only the copy is adjusted by acceptLikeEngine and receives the plain pixels; job
                // stays as a client hands it in, ready to be queued again for each run.
                RenderJob plain = job;
                reference_tracer::acceptLikeEngine(plain);
                std::vector<bool> lostExits;
                reference_tracer::renderJob(plain, LightingMap(), &lostExits);
                for (const auto& run : runs) {
                    SCOPED_TRACE(testing::Message() << run.workers << " workers, " << (run.wide ? "AVX2" : "baseline"));
                    // The switch is global to the tracer, so it is set before the workers start.
                    traceWithAvx2.store(run.wide);
                    RenderJob done;
                    {
                        // The inner block ends the engine before the switch is put back, so no
                        // worker sees it change while tracing. The collected job is declared
                        // outside and outlives the engine.
                        engine_test::RunningEngine engine(run.workers);
                        EXPECT_TRUE(queueRenderJob(job));
                        done = engine_test::collect(RENDER_OWNER_RENDER_PANEL);
                    }
                    traceWithAvx2.store(avx2);
                    // Must hold before the loop below, which uses one index for both images and
                    // for lostExits.
                    ASSERT_EQ(done.pixels.size(), plain.pixels.size());
                    EXPECT_EQ(done.counters.unexitedRays, 0u);
                    EXPECT_GT(done.counters.hitSearches, done.counters.tracedPixels);
                    // With dispersion each traced pixel costs three colour traces, otherwise one:
                    // 100 traced pixels give 300 or 100.
                    EXPECT_EQ(done.counters.colourTraces, done.counters.tracedPixels * (dispersion > 0 ? 3 : 1));
                    for (size_t i = 0; i < plain.pixels.size(); ++i)
                        if (!lostExits[i]) {
                            // Compares bits, not values: 0.0 and -0.0 would count as different
                            // here, though == calls them equal.
                            ASSERT_EQ(std::memcmp(&done.pixels[i], &plain.pixels[i], sizeof(RenderPixel)), 0)
                                << "pixel " << i;
                        }
                }
            }
    }
}

} // namespace
