// The ray tracer: one ray (traceRay) and one pixel (renderJobPixel) of a render job.
//
// Sections:
//   lanes and bundles    Float4, Mask4 (SSE2) and RayBundle: up to three rays side by side
//   hit search           the walk (nearestHit, widenedExit) and the facet planes (hitByPlanes,
//                        exitsThroughFacet), each compiled for the baseline and for AVX2 from
//                        HitSearch.inl; the hints; searchCounted (one ray), searchBundle (the
//                        rays of a bundle)
//   surroundings         step 10: surroundingsSeen, missLanes, lightingLanes
//   traces in lanes      Real = float (one ray) or Float4 (three rays), the optics, surfaceAt,
//                        the directions, absorption, the branch rule, leave
//   combining            combinedColour, combinedLight, cutOff
//   the paths            followInside (inside the stone), shadeAt (the first surface)
//   traceRay, renderJobPixel
//
// A pixel's work from its camera ray's search on (stonePixel, shadeRay) and the paths inside
// the stone (followInside) are built twice, like the search: for AVX2, calling the AVX2 search,
// and for the baseline processor, calling the baseline search; traceWithAvx2 picks one per
// pixel. The lanes do the same IEEE operations in both (-ffp-contract=off), so both give the
// same bits.
//
// The steps of a trace and the functions that take them (a trace is specialised by the kind of
// ray: inside or not, camera ray or not):
//   1   nearest hit         searchCounted, searchBundle: by the facet planes where they prove
//                           the hit, else the walk over every triangle, then for an inside ray
//                           that met none the widened walk (widenedExit). A ray outside the
//                           stone that is not a camera ray is not searched (traceRay, shadeAt).
//   2   bounce limit        cutOff, asked by shadeAt and followInside
//   3   surface             surfaceAt: the point, the normal turned to the ray, eta, cosI, sin2T
//                           (the index values of each trace from opticsFor)
//   4   Fresnel shares      surfaceAt (fresnel): Schlick, total internal reflection
//   5   refracted branch    refractedDirection, followed
//   6   reflected branch    reflectedDirection, followed; inside the stone the reflected path is
//                           followed surface by surface in followInside
//   7   combining           combinedColour, combinedLight
//   8   absorption          absorbedLanes, for a surface reached inside
//   9   table flag          shadeAt, for a camera ray
//   10  misses              missLanes, surroundingsSeen, leave: background, head shadow, window
//                           or lighting map (lightingLanes)
//   shadeAt takes steps 2 to 10 from the hit of step 1 for the first surface; followInside
//   takes them for every surface inside the stone, combining on the way back.
//
// The steps of a pixel (renderJobPixel): its direction from row and column; the bounding test
// (a miss without tracing); one camera-ray search for all traces; one trace, or with
// dispersion three side by side, one ray per colour channel (lane c of the colour is channel
// c's trace, the light measures the green trace's). One code shades both: with Real = float
// the three channels are one ray's, with Real = Float4 each its own ray's.
//
// Every pixel equals, to the bit, the plain walk of tests/raytrace/ReferenceTracer.cpp: the
// lanes do the IEEE operations of the scalar code, in its order, each lane those of its own
// ray and channel.
#include "core/raytrace/RayTracer.h"

#include "core/raytrace/HalvedLanes.h"
#include "core/raytrace/RayTraceEngine.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <utility>

// The AVX2 build uses the BMI1 and BMI2 bit instructions too (andn, blsr, shlx and the like,
// which the processors with AVX2 have beside it), and is taken only where all three are. The
// processor is asked once, through a plain flag rather than an ifunc (which would run before
// the sanitizers' runtimes are ready).
#define WIDE_TARGET "avx2,bmi,bmi2"
std::atomic<bool> traceWithAvx2 {__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                 __builtin_cpu_supports("bmi2")};

namespace {

struct Hit {
    int index = -1;
    float t = RAY_FAR_DISTANCE;
};

// Four 32-bit lanes (SSE2, which every x86-64 processor has).
typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));
typedef std::int32_t Mask4 __attribute__((vector_size(4 * sizeof(std::int32_t))));

// Up to three rays side by side, as the search of several rays at once reads them: lane r of
// each field is ray r (lane 3 unused). The rays of a dispersed pixel's traces at one bounce.
struct RayBundle {
    alignas(16) float ox[4];
    alignas(16) float oy[4];
    alignas(16) float oz[4];
    alignas(16) float dx[4];
    alignas(16) float dy[4];
    alignas(16) float dz[4];
    alignas(16) int lastTriangle[4];
};

// One bit per ray (bit r: lane r is set) of the three rays of a bundle.
__attribute__((always_inline)) inline unsigned bundleBits(const Mask4& lanes)
{
    __m128 v;
    std::memcpy(&v, &lanes, sizeof v);
    return static_cast<unsigned>(_mm_movemask_ps(v)) & 7u;
}

__attribute__((always_inline)) inline Float4 loadBundle(const float* lanes)
{
    Float4 v;
    std::memcpy(&v, lanes, sizeof v);
    return v;
}

__attribute__((always_inline)) inline Float4 absBundle(const Float4& x)
{
    Mask4 bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFF;
    Float4 out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// Moller-Trumbore on lane k of a block alone, in the operations of rayTriangleIntersect (and of
// the lanes of the search, so the same bits), with each edge test widened by tolerance times
// the determinant (0: the exact test).
__attribute__((always_inline)) inline bool laneHit(const TraceBlock& b, int k, const Vec3f& o, const Vec3f& d,
                                                   float tolerance, float& t)
{
    const float e1x = b.e1x[k], e1y = b.e1y[k], e1z = b.e1z[k], e2x = b.e2x[k], e2y = b.e2y[k], e2z = b.e2z[k];
    const float px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
    const float det = px * e1x + py * e1y + pz * e1z;
    const float tx = o.x - b.v0x[k], ty = o.y - b.v0y[k], tz = o.z - b.v0z[k];
    const float u = tx * px + ty * py + tz * pz;
    const float qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const float v = qx * d.x + qy * d.y + qz * d.z;
    const float uv = u + v;
    const float slack = tolerance > 0 ? tolerance * std::fabs(det) : 0.0f;
    const bool front = det > 1e-8f, back = det < -1e-8f;
    const bool frontMiss = (u < -slack) | (u > det + slack) | (v < -slack) | (uv > det + slack);
    const bool backMiss = (u > slack) | (u < det - slack) | (v > slack) | (uv < det - slack);
    if (!((front & !frontMiss) | (back & !backMiss)))
        return false;
    t = (qx * e2x + qy * e2y + qz * e2z) / det;
    return true;
}

// Lane values never cross a call boundary (the helpers are always inlined), so the note that
// 256-bit vectors change the calling convention without AVX does not apply here.
#pragma GCC diagnostic ignored "-Wpsabi"

// The nearest triangle along the ray, as the walk over the list in order finds it: skipping
// the triangle the ray starts from, the faces it cannot meet (inside: those facing it; camera:
// those facing away), those in none of its octant boxes and those whose bounding sphere its
// line misses, then Moller-Trumbore with the operations of rayTriangleIntersect in their
// order; a hit counts when 0 <= t < nearest so far. The tests are pure predicates, so doing
// them side by side, and in the scene's grouped order, changes nothing; the nearest is kept
// by distance and then by list position: the walk's tie-break (of equal distances the earlier
// triangle in the list wins). A block (TraceScene) is passed over when the ray shares no
// octant with any of its triangles, faces the wrong way for every one of its normals (its
// normal cone) or its line misses the block's sphere: every triangle in it would fail the
// same test on its own.
//
// Eight lanes of 32-bit floats. Every lane operation is the IEEE operation the scalar code
// would do (no fused multiply-add: the library is built with -ffp-contract=off), so the
// vector search computes, for each triangle, exactly the bits of the one-by-one walk. Built
// for AVX2 where the processor has it, for plain SSE2 otherwise, with the lanes in two native
// halves (HitSearch.inl, HalvedLanes.h); both give the same bits.
namespace search_baseline {
using Lanes = halved_lanes::Float8;
using LaneMask = halved_lanes::Mask8;

// One bit per lane (bit k: lane k is set), from the lanes' sign bits; masks are 0 or -1.
__attribute__((always_inline)) inline std::uint32_t laneBits(const LaneMask& lanes)
{
    __m128 low, high;
    std::memcpy(&low, &lanes.lo, sizeof low);
    std::memcpy(&high, &lanes.hi, sizeof high);
    return static_cast<std::uint32_t>(_mm_movemask_ps(low) | (_mm_movemask_ps(high) << 4));
}

// The smallest of lanes that hold no NaN (of a 0 and a -0, either).
__attribute__((always_inline)) inline float leastOfLanes(const Lanes& lanes)
{
    __m128 low, high;
    std::memcpy(&low, &lanes.lo, sizeof low);
    std::memcpy(&high, &lanes.hi, sizeof high);
    __m128 m = _mm_min_ps(low, high);
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(m);
}

// Pairs of a bundle's rays and a facet's triangles are not laid side by side here: without a
// lane permutation every lane would be built one by one.
constexpr bool PAIRED_LANES = false;

__attribute__((always_inline)) inline Lanes lanesOfRays(const Float4& rays, const LaneMask& ray)
{
    Lanes out;
    for (int k = 0; k < 4; ++k) {
        out.lo[k] = rays[ray[k]];
        out.hi[k] = rays[ray[k + 4]];
    }
    return out;
}

__attribute__((always_inline)) inline LaneMask maskOfRays(const Mask4& rays, const LaneMask& ray)
{
    LaneMask out;
    for (int k = 0; k < 4; ++k) {
        out.lo[k] = rays[ray[k]];
        out.hi[k] = rays[ray[k + 4]];
    }
    return out;
}

#define HIT_SEARCH_TARGET
#include "core/raytrace/HitSearch.inl"
#undef HIT_SEARCH_TARGET
} // namespace search_baseline

namespace search_avx2 {
typedef float Lanes __attribute__((vector_size(TRACE_BLOCK * sizeof(float))));
typedef std::int32_t LaneMask __attribute__((vector_size(TRACE_BLOCK * sizeof(std::int32_t))));

__attribute__((always_inline, target(WIDE_TARGET))) inline std::uint32_t laneBits(const LaneMask& lanes)
{
    __m256 all;
    std::memcpy(&all, &lanes, sizeof all);
    return static_cast<std::uint32_t>(_mm256_movemask_ps(all));
}

// The smallest of lanes that hold no NaN (of a 0 and a -0, either).
__attribute__((always_inline, target(WIDE_TARGET))) inline float leastOfLanes(const Lanes& lanes)
{
    __m256 all;
    std::memcpy(&all, &lanes, sizeof all);
    __m128 m = _mm_min_ps(_mm256_castps256_ps128(all), _mm256_extractf128_ps(all, 1));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(m);
}

// Each pair lane takes its ray's values by a permutation (TracePairBlock).
constexpr bool PAIRED_LANES = true;

__attribute__((always_inline, target(WIDE_TARGET))) inline Lanes lanesOfRays(const Float4& rays, const LaneMask& ray)
{
    __m128 values;
    __m256i index;
    std::memcpy(&values, &rays, sizeof values);
    std::memcpy(&index, &ray, sizeof index);
    const __m256 lanes = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(values), index);
    Lanes out;
    std::memcpy(&out, &lanes, sizeof out);
    return out;
}

__attribute__((always_inline, target(WIDE_TARGET))) inline LaneMask maskOfRays(const Mask4& rays, const LaneMask& ray)
{
    __m128i values;
    __m256i index;
    std::memcpy(&values, &rays, sizeof values);
    std::memcpy(&index, &ray, sizeof index);
    const __m256i lanes = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(values), index);
    LaneMask out;
    std::memcpy(&out, &lanes, sizeof out);
    return out;
}

