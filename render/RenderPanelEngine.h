#pragma once
// What the render panel asks of the ray-trace engine: start and stop it, hand it the panel's
// jobs and collect the finished ones. The panel reaches the engine only through this, so that
// its frame routine is tested against a scripted engine; the program uses the real one.
// UI thread only (the engine's own functions are safe from any thread), but for
// renderRecordedFrame.
#include <atomic>
#include <cstdint>
#include <vector>

struct RenderJob;

class RenderPanelEngine {
public:
    virtual ~RenderPanelEngine() = default;
    // startRayTraceEngine: workerCount is the setting as read (the engine clamps it to 1..16).
    virtual void start(int workerCount) = 0;
    virtual void stop() = 0;
    // submitRenderJob: whether the priority slot took the job.
    virtual bool submit(const RenderJob& job) = 0;
    // findFinishedRenderJob for the panel's own owner tag; null when none is done. A job returned
    // stays valid until release.
    virtual RenderJob* findFinished() = 0;
    virtual void release(RenderJob* job) = 0;
    // One frame of a recorded drag's export as size x size RGBA bytes (renderRecordedFrame,
    // render/AnimationExport.h); false when `stop` ended it first. Called on the export's thread.
    virtual bool renderRecordedFrame(const RenderJob& job, const std::atomic<bool>& stop,
                                     std::vector<uint8_t>& rgba) = 0;

    // What the tools that share the panel's engine ask besides (the manual optimizer): the queue,
    // the take-over and the finished jobs of their own owner tag. The defaults do nothing.
    // queueRenderJob: whether a queue slot took the job.
    virtual bool queue(const RenderJob& job) { return false; }
    // cancelAllRenderJobs: every job of every owner, the priority slot's included.
    virtual void cancelAll() { }
    // findFinishedRenderJob for `owner`; null when none is done.
    virtual RenderJob* findFinishedOf(std::int32_t owner) { return nullptr; }
    // cancelRenderJobs: only the owner's jobs whose item lies in firstItem..lastItem.
    virtual void cancelItems(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem) { }
    // Whether any job of any owner is still out (anyRenderJobOutstanding): the panel and the
    // tools that share the engine keep the frames coming until their results are collected.
    virtual bool busy() { return false; }
};

// While a job is out (the panel's or a tool's), the longest the loop goes without a frame: the
// job's end wakes it sooner.
constexpr double WORK_OUT_LOOK_SECONDS = 0.1;

// The program's engine (rayTraceEngine, core/raytrace/RayTraceEngine.h).
class RayTraceRenderPanelEngine final : public RenderPanelEngine {
public:
    void start(int workerCount) override;
    void stop() override;
    bool submit(const RenderJob& job) override;
    RenderJob* findFinished() override;
    void release(RenderJob* job) override;
    bool renderRecordedFrame(const RenderJob& job, const std::atomic<bool>& stop, std::vector<uint8_t>& rgba) override;
    bool queue(const RenderJob& job) override;
    void cancelAll() override;
    RenderJob* findFinishedOf(std::int32_t owner) override;
    void cancelItems(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem) override;
    bool busy() override;
};
