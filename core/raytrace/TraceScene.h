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

// One block of the search as it reads it: every field of its TRACE_BLOCK triangles side by
// side in one piece of memory, in the order the search tests them.
struct alignas(32) TraceBlock {
    float cx[TRACE_BLOCK], cy[TRACE_BLOCK], cz[TRACE_BLOCK], radiusSquared[TRACE_BLOCK];
    std::uint32_t octantMask[TRACE_BLOCK];
    std::int32_t listIndex[TRACE_BLOCK];
    float nx[TRACE_BLOCK], ny[TRACE_BLOCK], nz[TRACE_BLOCK];
    float e1x[TRACE_BLOCK], e1y[TRACE_BLOCK], e1z[TRACE_BLOCK];
    float e2x[TRACE_BLOCK], e2y[TRACE_BLOCK], e2z[TRACE_BLOCK];
    float v0x[TRACE_BLOCK], v0y[TRACE_BLOCK], v0z[TRACE_BLOCK];
};

// The cull values of TRACE_BLOCK blocks side by side (see TraceScene).
struct alignas(32) TraceBlockGroup {
    float x[TRACE_BLOCK], y[TRACE_BLOCK], z[TRACE_BLOCK], radiusSquared[TRACE_BLOCK];
    std::uint32_t octants[TRACE_BLOCK];
    float axisX[TRACE_BLOCK], axisY[TRACE_BLOCK], axisZ[TRACE_BLOCK], coneBound[TRACE_BLOCK];
};

// The rays that the exit search takes side by side: those of a dispersed pixel's three colour
// traces at one bounce.
constexpr int BUNDLE_RAYS = 3;

// Pairs of a ray of such a bundle and a triangle of one facet, TRACE_BLOCK side by side: lane
// k holds the triangle of pair 8b + k of the facet's pair blocks, pair q being ray q % 3 and
// the facet's triangle q / 3 in the order of their areas, the largest first. The three rays of
// a bundle mostly meet one triangle, most often a large one: its three lanes lie together, in
// the first blocks, and the blocks after hold no hit (whose distances and sphere tests the
// search then passes over). Padding lanes are as the padding of a TraceBlock (index -1, zero
// edges: never met) with ray 0.
struct alignas(32) TracePairBlock {
    TraceBlock triangles;
    std::int32_t ray[TRACE_BLOCK];
};

// TRACE_BLOCK facet planes side by side: n . x = depth, with the margin by which a point must
// lie inside the plane before the exit search counts it clear of the plane's triangles.
// Padding lanes have n = 0, depth 1, margin 0 and facet -1: every point is clear of them.
struct alignas(32) TracePlaneBlock {
    float nx[TRACE_BLOCK], ny[TRACE_BLOCK], nz[TRACE_BLOCK], depth[TRACE_BLOCK], margin[TRACE_BLOCK];
    std::int32_t facet[TRACE_BLOCK]; // the facet whose plane the lane holds
};

// One facet of the stone as the exit search sees it: the triangles that carry one normal, to
// the bit, and lie on one plane.
struct TraceFacet {
    float nx = 0, ny = 0, nz = 0, depth = 0;
    std::int32_t firstBlock = 0, blockCount = 0; // its triangles, in facetBlocks
    std::int32_t triangleCount = 0;
    std::int32_t firstPairBlock = 0, pairBlocks = 0;   // its pairs with the rays of a bundle
    std::int32_t firstNearBlock = 0, nearBlocks = 0;   // the other planes near it, in nearPlanes
    std::int32_t firstEntryBlock = 0, entryBlocks = 0; // the same within ENTRY_PLANE_REACH
    // For rays that enter the stone here: the facet's flatness plus the farthest that any
    // vertex of the stone lies outside its plane, plus rounding (see hitByPlanes in
    // RayTracer.cpp); above ENTRY_REACH_LIMIT (a stone that is not convex) no entry is proven.
    float entryReach = 1.0f;
    // The rounding of a hit distance on one of its triangles, per unit of distance, for a ray
    // that faces the facet squarely: ENTRY_ROUNDING_PER_DISTANCE over the sine of the
    // sharpest angle of its triangles.
    float entryRounding = 1.0f;
    // The sine of the sharpest angle of its triangles.
    float leastSine = 0;
};