#define HIT_SEARCH_TARGET __attribute__((target(WIDE_TARGET)))
#include "core/raytrace/HitSearch.inl"
#undef HIT_SEARCH_TARGET
} // namespace search_avx2

// The searches below take the build of the hit search as a template argument (wide: AVX2), so
// that the shading built for AVX2 calls its search straight (see stonePixel).
template <bool wide>
__attribute__((always_inline)) inline Hit nearestHit(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                     int lastTriangle, bool inside, bool cameraRay)
{
    if (inside && !cameraRay)
        return wide ? search_avx2::nearestHitIn<true, false>(s, o, d, lastTriangle)
                    : search_baseline::nearestHitIn<true, false>(s, o, d, lastTriangle);
    if (cameraRay && !inside)
        return wide ? search_avx2::nearestHitIn<false, true>(s, o, d, lastTriangle)
                    : search_baseline::nearestHitIn<false, true>(s, o, d, lastTriangle);
    if (inside)
        return wide ? search_avx2::nearestHitIn<true, true>(s, o, d, lastTriangle)
                    : search_baseline::nearestHitIn<true, true>(s, o, d, lastTriangle);
    return wide ? search_avx2::nearestHitIn<false, false>(s, o, d, lastTriangle)
                : search_baseline::nearestHitIn<false, false>(s, o, d, lastTriangle);
}

// The exit of an inside ray for which the search found none. A ray inside a closed stone
// always leaves it, but where it meets an edge or a vertex shared by triangles, rounding can
// make each of their edge tests reject it: a crack. The walk is made again over every
// triangle the ray can leave through (facing test only: no octant or sphere cull, whose
// rounding at a vertex could reject too), with each edge test widened by EXIT_EDGE_TOLERANCE
// of the determinant (a few millionths of a facet's size); the nearest hit wins, the earlier
// in the list on a tie. A stone with holes (hidden tiers) still lets rays out through them.
constexpr float EXIT_EDGE_TOLERANCE = 1e-4f;

Hit widenedExit(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle)
{
    Hit hit;
    for (const TraceBlock& b : s.blocks)
        for (int k = 0; k < TRACE_BLOCK; ++k) {
            const int index = b.listIndex[k];
            if (index < 0 || index == lastTriangle || d.x * b.nx[k] + d.y * b.ny[k] + d.z * b.nz[k] < 0)
                continue;
            float t;
            if (laneHit(b, k, o, d, EXIT_EDGE_TOLERANCE, t) && t >= 0 &&
                (t < hit.t || (t == hit.t && index < hit.index))) {
                hit.t = t;
                hit.index = index;
            }
        }
    return hit;
}

// Where an inside ray leaves the stone, found by the facet planes rather than the walk over
// every triangle. A facet here is the set of triangles with one normal (to the bit) on one
// plane. Let the walk's nearest hit among one facet's own triangles be at distance t. Every
// other triangle lies on the plane of its facet, within that plane's flatness. Along the ray
// up to t a plane the ray heads out through is nearest at t; so when at distance t the ray is
// still inside every other plane by more than the plane's flatness and the rounding of a hit
// distance (the plane's margin), no triangle of another facet is met at a distance from 0 to
// t, and the walk gives this very hit. A plane the ray faces (direction . normal < 0, in the
// walk's own operations on the same normal) has every triangle skipped by the walk. Only the
// planes near the triangle met need the test: the hit point lies on that triangle (to some
// ten-thousandths), and every other plane has each vertex of the triangle inside it by its
// margin and EXIT_PLANE_REACH.
//
// A camera ray enters a convex stone where it meets the last of the planes it heads in
// through. Before the entry point p on a facet F it is outside F's plane, by the distance
// travelled times its facing of F; every vertex of the stone is inside F's plane (within the
// facet's reach), so a triangle of another facet can only be met a short way before p: at
// most the reach over the facing. A plane the ray heads in through that still has p inside
// it by its margin plus that way times the ray's facing of it is crossed too far before p
// for any of its triangles to be met; a plane the ray heads out through has its triangles
// skipped by the walk.
//
// The facet to try is the one through which the same search of the previous pixel went (the
// same colour trace, the same bounce: inside the stone a trace follows one path, as only the
// reflected branch stays inside): neighbouring pixels mostly follow one path. When that
// fails, the facet of the bounding plane (among the hinted facet's neighbours, then among
// all); when that fails too (near an edge, or a crack), the walk.
constexpr int EXIT_HINT_SLOTS = 64;

struct PlaneHints {
    std::uint16_t exit[3][EXIT_HINT_SLOTS]; // by colour trace and bounce
    std::uint16_t entry;
};

thread_local PlaneHints planeHints;

// The exit hints of one colour trace (0 red, 1 green or the only one, 2 blue).
__attribute__((always_inline)) inline std::uint16_t* exitHintsOf(int colour) { return planeHints.exit[colour]; }

// The hint of this search, or none (a search that the planes do not answer).
__attribute__((always_inline)) inline std::uint16_t* hintFor(const TraceScene& s, int lastTriangle, bool inside,
                                                             bool cameraRay, std::uint16_t* exitHints, int depth)
{
    if (!s.searchByPlanes)
        return nullptr;
    if (inside && !cameraRay && lastTriangle >= 0)
        return &exitHints[static_cast<unsigned>(depth) % EXIT_HINT_SLOTS];
    if (cameraRay && !inside)
        return &planeHints.entry;
    return nullptr;
}

