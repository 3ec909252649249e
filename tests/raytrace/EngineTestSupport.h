#pragma once
// Jobs and waits shared by the engine's tests.
#include "core/raytrace/RayTraceEngine.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <thread>

namespace engine_test {

inline RenderJob cubeJob(int n, std::int32_t owner = RENDER_OWNER_RENDER_PANEL, std::int32_t item = 0)
{
    RenderJob job = design_stones::plainJob(design_stones::sharedFaceUpCube(), n);
    job.owner = owner;
    job.item = item;
    return job;
}

// A job that keeps one worker busy for seconds: a round brilliant at 720 x 720 with dispersion
// and 16 bounces. Tests cancel it.
inline RenderJob slowJob(int n = 720, std::int32_t owner = RENDER_OWNER_RENDER_PANEL, std::int32_t item = 0)
{
    static const design_stones::ViewedStone stone = design_stones::roundBrilliant(0.2f, 0.1f);
    RenderJob job = design_stones::plainJob(stone, n);
    job.dispersion = 0.013f;
    setChannelIndices(job);
    job.bounceLimit = 16;
    job.owner = owner;
    job.item = item;
    return job;
}

// Polls until pred() holds: true then, false (after a failure that says so) when it never does.
template <typename Pred> bool eventually(Pred pred)
{
    const ::testing::AssertionResult held = testing_support::waitFor(pred, "the engine's threads");
    EXPECT_TRUE(held);
    return held;
}

// Waits for the owner's finished job, copies it and frees its slot; an empty job (size 0)
// when none came.
inline RenderJob collect(std::int32_t owner, std::int32_t item = RENDER_ANY_ITEM)
{
    RenderJob* found = nullptr;
    eventually([&] { return (found = findFinishedRenderJob(owner, item)) != nullptr; });
    RenderJob copy;
    if (found) {
        copy = *found;
        releaseRenderJob(found);
    }
    return copy;
}

// Starts the engine for one test and stops it on every path.
class RunningEngine {
public:
    explicit RunningEngine(int workers) { startRayTraceEngine(workers); }
    ~RunningEngine() { stopRayTraceEngine(); }
    RunningEngine(const RunningEngine&) = delete;
    RunningEngine& operator=(const RunningEngine&) = delete;
};

} // namespace engine_test
