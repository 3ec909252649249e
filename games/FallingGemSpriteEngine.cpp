/*
 * Hands each request of the falling-gem game straight to one free function of the ray-trace engine
 * and passes the result back unchanged, holding no state itself.
 */
#include "games/FallingGemSpriteEngine.h"

#include "core/raytrace/RayTraceEngine.h"

void RayTraceSpriteEngine::cancelAll() { cancelAllRenderJobs(); }

bool RayTraceSpriteEngine::queue(const RenderJob& job) { return queueRenderJob(job); }

RenderJob* RayTraceSpriteEngine::findFinished(int32_t owner) { return findFinishedRenderJob(owner); }

void RayTraceSpriteEngine::release(RenderJob* job) { releaseRenderJob(job); }

void RayTraceSpriteEngine::cancel(int32_t owner, int32_t firstItem, int32_t lastItem)
{
    cancelRenderJobs(owner, firstItem, lastItem);
}