template <bool wide>
__attribute__((always_inline)) inline bool hitByPlanes(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                       int lastTriangle, bool inside, std::uint16_t& hint, Hit& hit)
{
    if (inside)
        return wide ? search_avx2::hitByPlanes<false>(s, o, d, lastTriangle, hint, hit)
                    : search_baseline::hitByPlanes<false>(s, o, d, lastTriangle, hint, hit);
    return wide ? search_avx2::hitByPlanes<true>(s, o, d, lastTriangle, hint, hit)
                : search_baseline::hitByPlanes<true>(s, o, d, lastTriangle, hint, hit);
}

// The walk that decides where the planes do not, counted; an inside ray that meets no exit is
// searched again. The hint, when given, becomes the facet found.
template <bool wide>
__attribute__((always_inline)) inline Hit walkCounted(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                      int lastTriangle, bool inside, bool cameraRay,
                                                      TraceCounters& counters, std::uint16_t* hint)
{
    Hit hit = nearestHit<wide>(s, o, d, lastTriangle, inside, cameraRay);
    if (hit.index < 0 && inside && !cameraRay) {
        ++counters.exitRetries;
        hit = widenedExit(s, o, d, lastTriangle);
        counters.unexitedRays += hit.index < 0;
    }
    if (hint)
        *hint = hit.index >= 0 ? s.facetOf[static_cast<size_t>(hit.index)] : NO_FACET;
    return hit;
}

// Step 1, the search of one trace, counted; an inside ray that meets no exit is searched again. When
// the walk decides, the hint becomes the facet it found: the next pixel starts from there (or,
// after a camera ray that met nothing, walks at once).
template <bool wide>
__attribute__((always_inline)) inline Hit searchCounted(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                        int lastTriangle, bool inside, bool cameraRay,
                                                        TraceCounters& counters, std::uint16_t* exitHints, int depth)
{
    ++counters.hitSearches;
    Hit hit;
    std::uint16_t* hint = hintFor(s, lastTriangle, inside, cameraRay, exitHints, depth);
    if (hint && hitByPlanes<wide>(s, o, d, lastTriangle, inside, *hint, hit)) {
        ++counters.planeHits;
        return hit;
    }
    return walkCounted<wide>(s, o, d, lastTriangle, inside, cameraRay, counters, hint);
}

// How many rays of a bundle's three a set holds (popcount is one instruction where AVX2 is, a
// library call on the baseline processor).
template <bool wide> __attribute__((always_inline)) inline unsigned raysIn(unsigned rays)
{
    if constexpr (wide)
        return static_cast<unsigned>(__builtin_popcount(rays & 7u));
    return (rays & 1u) + ((rays >> 1) & 1u) + ((rays >> 2) & 1u);
}

// Step 1 for the inside rays of a bundle (bit r of rays: ray r), each searched and counted as
// searchCounted searches it alone, its hint at exitHints[r]. Where all the rays' hints name
// one facet, the facet's proofs are made for all of them at once. Returns the rays that met a
// triangle (a proven hit always holds one).
template <bool wide, int RAYS>
__attribute__((always_inline)) inline unsigned searchBundle(const TraceScene& s, const RayBundle& b, unsigned rays,
                                                            TraceCounters& counters, std::uint16_t* const exitHints[],
                                                            int depth, Hit hits[])
{
    const unsigned slot = static_cast<unsigned>(depth) % EXIT_HINT_SLOTS;
    if (RAYS > 1 && s.searchByPlanes && (rays & (rays - 1)) != 0) {
        const int first = __builtin_ctz(rays);
        const std::uint16_t facet = exitHints[first][slot];
        bool together = facet < s.facets.size();
        if (RAYS == 3 && rays == 7u)
            together = together && exitHints[1][slot] == facet && exitHints[2][slot] == facet;
        else
            for (unsigned rest = rays & (rays - 1); rest; rest &= rest - 1)
                together = together && exitHints[__builtin_ctz(rest)][slot] == facet;
        if (together) {
            unsigned proven, refused;
            if constexpr (wide)
                search_avx2::exitsThroughFacet(s, b, rays, facet, hits, proven, refused);
            else
                search_baseline::exitsThroughFacet(s, b, rays, facet, hits, proven, refused);
            counters.hitSearches += raysIn<wide>(rays);
            counters.planeHits += raysIn<wide>(proven);
            unsigned met = proven;
            // A ray that misses the hinted facet mostly leaves where another ray of the bundle
            // that missed it was just proven to: that facet is tried first.
            std::uint16_t missedTo = NO_FACET;
            for (unsigned rest = rays & ~proven; rest; rest &= rest - 1) {
                const int r = __builtin_ctz(rest);
                const Vec3f o {b.ox[r], b.oy[r], b.oz[r]}, d {b.dx[r], b.dy[r], b.dz[r]};
                std::uint16_t& hint = exitHints[r][slot];
                // Refused: near an edge of the hinted facet, where the walk decides (hitByPlanes).
                if (!((refused >> r) & 1u)) {
                    bool found;
                    if (missedTo != NO_FACET) {
                        hint = missedTo;
                        found = hitByPlanes<wide>(s, o, d, b.lastTriangle[r], true, hint, hits[r]);
                    } else
                        found = wide ? search_avx2::hitByBoundingPlane<false>(s, o, d, b.lastTriangle[r], hint, hits[r])
                                     : search_baseline::hitByBoundingPlane<false>(s, o, d, b.lastTriangle[r], hint,
                                                                                  hits[r]);
                    if (found) {
                        missedTo = hint;
                        ++counters.planeHits;
                        met |= 1u << r;
                        continue;
                    }
                }
                hits[r] = walkCounted<wide>(s, o, d, b.lastTriangle[r], true, false, counters, &hint);
                met |= (hits[r].index >= 0 ? 1u : 0u) << r;
            }
            return met;
        }
    }
    unsigned met = 0;
    for (unsigned rest = rays; rest; rest &= rest - 1) {
        const int r = __builtin_ctz(rest);
        hits[r] = searchCounted<wide>(s, Vec3f {b.ox[r], b.oy[r], b.oz[r]}, Vec3f {b.dx[r], b.dy[r], b.dz[r]},
                                      b.lastTriangle[r], true, false, counters, exitHints[r], depth);
        met |= (hits[r].index >= 0 ? 1u : 0u) << r;
    }
    return met;
}

// A pixel as the shading works on it: R, G, B, A and ISO, COS, WINDOW, HEADSHADOW as four
// lanes each, and TABLE. Lane c of the colour is the trace of channel c (0 red, 1 green, 2
// blue), computed in the operations of that channel alone; the light measures are the green
// trace's. Kept in lanes from the surroundings up, so that no vector is read from values
// stored one by one.
struct ShadedLanes {
    Float4 colour; // R, G, B, A
    Float4 light;  // ISO, COS, WINDOW, HEADSHADOW
    float table;
};

// The lane of the green trace, whose light measures the pixel takes.
constexpr int GREEN_LANE = 1;

static_assert(sizeof(LightingEntry) == sizeof(Float4), "an entry is four lanes");
static_assert(sizeof(TraceShade) == sizeof(Float4), "a shading record is four lanes");

