#pragma once
// The tracer written as plainly as its definition reads: every triangle of the job's list in
// order, the facing, octant and bounding-sphere tests, rayTriangleIntersect itself. The
// engine's tracer must give the same bits for every pixel.
#include "core/raytrace/LightingModel.h"
#include "core/raytrace/RenderJob.h"

namespace reference_tracer {

RenderPixel traceRay(const RenderJob& job, const LightingMap& map, const Vec3f& origin, const Vec3f& direction,
                     int lastTriangle, int depth, float refractiveIndex, bool inside, bool cameraRay, float weight);

// Renders every pixel of the job in row order; job.pixels must hold N x N pixels and the
// reciprocals and half view width must be set.
void renderJob(RenderJob& job, const LightingMap& map);

// Prepares a client's job as the engine does when it accepts it.
void acceptLikeEngine(RenderJob& job);

} // namespace reference_tracer
