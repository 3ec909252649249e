#pragma once
// The tracer written as plainly as its definition reads: every triangle of the job's list in
// order, the facing, octant and bounding-sphere tests, rayTriangleIntersect itself. The
// engine's tracer must give the same bits for every pixel.
#include "core/raytrace/LightingModel.h"
#include "core/raytrace/RenderJob.h"

#include <vector>

namespace reference_tracer {

RenderPixel traceRay(const RenderJob& job, const LightingMap& map, const Vec3f& origin, const Vec3f& direction,
                     int lastTriangle, int depth, float refractiveIndex, bool inside, bool cameraRay, float weight);

// The walk alone: the nearest triangle that the ray meets (-1: none) and its distance.
int nearestHit(const RenderJob& job, const Vec3f& origin, const Vec3f& direction, int lastTriangle, bool inside,
               bool cameraRay, float& distance);

// Inside rays that met no triangle on this thread since the last call (or the last pixel).
int takeLostExits();

// Renders every pixel of the job in row order; job.pixels must hold N x N pixels and the
// reciprocals and half view width must be set. lostExits, when given, receives per pixel
// whether any ray of its traces was inside the stone and met no triangle.
void renderJob(RenderJob& job, const LightingMap& map, std::vector<bool>* lostExits = nullptr);

// Renders the pixel of row i, column j alone; true when a ray of its traces was inside the
// stone and met no triangle.
bool renderPixel(RenderJob& job, const LightingMap& map, int i, int j);

// Prepares a client's job as the engine does when it accepts it.
void acceptLikeEngine(RenderJob& job);

} // namespace reference_tracer
