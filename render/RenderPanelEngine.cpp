/*
 * Passes the panel's engine calls on to the ray-trace engine's free functions and holds no state
 * of its own. Jobs go in through submit or queue, and finished ones are found by owner tag and
 * handed back through release. Between start and stop, the end of a job also wakes the frame loop.
 */
#include "render/RenderPanelEngine.h"

#include "core/raytrace/RayTraceEngine.h"
#include "platform/FrameWake.h"
#include "render/AnimationExport.h"

// The engine's end of each job wakes the frame loop: a job out asks for no frames.
void RayTraceRenderPanelEngine::start(int workerCount)
{
    startRayTraceEngine(workerCount);
    setRenderJobEndListener(wakeFrameLoop);
}

void RayTraceRenderPanelEngine::stop()
{
    // The listener goes first, so jobs that end while the engine shuts down no longer wake the
    // frame loop.
    setRenderJobEndListener(nullptr);
    stopRayTraceEngine();
}

bool RayTraceRenderPanelEngine::submit(const RenderJob& job) { return submitRenderJob(job); }

RenderJob* RayTraceRenderPanelEngine::findFinished() { return findFinishedRenderJob(RENDER_OWNER_RENDER_PANEL); }

void RayTraceRenderPanelEngine::release(RenderJob* job) { releaseRenderJob(job); }

bool RayTraceRenderPanelEngine::renderRecordedFrame(const RenderJob& job, const std::atomic<bool>& stop,
                                                    std::vector<uint8_t>& rgba)
{
    // The leading :: selects the free function; without it the name would find this member and
    // call itself without end.
    return ::renderRecordedFrame(job, stop, rgba);
}
bool RayTraceRenderPanelEngine::queue(const RenderJob& job) { return queueRenderJob(job); }

void RayTraceRenderPanelEngine::cancelAll() { cancelAllRenderJobs(); }

RenderJob* RayTraceRenderPanelEngine::findFinishedOf(std::int32_t owner) { return findFinishedRenderJob(owner); }

void RayTraceRenderPanelEngine::cancelItems(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem)
{
    cancelRenderJobs(owner, firstItem, lastItem);
}
bool RayTraceRenderPanelEngine::busy() { return anyRenderJobOutstanding(); }
