#pragma once
// A job's triangles laid out for the tracer's hit search: one array per field, padded to a
// whole number of blocks of TRACE_BLOCK triangles. Padding triangles have an octant mask of 0,
// so the octant test skips them like any triangle the ray's boxes do not touch.
//
// The triangles are grouped by the direction of their normal, so that the facing test and the
// bounding-sphere test often reject a whole block at once; each keeps its place in the job's
// list (listIndex), which is what the search reports and what its tie-break compares.
//
// Edges are stored as e1 = vertex1 - vertex0 and e2 = vertex2 - vertex0, computed exactly as
// the ray/triangle test computes them, so a hit found here has the same distance to the bit.
#include "core/model/Design.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int TRACE_BLOCK = 8;

// Distance added to a block's bounding sphere. For origins within 100 of the model origin and
// near-unit directions the rounding of the squared line distances stays below 1e-4 in
// distance, a tenth of this.
constexpr double BLOCK_SPHERE_MARGIN = 1e-3;

struct TraceScene {
    int count = 0;  // real triangles
    int padded = 0; // count rounded up to TRACE_BLOCK
    std::vector<float> v0x, v0y, v0z, e1x, e1y, e1z, e2x, e2y, e2z;
    std::vector<float> nx, ny, nz, cx, cy, cz, radiusSquared;
    std::vector<std::uint32_t> octantMask;
    std::vector<std::int32_t> listIndex; // -1 for padding

    // One sphere per block holding every triangle's bounding sphere, widened by
    // BLOCK_SPHERE_MARGIN, so that a line that misses it fails each triangle's own sphere test
    // even after rounding; padded to a whole number of groups of TRACE_BLOCK blocks (padding
    // blocks have radius -1 and are never candidates).
    std::vector<float> blockX, blockY, blockZ, blockRadiusSquared;

    // Per block: the union of its triangles' octant masks (a ray sharing no bit with it meets
    // none of them), and a cone holding every normal: unit axis and a bound S such that a
    // near-unit direction with direction . axis < -S faces away from every normal (each
    // facing product computes negative) and one with direction . axis > S faces every normal
    // (each computes positive). S carries the rounding of both products; 2 means "never".
    std::vector<std::uint32_t> blockOctants;
    std::vector<float> blockAxisX, blockAxisY, blockAxisZ, blockConeBound;
};

void prepareTraceScene(const std::vector<MeshTriangle>& triangles, TraceScene& scene);
