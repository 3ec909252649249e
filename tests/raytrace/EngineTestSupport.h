#pragma once
// Jobs and waits shared by the engine's tests.
#include "core/raytrace/RayTraceEngine.h"
#include "tests/raytrace/SampleStones.h"

#include <chrono>
#include <thread>

namespace engine_test {

inline RenderJob cubeJob(int n, std::int32_t owner = RENDER_OWNER_RENDER_PANEL, std::int32_t item = 0)
{
    const std::vector<MeshTriangle> cube =
        sample_stones::rotatedWithMasks(sample_stones::meshFromFaces(sample_stones::cubeFaces()), 0, 0);
    RenderJob job = sample_stones::plainJob(cube, sample_stones::maxSquaredRadius(cube), n);
    job.owner = owner;
    job.item = item;
    return job;
}

// A job that keeps one worker busy for seconds: a round stone at 720 x 720 with dispersion
// and 16 bounces. Tests cancel it.
inline RenderJob slowJob(int n = 720, std::int32_t owner = RENDER_OWNER_RENDER_PANEL, std::int32_t item = 0)
{
    const std::vector<MeshTriangle> mesh = sample_stones::meshFromFaces(sample_stones::roundStoneFaces(24));
    RenderJob job = sample_stones::plainJob(sample_stones::rotatedWithMasks(mesh, 0.2f, 0.1f),
                                            sample_stones::maxSquaredRadius(mesh), n);
    job.dispersion = 0.013f;
    setChannelIndices(job);
    job.bounceLimit = 16;
    job.owner = owner;
    job.item = item;
    return job;
}

// Polls in 1 ms steps until pred() holds or about 20 s have passed.
template <typename Pred> bool eventually(Pred pred)
{
    for (int i = 0; i < 20000; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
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