// A ray's facing of the facet it leaves through, times the facet's least sine, must be at
// least this: the hit point then lies within some ten-thousandths of the facet's triangle
// (its distance rounds by some units of the last place over that product).
constexpr float EXIT_LEAST_SQUARENESS = 4e-3f;
// How far outside its triangle Moller-Trumbore may take a point, times the ray's facing of
// the triangle, for rays from within 100 (some units of the last place of that distance).
constexpr double ENTRY_ACCEPTANCE_ROUNDING = 1e-4;

// The largest reach (TraceFacet::entryReach: flatness, the farthest any vertex of the stone lies
// outside the facet's plane, and ENTRY_ACCEPTANCE_ROUNDING) of a facet that entries are proven
// through. A convex stone cut flat has a reach of about ENTRY_ACCEPTANCE_ROUNDING; a larger one
// means a stone that is not convex there. Over the least facing ENTRY_LEAST_FACING it gives a
// way before the entry point of at most 7e-3, within ENTRY_REACH_MOST. prepareFacets keeps a
// larger reach out (entryReach 1), and entryThroughFacet refuses it.
constexpr float ENTRY_REACH_LIMIT = 3.5e-4f;
// The least that a ray must face a facet it enters through (-direction . normal).
constexpr float ENTRY_LEAST_FACING = 0.05f;
// Moller-Trumbore rounds a hit distance by some units of the last place times the sharpness
// of the triangle over the ray's facing; this is some sixty units (the rays of the tests need
// less than a tenth of it).
constexpr double ENTRY_ROUNDING_PER_DISTANCE = 4e-6;
// The largest reach of an entry that is tested. The entry point lies within the reach and the
// acceptance (at most 2e-3) of the facet's triangle, and a plane is asked a depth of at most
// its margin, the reach and the acceptance: every plane not within ENTRY_PLANE_REACH of the
// facet beyond its margin is clear of the entry point.
constexpr float ENTRY_REACH_MOST = 1e-2f;

// The octant box of a point (octantPasses in HitSearch.inl): a point at least OCTANT_DEPTH and
// at most OCTANT_PLAIN_EXTENT from each box plane through the origin lies in one box so deep that
// a ray's segment through it passes through that box by a margin far beyond the rounding of
// the box test. The stone lies within 2, so the outer faces of the boxes are far.
constexpr float OCTANT_DEPTH = 1e-3f;
constexpr float OCTANT_PLAIN_EXTENT = 1.5f;
// How deep inside its one box a whole triangle must lie to be marked OCTANT_DEEP: twice
// OCTANT_DEPTH, so that any point within OCTANT_DEPTH of the triangle is still OCTANT_DEPTH deep.
constexpr float OCTANT_DEEP_DEPTH = 2 * OCTANT_DEPTH;

// Set above the eight box bits of a triangle's octant mask in facetBlocks: the triangle lies
// at least OCTANT_DEEP_DEPTH inside the one box its mask holds.
constexpr std::uint32_t OCTANT_DEEP = 0x100;

