#pragma once
// The optical tracer: one ray through the stone, and one pixel of a job.
//
// Frames: model space, the stone inside the unit cube, +x right, +y up, +z toward the eye
// at (0, 0, 65). Directions are unit Vec3f. Every computation is in 32-bit floats, in a fixed
// order, so that an image does not depend on the machine, the worker count or the compiler
// (the library is built with -ffp-contract=off). The tracer takes no lock and allocates
// nothing; it reads the engine's current job, its prepared scene and the job's lighting map.
//
// One mend to the plain walk over the triangles: a ray inside the stone that meets no
// triangle (it slipped through a crack that rounding leaves where neighbouring triangles
// share an edge or a vertex) is searched again with the edge tests widened by a few
// millionths of a facet, since a ray inside a closed stone always leaves it; such rays are
// counted (TraceCounters). Every other ray meets the very triangle of the plain walk.
//
// Most searches never walk the list: the exit of an inside ray and the entry of a camera ray
// are found by the facet planes and the few triangles of one facet, and taken only where the
// planes prove that the walk would give that very hit (RayTracer.cpp, hitByPlanes); the rest
// walk the triangles, in blocks of eight side by side. With dispersion the three colour traces
// of a pixel go through the stone side by side, and their exits through one facet are proven
// together (exitsThroughFacet).
#include "core/model/Vec3.h"
#include "core/raytrace/RenderJob.h"

#include <atomic>
#include <cstdint>

struct RayTraceEngine;

// Whether the hit search and the shading around it use AVX2 instructions (with BMI1 and BMI2):
// set at start when the processor has them. Both builds give the same bits; tests switch it to
// compare them.
extern std::atomic<bool> traceWithAvx2;

// Nearest distance a hit may have; a hit at this distance or beyond is a miss.
constexpr float RAY_FAR_DISTANCE = 1e8f;
// A branch is followed only while its share of the light stays above this.
constexpr float RAY_BRANCH_THRESHOLD = 0.04f;

// The octant boxes of [-2, 2]^3 that the segment origin .. origin + 1000 * direction touches:
// bit (7 - k) for box k, whose x half is [-2, 0] when bit 2 of k is clear, y by bit 1, z by bit 0.
std::uint8_t rayOctantMask(const Vec3f& origin, const Vec3f& direction);

// Follows one ray (an inside ray that meets no exit is searched again, see above).
// lastTriangle is the index (in the current job's list) of the triangle the ray starts from,
// or -1; depth counts the surfaces met before this ray; weight is the branch
// factor of the ray that spawned this one (1 for a camera ray). The engine's current job must
// be prepared (prepareTraceScene) before the first call.
RenderPixel traceRay(const RayTraceEngine& engine, const Vec3f& origin, const Vec3f& direction, int lastTriangle,
                     int depth, float refractiveIndex, bool inside, bool cameraRay, float weight);

// The nearest hits (hitIndex, hitT; -1 and RAY_FAR_DISTANCE for none) of up to three rays
// inside the stone, each from a triangle of the engine's current job (lastTriangle[r] >= 0),
// searched side by side as the colour traces of a dispersed pixel are at one bounce, each
// first tried through the facet of hintTriangle: for tests of the proofs made for them at once.
void searchSideBySide(const RayTraceEngine& engine, const Vec3f origin[], const Vec3f direction[],
                      const int lastTriangle[], int count, int hintTriangle, int hitIndex[], float hitT[]);

// Fills the pixel of row i, column j of the engine's current job: the camera ray, the
// bounding-sphere test and one or (with dispersion) three traces.
void renderJobPixel(const RayTraceEngine& engine, RenderJob& job, int row, int column);
// The same, adding what it did to counters.
void renderJobPixel(const RayTraceEngine& engine, RenderJob& job, int row, int column, TraceCounters& counters);
