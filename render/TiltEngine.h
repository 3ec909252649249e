#pragma once
// What the tilt tools ask of the ray-trace engine: take it over, hand it a job, collect a
// finished job of one owner, free it, and wait for an accepted job. The tilt dialog reaches the
// engine only through this, so that its sweep and its animation are tested against a scripted
// engine; the program uses the real one. Safe from any thread, as the engine's functions are.
#include <atomic>
#include <cstdint>

#include "core/raytrace/RayTraceEngine.h"

class TiltEngine {
public:
    virtual ~TiltEngine() = default;
    // cancelAllRenderJobs.
    virtual void cancelAll() = 0;
    // submitRenderJob: whether the priority slot took the job (its ticket then in `ticket`).
    virtual bool submit(const RenderJob& job, RenderTicket* ticket = nullptr) = 0;
    // findFinishedRenderJob for the owner; null when none is done. Valid until release.
    virtual RenderJob* findFinished(int32_t owner) = 0;
    virtual void release(RenderJob* job) = 0;
    // waitForRenderJob: done, or gone (replaced, cancelled), or the state when abandon was set.
    virtual RenderJobStatus wait(RenderTicket ticket, const std::atomic<bool>* abandon) = 0;
};

// The program's engine (rayTraceEngine); every call does nothing while no engine runs.
class RayTraceTiltEngine final : public TiltEngine {
public:
    void cancelAll() override;
    bool submit(const RenderJob& job, RenderTicket* ticket) override;
    RenderJob* findFinished(int32_t owner) override;
    void release(RenderJob* job) override;
    RenderJobStatus wait(RenderTicket ticket, const std::atomic<bool>* abandon) override;
};