// The margin of a facet plane (TracePlaneBlock::margin), how far inside the plane a point must
// lie before the plane search counts it clear of the plane's triangles:
//   (PLANE_MARGIN_ROUNDING + PLANE_MARGIN_FLATNESS * flatness + PLANE_MARGIN_SHARPNESS / leastSine)
//   * PLANE_BOUND_WIDENING
// with the plane's flatness and the sine of the sharpest angle of its triangles; infinite (no
// point is ever clear) below LEAST_TRIANGLE_SINE. What each term bounds is told at
// entryThroughFacet (HitSearch.inl), which with exitThroughFacet reads the margin.
constexpr double PLANE_MARGIN_ROUNDING = 1e-4;
constexpr double PLANE_MARGIN_FLATNESS = 2;
constexpr double PLANE_MARGIN_SHARPNESS = 6e-6;
// Widens a bound worked out in doubles, so that its own rounding and its conversion to float
// never make it tighter (the margins and TraceFacet::entryReach).
constexpr double PLANE_BOUND_WIDENING = 1.001;
// Below this sine a triangle is too sharp for the rounding bounds of the plane search: its
// plane's margin is infinite and its facet's entryRounding 1.
constexpr double LEAST_TRIANGLE_SINE = 1e-6;

// No facet: a facet hint that sends the search straight to the walk.
constexpr std::uint16_t NO_FACET = 0xFFFF;

// A plane lies near a facet when some vertex of the facet lies within the plane's margin and
// this of it (or beyond it). The hit point of a proven exit lies within some ten-thousandths
// of its facet's triangle (see EXIT_LEAST_SQUARENESS), so every plane that is not near has it
// inside by more than the plane's margin.
constexpr double EXIT_PLANE_REACH = 4e-3;
// The same for the entry of a ray from outside: its point lies within the reach and the
// acceptance of its triangle (together at most 1.2e-2, see ENTRY_REACH_MOST), and the depth
// the entry test asks of a plane exceeds its margin by at most as much again.
constexpr double ENTRY_PLANE_REACH = 3e-2;

// The planes near one triangle of a facet, for the proofs made on a hit on that triangle:
// those that some vertex of the triangle lies within the plane's margin and EXIT_PLANE_REACH
// (or, for entries, ENTRY_PLANE_REACH) of, among the planes near its facet. The hit point lies
// near the triangle it was found on, so a plane that has every vertex of that triangle inside
// it by the margin and the reach has the point inside by its margin; blocks in nearPlanes.
struct TraceTrianglePlanes {
    std::int32_t firstNearBlock = 0, nearBlocks = 0;
    std::int32_t firstEntryBlock = 0, entryBlocks = 0;
};

// What the shading reads of a triangle at a hit, in one 16-byte piece: its unit normal and
// its frosting.
struct alignas(16) TraceShade {
    float nx, ny, nz, frosting;
};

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

    // The same values as the search reads them: per block, and per group of blocks.
    std::vector<TraceBlock> blocks;
    std::vector<TraceBlockGroup> groups;

    // The stone by facets, for the exit of an inside ray and the entry of a camera ray
    // (hitByPlanes in RayTracer.cpp); usable only when every triangle's normal is of unit
    // length and every facet is flat to within 1e-3 (its vertices off its plane).
    bool searchByPlanes = false;
    std::vector<TraceFacet> facets;
    std::vector<TraceBlock> facetBlocks; // each facet's triangles, padded to whole blocks
    std::vector<TracePairBlock> pairBlocks;
    std::vector<TracePlaneBlock> nearPlanes;
    std::vector<TracePlaneBlock> planes;             // every facet's plane: lane k of block b is facet 8b + k
    std::vector<std::uint16_t> facetOf;              // by list index
    std::vector<TraceTrianglePlanes> trianglePlanes; // by list index

    // By list index: what the shading reads at a hit. Made anew for every job, as a job of the
    // same geometry may frost other triangles.
    std::vector<TraceShade> shades;

    // The triangles the scene was prepared from: a job with the same geometry (a render of the
    // same view at another size, index or lighting) keeps the scene as it is.
    std::vector<MeshTriangle> preparedFrom;
};

// Lays the triangles out in scene, unless the scene was last prepared from triangles of the
// very same geometry (every field the search reads, to the bit).
void prepareTraceScene(const std::vector<MeshTriangle>& triangles, TraceScene& scene);
