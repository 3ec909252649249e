/*
 * Forwards the tilt tools' calls to the ray-trace engine's free functions; the object holds no
 * state, so all instances drive the same engine.
 */
#include "render/TiltEngine.h"

void RayTraceTiltEngine::cancelAll() { cancelAllRenderJobs(); }

bool RayTraceTiltEngine::submit(const RenderJob& job, RenderTicket* ticket) { return submitRenderJob(job, ticket); }

RenderJob* RayTraceTiltEngine::findFinished(int32_t owner) { return findFinishedRenderJob(owner); }

void RayTraceTiltEngine::release(RenderJob* job) { releaseRenderJob(job); }

RenderJobStatus RayTraceTiltEngine::wait(RenderTicket ticket, const std::atomic<bool>* abandon)
{
    return waitForRenderJob(ticket, abandon);
}