__attribute__((always_inline)) inline Float4 loadLanes4(const void* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

static_assert(offsetof(RenderPixel, ISO) == 4 * sizeof(float) && offsetof(RenderPixel, TABLE) == 8 * sizeof(float),
              "the lanes of a pixel lie in a row");

__attribute__((always_inline)) inline RenderPixel toPixel(const ShadedLanes& lanes)
{
    RenderPixel p;
    std::memcpy(&p.R, &lanes.colour, sizeof lanes.colour);
    std::memcpy(&p.ISO, &lanes.light, sizeof lanes.light);
    p.TABLE = lanes.table;
    return p;
}

// Bilinear lookup in the map's entry e (column i, row j) with the fractions fu, fv and their
// complements gu = 1 - fu, gv = 1 - fv, brightened when a channel exceeds 1; the lanes hold R,
// G, B and the lookup of the entries' A (which the shading does not use), each in the
// operations of its own channel.
__attribute__((always_inline)) inline Float4 bilinear(const LightingEntry* e, float fu, float fv, float gu, float gv)
{
    const Float4 rgb = gv * (gu * loadLanes4(&e[0]) + fu * loadLanes4(&e[1])) +
                       fv * (gu * loadLanes4(&e[LIGHTING_MAP_SIDE]) + fu * loadLanes4(&e[LIGHTING_MAP_SIDE + 1]));
    if (bundleBits(rgb > 1.0f) != 0)
        return rgb * 1.15f;
    return rgb;
}

// The lighting map by the direction's x (column) and y (row). For a unit direction the cell
// stays in 0..254; the clamp only guards memory against a direction that is not.
__attribute__((always_inline)) inline Float4 lightingLanes(const LightingMap& map, const Vec3f& d)
{
    const float u = (d.x + 1) * 127;
    const float v = (d.y + 1) * 127;
    const int i = u >= 0 ? (u < 254 ? static_cast<int>(u) : 254) : 0;
    const int j = v >= 0 ? (v < 254 ? static_cast<int>(v) : 254) : 0;
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    return bilinear(map.entries.data() + i + LIGHTING_MAP_SIDE * j, fu, fv, 1 - fu, 1 - fv);
}

__attribute__((always_inline)) inline Float4 colourOf(const float rgb[3], float a)
{
    return Float4 {rgb[0], rgb[1], rgb[2], a};
}

__attribute__((always_inline)) inline Float4 withAlpha(const Float4& rgb, float a)
{
    return Float4 {rgb[0], rgb[1], rgb[2], a};
}

// Step 10 for a ray that is not a camera ray: the surroundings it meets, in this order: the
// head shadow (direction z at least the head-shadow cosine, when that is positive), the
// window (z below 0, or it left through a downward-facing facet: lastNz, the z of the normal
// of the triangle it left through, below 0; 0 when none), else the lighting map.
__attribute__((always_inline)) inline ShadedLanes surroundingsSeen(const RenderJob& job, const LightingMap& map,
                                                                   const Vec3f& d, float lastNz)
{
    const float w = job.headShadowCosine;
    if (w > 0 && d.z >= w)
        return {colourOf(job.headShadowColor, 1), Float4 {0, 0, 0, 1}, 0};
    if (d.z < 0 || lastNz < 0)
        return {colourOf(job.windowColor, 1), Float4 {0, 0, 1, 0}, 0};
    return {withAlpha(lightingLanes(map, d), 1), Float4 {1, d.z, 0, 0}, 0};
}

// Step 10 for any ray (lastTriangle: the triangle it starts from, or -1).
ShadedLanes missLanes(const RenderJob& job, const LightingMap& map, const Vec3f& d, int lastTriangle, bool cameraRay)
{
    if (cameraRay)
        return {colourOf(job.backgroundColor, 0), Float4 {-1, -1, -1, -1}, 0};
    return surroundingsSeen(job, map, d,
                            lastTriangle >= 0 ? job.triangles[static_cast<size_t>(lastTriangle)].normal.z : 0.0f);
}

} // namespace

std::uint8_t rayOctantMask(const Vec3f& origin, const Vec3f& direction)
{
    return static_cast<std::uint8_t>(~search_baseline::laneBits(search_baseline::octantMissLanes(origin, direction)) &
                                     0xFFu);
}

namespace {

// The values of a trace, one ray for all channels (Real = float) or, with dispersion, the
// three rays of the channels side by side (Real = Float4, lane c the ray of channel c; lane 3
// repeats the green one). Every lane operation is the IEEE operation of one ray alone, so a
// ray's values do not depend on its neighbours.
__attribute__((always_inline)) inline Float4 splat(float x) { return Float4 {x, x, x, x}; }

template <typename Real> constexpr int RAYS = 3;
template <> constexpr int RAYS<float> = 1;

// The ray whose light measures the pixel takes.
template <typename Real> constexpr int GREEN_RAY = RAYS<Real> == 1 ? 0 : GREEN_LANE;

// The value x for every ray.
template <typename Real> __attribute__((always_inline)) inline Real same(float x);
template <> __attribute__((always_inline)) inline float same<float>(float x) { return x; }
template <> __attribute__((always_inline)) inline Float4 same<Float4>(float x) { return splat(x); }

// Ray r's value.
__attribute__((always_inline)) inline float lane(float x, int) { return x; }
__attribute__((always_inline)) inline float lane(const Float4& x, int r) { return x[r]; }

// What each colour channel takes from the rays' values.
__attribute__((always_inline)) inline Float4 channels(float x) { return splat(x); }
__attribute__((always_inline)) inline Float4 channels(const Float4& x) { return x; }

// a where c holds, b elsewhere.
__attribute__((always_inline)) inline Float4 pick(const Mask4& c, const Float4& a, const Float4& b)
{
    Mask4 ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    const Mask4 bits = (ia & c) | (ib & ~c);
    Float4 out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// -x where c holds, x elsewhere: the sign bit flipped, which is what negation does.
__attribute__((always_inline)) inline float negatedWhere(bool c, float x) { return c ? -x : x; }
__attribute__((always_inline)) inline Float4 negatedWhere(const Mask4& c, const Float4& x)
{
    Mask4 bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= c & INT32_MIN;
    Float4 out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

__attribute__((always_inline)) inline float root(float x) { return std::sqrt(x); }
__attribute__((always_inline)) inline Float4 root(const Float4& x)
{
    __m128 v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_sqrt_ps(v);
    Float4 out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The rays (bit r for ray r) where a condition holds.
__attribute__((always_inline)) inline unsigned raysWhere(bool c) { return c ? 1u : 0u; }
__attribute__((always_inline)) inline unsigned raysWhere(const Mask4& c) { return bundleBits(c); }

// The colour channels that the given rays trace: for three rays lane r by bit r (lane 3 by
// the green one's), for one ray every lane.
alignas(16) const std::int32_t CHANNELS_OF_RAYS[8][4] = {{0, 0, 0, 0},    {-1, 0, 0, 0},   {0, -1, 0, -1},
                                                         {-1, -1, 0, -1}, {0, 0, -1, 0},   {-1, 0, -1, 0},
                                                         {0, -1, -1, -1}, {-1, -1, -1, -1}};

template <typename Real> __attribute__((always_inline)) inline Mask4 channelsOf(unsigned rays);
template <> __attribute__((always_inline)) inline Mask4 channelsOf<float>(unsigned rays)
{
    const std::int32_t all = rays ? -1 : 0;
    return Mask4 {all, all, all, all};
}
template <> __attribute__((always_inline)) inline Mask4 channelsOf<Float4>(unsigned rays)
{
    Mask4 m;
    std::memcpy(&m, CHANNELS_OF_RAYS[rays & 7u], sizeof m);
    return m;
}

template <typename Real> __attribute__((always_inline)) inline Real pow5(const Real& x) { return x * x * x * x * x; }

// The index-dependent values of a surface, worked out once per trace with the very operations
// a surface would do (so the same bits): [0] for a ray arriving from outside, [1] from inside.
template <typename Real> struct Optics {
    Real eta[2];                                        // nFrom / nTo
    Real r0[2];                                         // ((nFrom - nTo) / (nFrom + nTo))^2
    decltype(std::declval<Real>() <= 0.0f) toDenser[2]; // nFrom <= nTo: no total internal reflection
};

Optics<float> opticsFor(float refractiveIndex)
{
    Optics<float> optics;
    for (int inside = 0; inside < 2; ++inside) {
        const float nFrom = inside ? refractiveIndex : 1.0f;
        const float nTo = inside ? 1.0f : refractiveIndex;
        optics.eta[inside] = nFrom / nTo;
        const float r = (nFrom - nTo) / (nFrom + nTo);
        optics.r0[inside] = r * r;
        optics.toDenser[inside] = nFrom <= nTo;
    }
    return optics;
}

// The optics of the three channels' indices, lane by lane.
Optics<Float4> opticsFor(float red, float green, float blue)
{
    const Optics<float> r = opticsFor(red), g = opticsFor(green), b = opticsFor(blue);
    Optics<Float4> optics;
    for (int inside = 0; inside < 2; ++inside) {
        optics.eta[inside] = Float4 {r.eta[inside], g.eta[inside], b.eta[inside], g.eta[inside]};
        optics.r0[inside] = Float4 {r.r0[inside], g.r0[inside], b.r0[inside], g.r0[inside]};
        optics.toDenser[inside] =
            Mask4 {-static_cast<std::int32_t>(r.toDenser[inside]), -static_cast<std::int32_t>(g.toDenser[inside]),
                   -static_cast<std::int32_t>(b.toDenser[inside]), -static_cast<std::int32_t>(g.toDenser[inside])};
    }
    return optics;
}

// opticsFor of the three channels' indices, kept from the last pixel of this thread while the
// indices are the same to the bit (a job's pixels share them): the same values, worked out
// once.
struct ChannelOptics {
    float indices[3] = {};
    bool known = false;
    Optics<Float4> optics;
};

thread_local ChannelOptics channelOptics;

const Optics<Float4>& channelOpticsFor(float red, float green, float blue)
{
    ChannelOptics& kept = channelOptics;
    const float indices[3] = {red, green, blue};
    if (!kept.known || std::memcmp(kept.indices, indices, sizeof indices) != 0) {
        kept.optics = opticsFor(red, green, blue);
        std::memcpy(kept.indices, indices, sizeof indices);
        kept.known = true;
    }
    return kept.optics;
}

// Step 4, Schlick: from denser to rarer beyond the critical angle (sin2T > 1) all is reflected.
// cosT is the refraction's cosine, sqrt(1 - sin2T) (a NaN beyond the critical angle, not read).
__attribute__((always_inline)) inline float fresnel(float r0, float cosI, float sin2T, float cosT, bool toDenser)
{
    if (toDenser)
        return r0 + (1 - r0) * pow5(1 - cosI);
    if (sin2T > 1)
        return 1;
    return r0 + (1 - r0) * pow5(1 - cosT);
}

__attribute__((always_inline)) inline Float4 fresnel(const Float4& r0, const Float4& cosI, const Float4& sin2T,
                                                     const Float4& cosT, const Mask4& toDenser)
{
    // The channels' indices lie on one side of 1 but in a dispersion about 1: one of the two
    // forms alone then serves every lane.
    __m128 sides;
    std::memcpy(&sides, &toDenser, sizeof sides);
    const int denserLanes = _mm_movemask_ps(sides);
    const auto denser = [&] { return r0 + (1.0f - r0) * pow5(1.0f - cosI); };
    const auto rarer = [&] { return pick(sin2T > 1.0f, splat(1), r0 + (1.0f - r0) * pow5(1.0f - cosT)); };
    if (denserLanes == 0xF)
        return denser();
    if (denserLanes == 0)
        return rarer();
    return pick(toDenser, denser(), rarer());
}

// A point or direction of each ray.
template <typename Real> struct Vec3Of {
    Real x, y, z;
};

template <typename Real> __attribute__((always_inline)) inline Vec3Of<Real> sameFor(const Vec3f& v)
{
    return {same<Real>(v.x), same<Real>(v.y), same<Real>(v.z)};
}

template <typename Real> __attribute__((always_inline)) inline Vec3f rayOf(const Vec3Of<Real>& v, int r)
{
    return Vec3f {lane(v.x, r), lane(v.y, r), lane(v.z, r)};
}

// The rays' points or directions into the lanes of a bundle.
__attribute__((always_inline)) inline void storeRays(const Vec3Of<Float4>& v, float x[], float y[], float z[])
{
    std::memcpy(x, &v.x, sizeof v.x);
    std::memcpy(y, &v.y, sizeof v.y);
    std::memcpy(z, &v.z, sizeof v.z);
}

// What the shading reads of the triangles the rays met (TraceShade): the normal and the
// frosting, by ray.
__attribute__((always_inline)) inline void shadesOf(const TraceScene& s, const Hit at[1], Vec3Of<float>& normal,
                                                    float& frosting)
{
    const TraceShade& shade = s.shades[static_cast<size_t>(at[0].index)];
    normal = {shade.nx, shade.ny, shade.nz};
    frosting = shade.frosting;
}

__attribute__((always_inline)) inline void shadesOf(const TraceScene& s, const Hit at[3], Vec3Of<Float4>& normal,
                                                    Float4& frosting)
{
    __m128 a = _mm_load_ps(&s.shades[static_cast<size_t>(at[0].index)].nx);
    __m128 b = _mm_load_ps(&s.shades[static_cast<size_t>(at[1].index)].nx);
    __m128 c = _mm_load_ps(&s.shades[static_cast<size_t>(at[2].index)].nx);
    __m128 d = b;
    _MM_TRANSPOSE4_PS(a, b, c, d);
    std::memcpy(&normal.x, &a, sizeof a);
    std::memcpy(&normal.y, &b, sizeof b);
    std::memcpy(&normal.z, &c, sizeof c);
    std::memcpy(&frosting, &d, sizeof d);
}

// Steps 3 and 4 of a trace at its hit: the point, the normal turned to face the ray, and the
// Fresnel shares (Schlick; total internal reflection beyond the critical angle).
template <typename Real> struct Surface {
    Vec3Of<Real> p, n;
    Real eta, cosI, sin2T;
    Real cosT;  // sqrt(1 - sin2T), for the refracted direction and the Fresnel shares
    Real f, tr; // reflected and refracted shares
};

template <typename Real>
__attribute__((always_inline)) inline Surface<Real> surfaceAt(const Vec3Of<Real>& normal, const Vec3Of<Real>& origin,
                                                              const Vec3Of<Real>& d, const Real& t,
                                                              const Optics<Real>& optics, bool inside)
{
    Surface<Real> s;
    s.p = {origin.x + t * d.x, origin.y + t * d.y, origin.z + t * d.z};
    const Real dn = d.x * normal.x + d.y * normal.y + d.z * normal.z;
    const auto away = dn > 0.0f;
    s.n = {negatedWhere(away, normal.x), negatedWhere(away, normal.y), negatedWhere(away, normal.z)};
    const Real turned = negatedWhere(away, dn);
    s.eta = optics.eta[inside];
    s.cosI = -turned;
    s.sin2T = (1.0f - turned * turned) * (s.eta * s.eta);
    s.cosT = root(1.0f - s.sin2T);
    s.f = fresnel(optics.r0[inside], s.cosI, s.sin2T, s.cosT, optics.toDenser[inside]);
    s.tr = 1.0f - s.f;
    return s;
}

template <typename Real>
__attribute__((always_inline)) inline Vec3Of<Real> refractedDirection(const Surface<Real>& s, const Vec3Of<Real>& d)
{
    const Real k = s.eta * s.cosI - s.cosT;
    return {s.eta * d.x + k * s.n.x, s.eta * d.y + k * s.n.y, s.eta * d.z + k * s.n.z};
}

template <typename Real>
__attribute__((always_inline)) inline Vec3Of<Real> reflectedDirection(const Surface<Real>& s, const Vec3Of<Real>& d)
{
    const Real k = 2.0f * s.cosI;
    return {d.x + k * s.n.x, d.y + k * s.n.y, d.z + k * s.n.z};
}

// Step 8, linear body-colour absorption over the distance t travelled inside, lane by lane; a
// NaN becomes 0 too.
__attribute__((always_inline)) inline Float4 absorbedLanes(Float4 value, const Float4& stone, float density,
                                                           const Float4& t)
{
    value -= (1.0f - stone) * density * 0.5f * t;
    const Mask4 kept = value >= 0.0f;
    Mask4 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= kept;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whether a branch with the given share is followed: while its share, seen from the spawning
// ray's weight alone, stays above the threshold.
template <typename Real>
__attribute__((always_inline)) inline auto followed(const Real& share, const Real& weight, const Real& frost)
{
    return share * weight * (1.0f - frost) > RAY_BRANCH_THRESHOLD;
}

// What every surface of a pixel's traces reads: the engine's job, scene and lighting map, the
// optics of each ray's index, the counts and each ray's exit hints (exitHintsOf).
template <typename Real> struct TraceContext {
    const TraceScene& scene;
    const RenderJob& job;
    const LightingMap& map;
    const Optics<Real>& optics; // outlives the context
    TraceCounters& counters;
    std::uint16_t* exitHints[RAYS<Real>];
};

// Step 10 for the rays (bit r of rays) that leave the stone in the directions d from triangles
// whose normals have the z components lastNz (0 where none): each colour channel takes its
// own ray's surroundings (surroundingsSeen), the light measures the green ray's. The channels of
// the other rays, and the light when the green ray is not among them, are left as they are.
__attribute__((always_inline)) inline void leave(const TraceContext<float>& c, const Vec3Of<float>& d, float lastNz,
                                                 unsigned rays, Float4& colour, Float4& light)
{
    if (!rays)
        return;
    const ShadedLanes seen = surroundingsSeen(c.job, c.map, rayOf(d, 0), lastNz);
    colour = seen.colour;
    light = seen.light;
}

// The same for three rays, the tests and the map's cells side by side, each ray's lookup alone.
__attribute__((always_inline)) inline void leave(const TraceContext<Float4>& c, const Vec3Of<Float4>& d,
                                                 const Float4& lastNz, unsigned rays, Float4& colour, Float4& light)
{
    if (!rays)
        return;
    const RenderJob& job = c.job;
    const float w = job.headShadowCosine;
    const Mask4 head = w > 0 ? d.z >= w : Mask4 {};
    const Mask4 window = ~head & ((d.z < 0.0f) | (lastNz < 0.0f));
    Float4 seen = pick(head, colourOf(job.headShadowColor, 1), colourOf(job.windowColor, 1));
    const unsigned lit = rays & ~bundleBits(head | window);
    if (lit) {
        const Float4 u = (d.x + 1.0f) * 127.0f, v = (d.y + 1.0f) * 127.0f;
        // The cells as lightingLanes clamps them: a NaN takes 0.
        __m128 lanesU, lanesV;
        std::memcpy(&lanesU, &u, sizeof u);
        std::memcpy(&lanesV, &v, sizeof v);
        Mask4 i, j;
        const __m128i cellU = _mm_cvttps_epi32(lanesU), cellV = _mm_cvttps_epi32(lanesV);
        std::memcpy(&i, &cellU, sizeof i);
        std::memcpy(&j, &cellV, sizeof j);
        const Mask4 lastCell {254, 254, 254, 254};
        i = (((i & (u < 254.0f)) | (lastCell & ~(u < 254.0f))) & (u >= 0.0f));
        j = (((j & (v < 254.0f)) | (lastCell & ~(v < 254.0f))) & (v >= 0.0f));
        const Float4 fu = u - __builtin_convertvector(i, Float4), fv = v - __builtin_convertvector(j, Float4);
        const Float4 gu = 1.0f - fu, gv = 1.0f - fv;
        for (unsigned rest = lit; rest; rest &= rest - 1) {
            const int r = __builtin_ctz(rest);
            const Float4 rgb =
                bilinear(c.map.entries.data() + i[r] + LIGHTING_MAP_SIDE * j[r], fu[r], fv[r], gu[r], gv[r]);
            seen = pick(channelsOf<Float4>(1u << r), rgb, seen);
        }
    }
    colour = pick(channelsOf<Float4>(rays), seen, colour);
    if ((rays >> GREEN_LANE) & 1u)
        light = head[GREEN_LANE]     ? Float4 {0, 0, 0, 1}
                : window[GREEN_LANE] ? Float4 {0, 0, 1, 0}
                                     : Float4 {1, d.z[GREEN_LANE], 0, 0};
}

// What one surface adds to what lies beyond it: its refracted and reflected shares and its
// frosting, by ray.
template <typename Real> struct SurfaceShares {
    Real tr, f, frost;
};

// Step 7 of a surface (combining: clear share, scattered grey of the body colour, reflection;
// frost mix) on the colour channels, from what its refracted (cr) and reflected (cl) branches
// saw.
template <typename Real>
__attribute__((always_inline)) inline Float4 combinedColour(const RenderJob& job, const SurfaceShares<Real>& s,
                                                            const Float4& cr, const Float4& cl)
{
    const float* stoneColour = job.stoneColor;
    const float clear = job.clarity;
    const Float4 clearT = clear * channels(s.tr);
    const float scatter = (1 - clear) * 0.5f;
    const Float4 stone {stoneColour[0], stoneColour[1], stoneColour[2], 0.0f};
    const Float4 colour = (clearT * cr + scatter * stone) + channels(s.f) * cl;
    return colour + channels(s.frost) * ((0.5f + 0.5f * stone) - colour);
}

// Step 7 on the light measures, by the green trace's shares: ISO and COS with the scattered
// light, WINDOW and HEADSHADOW without (adding -0 leaves every value as it is).
template <typename Real>
__attribute__((always_inline)) inline Float4 combinedLight(const RenderJob& job, const SurfaceShares<Real>& s,
                                                           const Float4& cr, const Float4& cl)
{
    const float clear = job.clarity;
    const float clearT = clear * lane(s.tr, GREEN_RAY<Real>);
    const float scatterLight = 0.5f * (1 - clear);
    return (clearT * cr + Float4 {scatterLight, scatterLight, -0.0f, -0.0f}) + lane(s.f, GREEN_RAY<Real>) * cl;
}

// Step 2: a ray cut off by the bounce limit shows half the body colour.
__attribute__((always_inline)) inline ShadedLanes cutOff(const RenderJob& job, const Vec3f& d)
{
    const float* s = job.stoneColor;
    return {Float4 {s[0] * 0.5f, s[1] * 0.5f, s[2] * 0.5f, 1}, Float4 {1, d.z, 0, 0}, 0};
}

// The rays of a trace inside the stone at one surface after another.
template <typename Real> struct InsideRays {
    Vec3Of<Real> origin, d;
    Real weight;
    Real lastNz; // the z of the normal of the triangle each ray starts from
    // The triangle each ray starts from (lane r: ray r), always stored as a whole: a search of
    // three rays reads it as one vector.
    alignas(16) int lastTriangle[4];
};

// The triangles the rays start from: those they met (one per ray), or one for all.
__attribute__((always_inline)) inline void setLastTriangles(InsideRays<float>& rays, const Hit at[1])
{
    rays.lastTriangle[0] = at[0].index;
}

__attribute__((always_inline)) inline void setLastTriangles(InsideRays<Float4>& rays, const Hit at[3])
{
    const Mask4 index {at[0].index, at[1].index, at[2].index, at[GREEN_LANE].index};
    std::memcpy(rays.lastTriangle, &index, sizeof index);
}

template <typename Real>
__attribute__((always_inline)) inline void setLastTriangles(InsideRays<Real>& rays, const Hit& hit)
{
    const Mask4 index {hit.index, hit.index, hit.index, hit.index};
    std::memcpy(rays.lastTriangle, &index, sizeof index);
}

// Step 1 for the rays inside the stone (bit r of active: ray r): the rays that met a triangle.
template <bool wide>
__attribute__((always_inline)) inline unsigned searchInside(const TraceContext<float>& c, const InsideRays<float>& rays,
                                                            unsigned, int depth, Hit hits[1])
{
    hits[0] = searchCounted<wide>(c.scene, rayOf(rays.origin, 0), rayOf(rays.d, 0), rays.lastTriangle[0], true, false,
                                  c.counters, c.exitHints[0], depth);
    return hits[0].index >= 0 ? 1u : 0u;
}

template <bool wide>
__attribute__((always_inline)) inline unsigned
searchInside(const TraceContext<Float4>& c, const InsideRays<Float4>& rays, unsigned active, int depth, Hit hits[3])
{
    RayBundle bundle;
    storeRays(rays.origin, bundle.ox, bundle.oy, bundle.oz);
    storeRays(rays.d, bundle.dx, bundle.dy, bundle.dz);
    std::memcpy(bundle.lastTriangle, rays.lastTriangle, sizeof bundle.lastTriangle);
    return searchBundle<wide, 3>(c.scene, bundle, active, c.counters, c.exitHints, depth, hits);
}

// Rays inside the stone, with all that follows from them. Inside, only the reflected branch
// stays in the stone (the refracted one leaves it), so a trace inside is one path: it is
// followed surface by surface in a loop, each surface's shares and what its refracted branch
// sees kept, and combined on the way back, far end first, with the very operations of the
// surface-by-surface recursion. The rays of the three channels go side by side, surface by
// surface, each on its own path: a ray that ends (leaves, is cut off, or is no longer
// followed) keeps what it ended with while the others go on. Past INSIDE_PATH_SURFACES surfaces
// the rest of the paths is followed by the same function again.
constexpr int INSIDE_PATH_SURFACES = 32;

template <bool wide, typename Real>
ShadedLanes followInside(const TraceContext<Real>& c, const InsideRays<Real>& rays, unsigned active, int depth);

template <bool wide, typename Real>
__attribute__((always_inline)) inline ShadedLanes followInsidePaths(const TraceContext<Real>& c, InsideRays<Real> rays,
                                                                    unsigned active, int depth)
{
    constexpr int N = RAYS<Real>;
    struct Surfaced {
        SurfaceShares<Real> shares;
        Real t;                // the distance travelled to it
        Float4 refracted;      // what each channel's refracted branch saw
        Float4 refractedLight; // the green ray's
        unsigned met;          // the rays that met it
    };
    Surfaced path[INSIDE_PATH_SURFACES];
    int surfaces = 0;
    const RenderJob& job = c.job;
    Float4 far {}, farLight {};
    while (active) {
        // 1. Each ray's nearest hit; a ray that meets none leaves.
        Hit hits[N];
        const unsigned met = searchInside<wide>(c, rays, active, depth, hits);
        leave(c, rays.d, rays.lastNz, active & ~met, far, farLight);
        if (!met)
            break;
        // 2. Bounce limit: every ray that met a surface here is cut off.
        if (depth >= job.bounceLimit) {
            const ShadedLanes cut = cutOff(job, rayOf(rays.d, GREEN_RAY<Real>));
            if constexpr (N == 1)
                far = cut.colour;
            else
                far = pick(channelsOf<Real>(met), cut.colour, far);
            if ((met >> GREEN_RAY<Real>)&1u)
                farLight = cut.light;
            break;
        }
        // Rays that met nothing take another ray's surface, unused: their hits are replaced (most
        // often every ray met one and none is).
        Hit* const at = hits;
        if (met != (1u << N) - 1) {
            const Hit other = hits[__builtin_ctz(met)];
            for (unsigned rest = ~met & ((1u << N) - 1); rest; rest &= rest - 1)
                at[__builtin_ctz(rest)] = other;
        }
        Real t, frosting;
        Vec3Of<Real> normal;
        if constexpr (N == 1)
            t = at[0].t;
        else
            t = Float4 {at[0].t, at[1].t, at[2].t, at[GREEN_LANE].t};
        shadesOf(c.scene, at, normal, frosting);
        // 3, 4. Surface and Fresnel shares; 5, 6. branches, each when followed.
        const Surface<Real> surface = surfaceAt(normal, rays.origin, rays.d, t, c.optics, true);
        Surfaced& here = path[surfaces++];
        here.shares = {surface.tr, surface.f, frosting};
        here.t = t;
        here.refracted = Float4 {};
        here.refractedLight = Float4 {};
        here.met = met;
        const unsigned refracts = met & raysWhere(followed(surface.tr, rays.weight, frosting));
        if (refracts)
            leave(c, refractedDirection(surface, rays.d), normal.z, refracts, here.refracted, here.refractedLight);
        const unsigned reflects = met & raysWhere(followed(surface.f, rays.weight, frosting));
        const unsigned ended = met & ~reflects;
        if (ended) {
            far = pick(channelsOf<Real>(ended), Float4 {}, far);
            if ((ended >> GREEN_RAY<Real>)&1u)
                farLight = Float4 {};
        }
        if (!reflects)
            break;
        rays.d = reflectedDirection(surface, rays.d);
        rays.origin = surface.p;
        rays.weight = surface.f;
        rays.lastNz = normal.z;
        setLastTriangles(rays, at);
        active = reflects;
        ++depth;
        if (surfaces == INSIDE_PATH_SURFACES) {
            const ShadedLanes deeper = followInside<wide>(c, rays, active, depth);
            far = pick(channelsOf<Real>(active), deeper.colour, far);
            if ((active >> GREEN_RAY<Real>)&1u)
                farLight = deeper.light;
            break;
        }
    }
    // 7, 8. Each surface from what its two branches saw.
    const float* s = job.stoneColor;
    const Float4 stone {s[0], s[1], s[2], 0.0f};
    while (surfaces > 0) {
        const Surfaced& here = path[--surfaces];
        const Float4 colour = absorbedLanes(combinedColour(job, here.shares, here.refracted, far), stone,
                                            job.colorDensity, channels(here.t));
        if constexpr (N == 1) {
            far = colour;
            farLight = combinedLight(job, here.shares, here.refractedLight, farLight);
        } else {
            far = pick(channelsOf<Real>(here.met), colour, far);
            if ((here.met >> GREEN_RAY<Real>)&1u)
                farLight = combinedLight(job, here.shares, here.refractedLight, farLight);
        }
    }
    return {far, farLight, 0};
}

// followInsidePaths built for the processor of the hit search: the shading's lane operations
// are the same IEEE operations in either build (no contraction: -ffp-contract=off), and AVX's
// three-operand forms spare the register copies of the baseline's. The AVX2 build takes the
// search's bundle exits (exitsThroughFacet) and the plane search into its own body (flatten).
template <typename Real>
__attribute__((noinline, flatten, target(WIDE_TARGET))) ShadedLanes
followInsideAvx2(const TraceContext<Real>& c, const InsideRays<Real>& rays, unsigned active, int depth)
{
    return followInsidePaths<true>(c, rays, active, depth);
}

template <typename Real>
__attribute__((noinline)) ShadedLanes followInsideBaseline(const TraceContext<Real>& c, const InsideRays<Real>& rays,
                                                           unsigned active, int depth)
{
    return followInsidePaths<false>(c, rays, active, depth);
}

template <bool wide, typename Real>
ShadedLanes followInside(const TraceContext<Real>& c, const InsideRays<Real>& rays, unsigned active, int depth)
{
    return wide ? followInsideAvx2(c, rays, active, depth) : followInsideBaseline(c, rays, active, depth);
}

// Steps 2 to 10 of a trace at its first surface, from its nearest hit (index -1: none, step
// 10), for one ray or for the three rays of a dispersed pixel, which meet it together. The kind
// of ray is known here, so each branch goes straight to what it is: a ray that leaves the stone
// (or is reflected off its outside) takes its surroundings at once (step 10), a ray inside it
// is followed (followInside). Step 9: the table flag of a camera ray.
template <bool wide, typename Real, bool inside, bool cameraRay>
__attribute__((always_inline)) inline ShadedLanes shadeAt(const TraceContext<Real>& c, const Vec3f& origin,
                                                          const Vec3f& d, int lastTriangle, int depth, float weight,
                                                          const Hit& hit)
{
    const RenderJob& job = c.job;
    if (hit.index < 0)
        return missLanes(job, c.map, d, lastTriangle, cameraRay);
    if (depth >= job.bounceLimit)
        return cutOff(job, d);
    const MeshTriangle& tri = job.triangles[static_cast<size_t>(hit.index)];
    const Vec3Of<Real> from = sameFor<Real>(origin), along = sameFor<Real>(d);
    const Real t = same<Real>(hit.t), frost = same<Real>(tri.frosting), w = same<Real>(weight);
    const Surface<Real> surface = surfaceAt(sameFor<Real>(tri.normal), from, along, t, c.optics, inside);
    const unsigned refracts = raysWhere(followed(surface.tr, w, frost));
    const unsigned reflects = raysWhere(followed(surface.f, w, frost));
    Float4 cr {}, crLight {}, cl {}, clLight {};
    InsideRays<Real> rays;
    rays.origin = surface.p;
    rays.lastNz = same<Real>(tri.normal.z);
    setLastTriangles(rays, hit);
    if (refracts) {
        const Vec3Of<Real> direction = refractedDirection(surface, along);
        if (inside)
            leave(c, direction, rays.lastNz, refracts, cr, crLight);
        else {
            rays.d = direction;
            rays.weight = surface.tr;
            const ShadedLanes within = followInside<wide>(c, rays, refracts, depth + 1);
            cr = within.colour;
            crLight = within.light;
        }
    }
    if (reflects) {
        // The reflected direction does not depend on the index: one for every ray.
        const Vec3f direction = rayOf(reflectedDirection(surface, along), GREEN_RAY<Real>);
        if (inside) {
            rays.d = sameFor<Real>(direction);
            rays.weight = surface.f;
            const ShadedLanes within = followInside<wide>(c, rays, reflects, depth + 1);
            cl = within.colour;
            clLight = within.light;
        } else {
            const ShadedLanes seen = surroundingsSeen(job, c.map, direction, tri.normal.z);
            cl = pick(channelsOf<Real>(reflects), seen.colour, cl);
            if ((reflects >> GREEN_RAY<Real>)&1u)
                clLight = seen.light;
        }
    }
    const SurfaceShares<Real> shares {surface.tr, surface.f, frost};
    Float4 colour = combinedColour(job, shares, cr, cl);
    if (inside) {
        const float* s = job.stoneColor;
        colour = absorbedLanes(colour, Float4 {s[0], s[1], s[2], 0.0f}, job.colorDensity, channels(t));
    }
    return {withAlpha(colour, 1), combinedLight(job, shares, crLight, clLight),
            (cameraRay && tri.tableFlag != 0) ? 1.0f : 0.0f};
}

// traceRay after its search, for the build of the hit search that gives hit.
template <bool wide>
__attribute__((always_inline)) inline RenderPixel shadeRay(const TraceContext<float>& c, const Vec3f& origin,
                                                           const Vec3f& d, int lastTriangle, int depth, bool inside,
                                                           bool cameraRay, float weight)
{
    const Hit hit =
        searchCounted<wide>(c.scene, origin, d, lastTriangle, inside, cameraRay, c.counters, c.exitHints[0], depth);
    if (inside && cameraRay)
        return toPixel(shadeAt<wide, float, true, true>(c, origin, d, lastTriangle, depth, weight, hit));
    if (inside)
        return toPixel(shadeAt<wide, float, true, false>(c, origin, d, lastTriangle, depth, weight, hit));
    return toPixel(shadeAt<wide, float, false, true>(c, origin, d, lastTriangle, depth, weight, hit));
}

__attribute__((noinline, target(WIDE_TARGET))) RenderPixel shadeRayAvx2(const TraceContext<float>& c,
                                                                        const Vec3f& origin, const Vec3f& d,
                                                                        int lastTriangle, int depth, bool inside,
                                                                        bool cameraRay, float weight)
{
    return shadeRay<true>(c, origin, d, lastTriangle, depth, inside, cameraRay, weight);
}

__attribute__((noinline)) RenderPixel shadeRayBaseline(const TraceContext<float>& c, const Vec3f& origin,
                                                       const Vec3f& d, int lastTriangle, int depth, bool inside,
                                                       bool cameraRay, float weight)
{
    return shadeRay<false>(c, origin, d, lastTriangle, depth, inside, cameraRay, weight);
}

// A pixel whose camera ray passes the bounding test, from its search on: one trace, or with
// dispersion the three channels' traces side by side.
template <bool wide>
__attribute__((always_inline)) inline void stonePixel(const RayTraceEngine& engine, RenderJob& job, RenderPixel& px,
                                                      const Vec3f& o, const Vec3f& d, TraceCounters& counters)
{
    const LightingMap& map = *engine.renderMap;
    // The camera ray's nearest hit does not depend on the index: one search serves all traces.
    const Hit first = searchCounted<wide>(engine.scene, o, d, -1, false, true, counters, nullptr, 0);
    if (!(job.dispersion > 0)) {
        ++counters.colourTraces;
        const Optics<float> optics = opticsFor(job.refractiveIndex);
        const TraceContext<float> c {engine.scene, job, map, optics, counters, {exitHintsOf(1)}};
        px = toPixel(shadeAt<wide, float, false, true>(c, o, d, -1, 0, 1, first));
        return;
    }
    // With dispersion the three channels' traces, side by side.
    counters.colourTraces += 3;
    const TraceContext<Float4> c {engine.scene, job,
                                  map,          channelOpticsFor(job.redIndex, job.greenIndex, job.blueIndex),
                                  counters,     {exitHintsOf(0), exitHintsOf(1), exitHintsOf(2)}};
    px = toPixel(shadeAt<wide, Float4, false, true>(c, o, d, -1, 0, 1, first));
}

__attribute__((noinline, target(WIDE_TARGET))) void stonePixelAvx2(const RayTraceEngine& engine, RenderJob& job,
                                                                   RenderPixel& px, const Vec3f& o, const Vec3f& d,
                                                                   TraceCounters& counters)
{
    stonePixel<true>(engine, job, px, o, d, counters);
}

__attribute__((noinline)) void stonePixelBaseline(const RayTraceEngine& engine, RenderJob& job, RenderPixel& px,
                                                  const Vec3f& o, const Vec3f& d, TraceCounters& counters)
{
    stonePixel<false>(engine, job, px, o, d, counters);
}

} // namespace

RenderPixel traceRay(const RayTraceEngine& engine, const Vec3f& origin, const Vec3f& d, int lastTriangle, int depth,
                     float refractiveIndex, bool inside, bool cameraRay, float weight)
{
    TraceCounters counters;
    const Optics<float> optics = opticsFor(refractiveIndex);
    const TraceContext<float> c {engine.scene, *engine.currentJob, *engine.renderMap,
                                 optics,       counters,           {exitHintsOf(1)}};
    // 1. Nearest hit; a ray outside the convex stone that is not a camera ray meets nothing
    // and takes its surroundings at once.
    if (!inside && !cameraRay)
        return toPixel(missLanes(c.job, c.map, d, lastTriangle, false));
    return traceWithAvx2.load(std::memory_order_relaxed)
               ? shadeRayAvx2(c, origin, d, lastTriangle, depth, inside, cameraRay, weight)
               : shadeRayBaseline(c, origin, d, lastTriangle, depth, inside, cameraRay, weight);
}

namespace {

// searchBundle on its own, for each build of the search.
__attribute__((noinline, target(WIDE_TARGET))) void searchBundleAvx2(const TraceScene& s, const RayBundle& b,
                                                                     unsigned rays, TraceCounters& counters,
                                                                     std::uint16_t* const exitHints[], int depth,
                                                                     Hit hits[])
{
    searchBundle<true, BUNDLE_RAYS>(s, b, rays, counters, exitHints, depth, hits);
}

__attribute__((noinline)) void searchBundleBaseline(const TraceScene& s, const RayBundle& b, unsigned rays,
                                                    TraceCounters& counters, std::uint16_t* const exitHints[],
                                                    int depth, Hit hits[])
{
    searchBundle<false, BUNDLE_RAYS>(s, b, rays, counters, exitHints, depth, hits);
}

} // namespace

void searchSideBySide(const RayTraceEngine& engine, const Vec3f origin[], const Vec3f direction[],
                      const int lastTriangle[], int count, int hintTriangle, int hitIndex[], float hitT[])
{
    const TraceScene& s = engine.scene;
    RayBundle bundle {};
    std::uint16_t* const hints[BUNDLE_RAYS] = {exitHintsOf(0), exitHintsOf(1), exitHintsOf(2)};
    const int depth = 1;
    for (int r = 0; r < count; ++r) {
        bundle.ox[r] = origin[r].x, bundle.oy[r] = origin[r].y, bundle.oz[r] = origin[r].z;
        bundle.dx[r] = direction[r].x, bundle.dy[r] = direction[r].y, bundle.dz[r] = direction[r].z;
        bundle.lastTriangle[r] = lastTriangle[r];
        hints[r][depth] = s.searchByPlanes ? s.facetOf[static_cast<size_t>(hintTriangle)] : NO_FACET;
    }
    TraceCounters counters;
    Hit hits[BUNDLE_RAYS];
    if (traceWithAvx2.load(std::memory_order_relaxed))
        searchBundleAvx2(s, bundle, (1u << count) - 1, counters, hints, depth, hits);
    else
        searchBundleBaseline(s, bundle, (1u << count) - 1, counters, hints, depth, hits);
    for (int r = 0; r < count; ++r) {
        hitIndex[r] = hits[r].index;
        hitT[r] = hits[r].t;
    }
}

void renderJobPixel(const RayTraceEngine& engine, RenderJob& job, int row, int column)
{
    TraceCounters counters;
    renderJobPixel(engine, job, row, column, counters);
}

void renderJobPixel(const RayTraceEngine& engine, RenderJob& job, int row, int column, TraceCounters& counters)
{
    RenderPixel& px =
        job.pixels[static_cast<size_t>(row) * static_cast<size_t>(job.size) + static_cast<size_t>(column)];
    const float h = job.halfViewWidth;
    const float x = ((static_cast<float>(column) + 0.5f) * job.inverseColumns * 2 - 1) * h;
    const float y = (1 - (static_cast<float>(row) + 0.5f) * job.inverseRows * 2) * h;
    const float len = std::sqrt(x * x + y * y + 1);
    const Vec3f d {x / len, y / len, -1 / len};
    const Vec3f o = job.eye;

    // Squared distance of the model origin from the ray's line: |(-eye) x d|^2.
    const float ex = -o.x, ey = -o.y, ez = -o.z;
    const float ax = ey * d.z - ez * d.y, ay = ez * d.x - ex * d.z, az = ex * d.y - ey * d.x;
    if (ax * ax + ay * ay + az * az > job.squaredRadius) {
        px.R = job.backgroundColor[0];
        px.G = job.backgroundColor[1];
        px.B = job.backgroundColor[2];
        px.A = 0;
        px.ISO = px.COS = px.WINDOW = px.HEADSHADOW = -1;
        return; // TABLE keeps its previous value
    }
    ++counters.tracedPixels;
    if (traceWithAvx2.load(std::memory_order_relaxed))
        stonePixelAvx2(engine, job, px, o, d, counters);
    else
        stonePixelBaseline(engine, job, px, o, d, counters);
}
