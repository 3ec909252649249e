// The ray tracer: one ray (traceRay) and one pixel (renderJobPixel) of a render job.
//
// The steps of a trace and the functions that take them (a trace is specialised by the kind of
// ray: inside or not, camera ray or not, all channels or one):
//   1   nearest hit         searchCounted: by the facet planes where they prove the hit
//                           (hitByPlanes, HitSearch.inl), else the walk over every triangle
//                           (nearestHit, nearestHitIn in HitSearch.inl), then for an inside ray
//                           that met none the widened walk (widenedExit). A ray outside the stone
//                           that is not a camera ray is not searched (traceRay, followBranches).
//   2   bounce limit        cutOff (OneChannel::cut), asked by shadeAt, channelAt, followInside
//   3   surface             surfaceAt: the point, the normal turned to the ray, eta, cosI, sin2T
//                           (the index values of the trace from opticsFor)
//   4   Fresnel shares      surfaceAt: Schlick, total internal reflection
//   5   refracted branch    followBranches (refractedDirection, followed)
//   6   reflected branch    followBranches (reflectedDirection, followed); inside the stone the
//                           reflected path is followed surface by surface in followInside
//   7   combining           combined (all channels, or one)
//   8   absorption          combined for a ray inside (absorbedLanes, absorbed)
//   9   table flag          combined for a camera ray
//   10  misses              missLanes, missChannel: surroundingsOf picks background, head
//                           shadow, window or lighting map (lightingLanes)
//   shadeAt and channelAt take steps 2 to 10 from the hit of step 1 for the first surface;
//   followInside takes them for every surface inside the stone, combining on the way back.
//
// The steps of a pixel (renderJobPixel): its direction from row and column; the bounding test
// (a miss without tracing); one camera-ray search for all traces; one trace (shadeAt), or with
// dispersion three (channelAt for red and blue, shadeAt for green).
//
// Every pixel equals, to the bit, the plain walk of tests/raytrace/ReferenceTracer.cpp: the
// lanes do the IEEE operations of the scalar code, in its order.
#include "core/raytrace/RayTracer.h"

#include "core/raytrace/HalvedLanes.h"
#include "core/raytrace/RayTraceEngine.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

// The processor is asked once, through a plain flag rather than an ifunc (which would run
// before the sanitizers' runtimes are ready).
std::atomic<bool> traceWithAvx2 {__builtin_cpu_supports("avx2") != 0};

namespace {

struct Hit {
    int index = -1;
    float t = RAY_FAR_DISTANCE;
};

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

#define HIT_SEARCH_TARGET
#include "core/raytrace/HitSearch.inl"
#undef HIT_SEARCH_TARGET
} // namespace search_baseline

namespace search_avx2 {
typedef float Lanes __attribute__((vector_size(TRACE_BLOCK * sizeof(float))));
typedef std::int32_t LaneMask __attribute__((vector_size(TRACE_BLOCK * sizeof(std::int32_t))));

__attribute__((always_inline, target("avx2"))) inline std::uint32_t laneBits(const LaneMask& lanes)
{
    __m256 all;
    std::memcpy(&all, &lanes, sizeof all);
    return static_cast<std::uint32_t>(_mm256_movemask_ps(all));
}

#define HIT_SEARCH_TARGET __attribute__((target("avx2")))
#include "core/raytrace/HitSearch.inl"
#undef HIT_SEARCH_TARGET
} // namespace search_avx2

__attribute__((always_inline)) inline Hit nearestHit(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                     int lastTriangle, bool inside, bool cameraRay)
{
    const bool wide = traceWithAvx2.load(std::memory_order_relaxed);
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
// planes near the facet need the test: the hit point lies on one of the facet's triangles (to
// some ten-thousandths), and every other plane has each vertex of the facet inside it by its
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

__attribute__((always_inline)) inline bool hitByPlanes(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                       int lastTriangle, bool inside, std::uint16_t& hint, Hit& hit)
{
    const bool wide = traceWithAvx2.load(std::memory_order_relaxed);
    if (inside)
        return wide ? search_avx2::hitByPlanes<false>(s, o, d, lastTriangle, hint, hit)
                    : search_baseline::hitByPlanes<false>(s, o, d, lastTriangle, hint, hit);
    return wide ? search_avx2::hitByPlanes<true>(s, o, d, lastTriangle, hint, hit)
                : search_baseline::hitByPlanes<true>(s, o, d, lastTriangle, hint, hit);
}

// Step 1, the search of one trace, counted; an inside ray that meets no exit is searched again. When
// the walk decides, the hint becomes the facet it found: the next pixel starts from there (or,
// after a camera ray that met nothing, walks at once).
__attribute__((always_inline)) inline Hit searchCounted(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                        int lastTriangle, bool inside, bool cameraRay,
                                                        TraceCounters& counters, std::uint16_t* exitHints, int depth)
{
    ++counters.hitSearches;
    Hit hit;
    std::uint16_t* hint = hintFor(s, lastTriangle, inside, cameraRay, exitHints, depth);
    if (hint && hitByPlanes(s, o, d, lastTriangle, inside, *hint, hit)) {
        ++counters.planeHits;
        return hit;
    }
    hit = nearestHit(s, o, d, lastTriangle, inside, cameraRay);
    if (hit.index < 0 && inside && !cameraRay) {
        ++counters.exitRetries;
        hit = widenedExit(s, o, d, lastTriangle);
        counters.unexitedRays += hit.index < 0;
    }
    if (hint)
        *hint = hit.index >= 0 ? s.facetOf[static_cast<size_t>(hit.index)] : NO_FACET;
    return hit;
}

// Step 10: where a ray that meets no triangle takes its colour from (the order of the tests
// matters).
enum class Surroundings { BACKGROUND, HEAD_SHADOW, WINDOW, LIGHTING };

__attribute__((always_inline)) inline Surroundings surroundingsOf(const RenderJob& job, const Vec3f& d,
                                                                  int lastTriangle, bool cameraRay)
{
    if (cameraRay)
        return Surroundings::BACKGROUND;
    const float w = job.headShadowCosine;
    if (w > 0 && d.z >= w)
        return Surroundings::HEAD_SHADOW;
    if (d.z < 0 || (lastTriangle >= 0 && job.triangles[static_cast<size_t>(lastTriangle)].normal.z < 0))
        return Surroundings::WINDOW;
    return Surroundings::LIGHTING;
}

// A pixel as the shading works on it: R, G, B, A and ISO, COS, WINDOW, HEADSHADOW as four
// lanes each (SSE2, which every x86-64 processor has), and TABLE. Each lane is computed in the
// operations of its own channel, so the values are those of one channel at a time; kept in
// lanes from the surroundings up, so that no vector is read from values stored one by one.
typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));
typedef std::int32_t Mask4 __attribute__((vector_size(4 * sizeof(std::int32_t))));

struct ShadedLanes {
    Float4 colour; // R, G, B, A
    Float4 light;  // ISO, COS, WINDOW, HEADSHADOW
    float table;
};

static_assert(sizeof(LightingEntry) == sizeof(Float4), "an entry is four lanes");

__attribute__((always_inline)) inline Float4 entryLanes(const LightingEntry& e)
{
    Float4 v;
    std::memcpy(&v, &e, sizeof v);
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

// Bilinear lookup by the direction's x (column) and y (row), brightened when a channel
// exceeds 1; the lanes hold R, G, B and the lookup of the entries' A (which the shading does
// not use), each in the operations of its own channel. For a unit direction the cell stays
// in 0..254; the clamp only guards memory against a direction that is not.
__attribute__((always_inline)) inline Float4 lightingLanes(const LightingMap& map, const Vec3f& d)
{
    const float u = (d.x + 1) * 127;
    const float v = (d.y + 1) * 127;
    const int i = u >= 0 ? (u < 254 ? static_cast<int>(u) : 254) : 0;
    const int j = v >= 0 ? (v < 254 ? static_cast<int>(v) : 254) : 0;
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    const LightingEntry* e = map.entries.data() + i + LIGHTING_MAP_SIDE * j;
    const float gu = 1 - fu, gv = 1 - fv;
    const Float4 rgb = gv * (gu * entryLanes(e[0]) + fu * entryLanes(e[1])) +
                       fv * (gu * entryLanes(e[LIGHTING_MAP_SIDE]) + fu * entryLanes(e[LIGHTING_MAP_SIDE + 1]));
    const Mask4 bright = rgb > 1.0f;
    if ((bright[0] | bright[1] | bright[2]) != 0)
        return rgb * 1.15f;
    return rgb;
}

// The colour lanes R, G, B and then a. redAndBlue false: R and B are left 0 (the green trace
// of a dispersed pixel, whose R and B come from the other two traces).
template <bool redAndBlue> __attribute__((always_inline)) inline Float4 colourLanes(const Float4& rgb, float a)
{
    return redAndBlue ? Float4 {rgb[0], rgb[1], rgb[2], a} : Float4 {0.0f, rgb[1], 0.0f, a};
}

template <bool redAndBlue> __attribute__((always_inline)) inline Float4 colourOf(const float rgb[3], float a)
{
    return colourLanes<redAndBlue>(Float4 {rgb[0], rgb[1], rgb[2], 0.0f}, a);
}

// Step 10 in lanes: the colour and light measures of the surroundings a ray meets.
template <bool redAndBlue>
__attribute__((always_inline)) inline ShadedLanes missLanes(const RenderJob& job, const LightingMap& map,
                                                            const Vec3f& d, int lastTriangle, bool cameraRay)
{
    switch (surroundingsOf(job, d, lastTriangle, cameraRay)) {
    case Surroundings::BACKGROUND: return {colourOf<redAndBlue>(job.backgroundColor, 0), Float4 {-1, -1, -1, -1}, 0};
    case Surroundings::HEAD_SHADOW: return {colourOf<redAndBlue>(job.headShadowColor, 1), Float4 {0, 0, 0, 1}, 0};
    case Surroundings::WINDOW: return {colourOf<redAndBlue>(job.windowColor, 1), Float4 {0, 0, 1, 0}, 0};
    case Surroundings::LIGHTING: break;
    }
    return {colourLanes<redAndBlue>(lightingLanes(map, d), 1), Float4 {1, d.z, 0, 0}, 0};
}

// The one colour channel of missLanes.
template <int channel>
float missChannel(const RenderJob& job, const LightingMap& map, const Vec3f& d, int lastTriangle, bool cameraRay)
{
    switch (surroundingsOf(job, d, lastTriangle, cameraRay)) {
    case Surroundings::BACKGROUND: return job.backgroundColor[channel];
    case Surroundings::HEAD_SHADOW: return job.headShadowColor[channel];
    case Surroundings::WINDOW: return job.windowColor[channel];
    case Surroundings::LIGHTING: break;
    }
    return lightingLanes(map, d)[channel];
}

float pow5(float x) { return x * x * x * x * x; }

} // namespace

std::uint8_t rayOctantMask(const Vec3f& origin, const Vec3f& direction)
{
    return static_cast<std::uint8_t>(~search_baseline::laneBits(search_baseline::octantMissLanes(origin, direction)) &
                                     0xFFu);
}

namespace {

// The index-dependent values of a surface, worked out once per trace with the very operations
// a surface would do (so the same bits): [0] for a ray arriving from outside, [1] from inside.
struct Optics {
    float index;
    float eta[2];     // nFrom / nTo
    float r0[2];      // ((nFrom - nTo) / (nFrom + nTo))^2
    bool toDenser[2]; // nFrom <= nTo: no total internal reflection
};

Optics opticsFor(float refractiveIndex)
{
    Optics optics;
    optics.index = refractiveIndex;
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

} // namespace

namespace {

// Steps 3 and 4 of a trace at its hit: the point, the normal turned to face the ray, and the
// Fresnel shares (Schlick; total internal reflection beyond the critical angle).
struct Surface {
    Vec3f p, n;
    float eta, cosI, sin2T;
    float f, tr; // reflected and refracted shares
};

__attribute__((always_inline)) inline Surface surfaceAt(const MeshTriangle& tri, const Vec3f& origin, const Vec3f& d,
                                                        float t, const Optics& optics, bool inside)
{
    Surface s;
    s.p = Vec3f {origin.x + t * d.x, origin.y + t * d.y, origin.z + t * d.z};
    s.n = tri.normal;
    float dn = d.x * s.n.x + d.y * s.n.y + d.z * s.n.z;
    if (dn > 0) {
        s.n = Vec3f {-s.n.x, -s.n.y, -s.n.z};
        dn = -dn;
    }
    s.eta = optics.eta[inside];
    s.cosI = -dn;
    s.sin2T = (1 - dn * dn) * (s.eta * s.eta);
    const float r0 = optics.r0[inside];
    if (optics.toDenser[inside])
        s.f = r0 + (1 - r0) * pow5(1 - s.cosI);
    else if (s.sin2T > 1)
        s.f = 1;
    else
        s.f = r0 + (1 - r0) * pow5(1 - std::sqrt(1 - s.sin2T));
    s.tr = 1 - s.f;
    return s;
}

__attribute__((always_inline)) inline Vec3f refractedDirection(const Surface& s, const Vec3f& d)
{
    const float cosT = std::sqrt(1 - s.sin2T);
    const float k = s.eta * s.cosI - cosT;
    return Vec3f {s.eta * d.x + k * s.n.x, s.eta * d.y + k * s.n.y, s.eta * d.z + k * s.n.z};
}

__attribute__((always_inline)) inline Vec3f reflectedDirection(const Surface& s, const Vec3f& d)
{
    const float k = 2 * s.cosI;
    return Vec3f {d.x + k * s.n.x, d.y + k * s.n.y, d.z + k * s.n.z};
}

// Linear body-colour absorption over the distance t travelled inside; a NaN becomes 0 too.
__attribute__((always_inline)) inline float absorbed(float value, float stone, float density, float t)
{
    value -= (1 - stone) * density * 0.5f * t;
    return value >= 0 ? value : 0.0f;
}

// absorbed, lane by lane.
__attribute__((always_inline)) inline Float4 absorbedLanes(Float4 value, const Float4& stone, float density, float t)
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
__attribute__((always_inline)) inline bool followed(float share, float weight, float frost)
{
    return share * weight * (1 - frost) > RAY_BRANCH_THRESHOLD;
}

// Steps 5 and 6: the refracted branch, then the reflected one, each when followed. A branch that
// leaves the stone (or is reflected off its outside) takes leave(direction); one that goes on
// inside it takes within(direction, share).
template <bool inside, typename Result, typename Leave, typename Within>
__attribute__((always_inline)) inline void followBranches(const Surface& surface, const Vec3f& d, float weight,
                                                          float frost, Result& refracted, Result& reflected,
                                                          Leave leave, Within within)
{
    if (followed(surface.tr, weight, frost)) {
        const Vec3f direction = refractedDirection(surface, d);
        refracted = inside ? leave(direction) : within(direction, surface.tr);
    }
    if (followed(surface.f, weight, frost)) {
        const Vec3f direction = reflectedDirection(surface, d);
        reflected = inside ? within(direction, surface.f) : leave(direction);
    }
}

// What every surface of one colour trace reads: the engine's job, scene and lighting map, the
// optics of the trace's index, and the counts.
struct TraceContext {
    const TraceScene& scene;
    const RenderJob& job;
    const LightingMap& map;
    Optics optics;
    TraceCounters& counters;
    std::uint16_t* exitHints; // of this colour trace (exitHintsOf)
};

// Step 7 of a surface (combining: clear share, scattered grey of the body colour,
// reflection; frost mix), step 8 inside (absorption over the distance t travelled) and step
// 9 (the table flag of the first surface), from what its refracted (cr) and reflected (cl)
// branches saw. R, G, B (A is set after), then ISO and COS with the scattered light, WINDOW
// and HEADSHADOW without (adding -0 leaves every value as it is).
template <bool redAndBlue, bool inside, bool cameraRay>
__attribute__((always_inline)) inline ShadedLanes combined(const RenderJob& job, float tr, float f, float frost,
                                                           float t, bool tableFlag, const ShadedLanes& cr,
                                                           const ShadedLanes& cl)
{
    const float* s = job.stoneColor;
    const float clear = job.clarity;
    const float clearT = clear * tr;
    const float scatter = (1 - clear) * 0.5f;
    const Float4 stone {s[0], s[1], s[2], 0.0f};
    Float4 colour = (clearT * cr.colour + scatter * stone) + f * cl.colour;
    colour = colour + frost * ((0.5f + 0.5f * stone) - colour);
    const float scatterLight = 0.5f * (1 - clear);
    const Float4 light = (clearT * cr.light + Float4 {scatterLight, scatterLight, -0.0f, -0.0f}) + f * cl.light;
    if (inside)
        colour = absorbedLanes(colour, stone, job.colorDensity, t);
    return {colourLanes<redAndBlue>(colour, 1), light, (cameraRay && tableFlag) ? 1.0f : 0.0f};
}

// The same for the one channel of a red or blue trace.
template <int channel, bool inside>
__attribute__((always_inline)) inline float combined(const RenderJob& job, float tr, float f, float frost, float t,
                                                     float cr, float cl)
{
    const float stone = job.stoneColor[channel];
    const float clear = job.clarity;
    const float clearT = clear * tr;
    const float scatter = (1 - clear) * 0.5f;
    float out = clearT * cr + scatter * stone + f * cl;
    out = out + frost * ((0.5f + 0.5f * stone) - out);
    return inside ? absorbed(out, stone, job.colorDensity, t) : out;
}

// Step 2: a ray cut off by the bounce limit shows half the body colour.
template <bool redAndBlue>
__attribute__((always_inline)) inline ShadedLanes cutOff(const RenderJob& job, const Vec3f& d)
{
    const float* s = job.stoneColor;
    const float half[3] = {s[0] * 0.5f, s[1] * 0.5f, s[2] * 0.5f};
    return {colourOf<redAndBlue>(half, 1), Float4 {1, d.z, 0, 0}, 0};
}

// What a whole trace computes (all channels; redAndBlue false for the green trace of a
// dispersed pixel) and what a red or blue trace computes (its one channel).
template <bool redAndBlue> struct AllChannels {
    using Value = ShadedLanes;
    static Value zero() { return {Float4 {}, Float4 {}, 0}; }
    static Value leaving(const TraceContext& c, const Vec3f& d, int lastTriangle)
    {
        return missLanes<redAndBlue>(c.job, c.map, d, lastTriangle, false);
    }
    static Value cut(const TraceContext& c, const Vec3f& d) { return cutOff<redAndBlue>(c.job, d); }
    static Value inside(const TraceContext& c, float tr, float f, float frost, float t, const Value& cr,
                        const Value& cl)
    {
        return combined<redAndBlue, true, false>(c.job, tr, f, frost, t, false, cr, cl);
    }
};

template <int channel> struct OneChannel {
    using Value = float;
    static Value zero() { return 0; }
    static Value leaving(const TraceContext& c, const Vec3f& d, int lastTriangle)
    {
        return missChannel<channel>(c.job, c.map, d, lastTriangle, false);
    }
    static Value cut(const TraceContext& c, const Vec3f&) { return c.job.stoneColor[channel] * 0.5f; }
    static Value inside(const TraceContext& c, float tr, float f, float frost, float t, const Value& cr,
                        const Value& cl)
    {
        return combined<channel, true>(c.job, tr, f, frost, t, cr, cl);
    }
};

// A ray inside the stone, with all that follows from it. Inside, only the reflected branch
// stays in the stone (the refracted one leaves it), so a trace inside is one path: it is
// followed surface by surface in a loop, each surface's shares and what its refracted branch
// sees kept, and combined on the way back, far end first, with the very operations of the
// surface-by-surface recursion. Past INSIDE_PATH_SURFACES surfaces the rest of the path is
// followed by the same function again.
constexpr int INSIDE_PATH_SURFACES = 32;

template <typename Kind>
typename Kind::Value followInside(const TraceContext& c, Vec3f origin, Vec3f d, int lastTriangle, int depth,
                                  float weight)
{
    using Value = typename Kind::Value;
    struct Surfaced {
        Value refracted;
        float tr, f, frost, t;
    };
    Surfaced path[INSIDE_PATH_SURFACES];
    int surfaces = 0;
    const RenderJob& job = c.job;
    Value far;
    for (;;) {
        const Hit hit = searchCounted(c.scene, origin, d, lastTriangle, true, false, c.counters, c.exitHints, depth);
        if (hit.index < 0) {
            far = Kind::leaving(c, d, lastTriangle);
            break;
        }
        if (depth >= job.bounceLimit) {
            far = Kind::cut(c, d);
            break;
        }
        // 3, 4. Surface and Fresnel shares; 5, 6. branches, each when followed.
        const MeshTriangle& tri = job.triangles[static_cast<size_t>(hit.index)];
        const Surface surface = surfaceAt(tri, origin, d, hit.t, c.optics, true);
        Surfaced& here = path[surfaces++];
        here = {Kind::zero(), surface.tr, surface.f, tri.frosting, hit.t};
        if (followed(surface.tr, weight, here.frost))
            here.refracted = Kind::leaving(c, refractedDirection(surface, d), hit.index);
        if (!followed(surface.f, weight, here.frost)) {
            far = Kind::zero();
            break;
        }
        const Vec3f reflected = reflectedDirection(surface, d);
        if (surfaces == INSIDE_PATH_SURFACES) {
            far = followInside<Kind>(c, surface.p, reflected, hit.index, depth + 1, surface.f);
            break;
        }
        origin = surface.p;
        d = reflected;
        lastTriangle = hit.index;
        ++depth;
        weight = surface.f;
    }
    // 7, 8. Each surface from what its two branches saw.
    while (surfaces > 0) {
        const Surfaced& here = path[--surfaces];
        far = Kind::inside(c, here.tr, here.f, here.frost, here.t, here.refracted, far);
    }
    return far;
}

template <bool redAndBlue>
__attribute__((always_inline)) inline ShadedLanes traceInside(const TraceContext& c, const Vec3f& origin,
                                                              const Vec3f& d, int lastTriangle, int depth, float weight)
{
    return followInside<AllChannels<redAndBlue>>(c, origin, d, lastTriangle, depth, weight);
}

// Steps 2 to 10 of a trace, from its nearest hit (index -1: none, step 10). The kind of ray is
// known here, so each branch goes straight to what it is: a ray that leaves the stone (or is
// reflected off its outside) takes its surroundings at once (step 10), a ray inside it is
// followed (followInside).
template <bool redAndBlue, bool inside, bool cameraRay>
ShadedLanes shadeAt(const TraceContext& c, const Vec3f& origin, const Vec3f& d, int lastTriangle, int depth,
                    float weight, const Hit& hit)
{
    const RenderJob& job = c.job;
    if (hit.index < 0)
        return missLanes<redAndBlue>(job, c.map, d, lastTriangle, cameraRay);
    if (depth >= job.bounceLimit)
        return cutOff<redAndBlue>(job, d);
    const MeshTriangle& tri = job.triangles[static_cast<size_t>(hit.index)];
    const Surface surface = surfaceAt(tri, origin, d, hit.t, c.optics, inside);
    const float frost = tri.frosting;
    ShadedLanes cr {Float4 {}, Float4 {}, 0};
    ShadedLanes cl {Float4 {}, Float4 {}, 0};
    followBranches<inside>(
        surface, d, weight, frost, cr, cl,
        [&](const Vec3f& leaving) { return missLanes<redAndBlue>(job, c.map, leaving, hit.index, false); },
        [&](const Vec3f& within, float share) {
            return traceInside<redAndBlue>(c, surface.p, within, hit.index, depth + 1, share);
        });
    return combined<redAndBlue, inside, cameraRay>(job, surface.tr, surface.f, frost, hit.t, tri.tableFlag != 0, cr,
                                                   cl);
}

// The red and blue traces of a dispersed pixel give only their own channel: the same
// branches, the same operations on that channel, nothing else.
template <int channel, bool inside, bool cameraRay>
float channelAt(const TraceContext& c, const Vec3f& origin, const Vec3f& d, int lastTriangle, int depth, float weight,
                const Hit& hit)
{
    const RenderJob& job = c.job;
    if (hit.index < 0)
        return missChannel<channel>(job, c.map, d, lastTriangle, cameraRay);
    if (depth >= job.bounceLimit)
        return OneChannel<channel>::cut(c, d);
    const MeshTriangle& tri = job.triangles[static_cast<size_t>(hit.index)];
    const Surface surface = surfaceAt(tri, origin, d, hit.t, c.optics, inside);
    const float frost = tri.frosting;
    float cr = 0, cl = 0;
    followBranches<inside>(
        surface, d, weight, frost, cr, cl,
        [&](const Vec3f& leaving) { return missChannel<channel>(job, c.map, leaving, hit.index, false); },
        [&](const Vec3f& within, float share) {
            return followInside<OneChannel<channel>>(c, surface.p, within, hit.index, depth + 1, share);
        });
    return combined<channel, inside>(job, surface.tr, surface.f, frost, hit.t, cr, cl);
}

} // namespace

RenderPixel traceRay(const RayTraceEngine& engine, const Vec3f& origin, const Vec3f& d, int lastTriangle, int depth,
                     float refractiveIndex, bool inside, bool cameraRay, float weight)
{
    TraceCounters counters;
    const TraceContext c {engine.scene, *engine.currentJob, *engine.renderMap, opticsFor(refractiveIndex),
                          counters,     exitHintsOf(1)};
    // 1. Nearest hit; a ray outside the convex stone that is not a camera ray meets nothing
    // and takes its surroundings at once.
    if (!inside && !cameraRay)
        return toPixel(missLanes<true>(c.job, c.map, d, lastTriangle, false));
    const Hit hit =
        searchCounted(engine.scene, origin, d, lastTriangle, inside, cameraRay, counters, c.exitHints, depth);
    if (inside && cameraRay)
        return toPixel(shadeAt<true, true, true>(c, origin, d, lastTriangle, depth, weight, hit));
    if (inside)
        return toPixel(shadeAt<true, true, false>(c, origin, d, lastTriangle, depth, weight, hit));
    return toPixel(shadeAt<true, false, true>(c, origin, d, lastTriangle, depth, weight, hit));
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
    const LightingMap& map = *engine.renderMap;
    // The camera ray's nearest hit does not depend on the index: one search serves all traces.
    const Hit first = searchCounted(engine.scene, o, d, -1, false, true, counters, nullptr, 0);
    if (!(job.dispersion > 0)) {
        ++counters.colourTraces;
        const TraceContext c {engine.scene, job, map, opticsFor(job.refractiveIndex), counters, exitHintsOf(1)};
        px = toPixel(shadeAt<true, false, true>(c, o, d, -1, 0, 1, first));
        return;
    }
    counters.colourTraces += 3;
    const float red = channelAt<0, false, true>(
        {engine.scene, job, map, opticsFor(job.redIndex), counters, exitHintsOf(0)}, o, d, -1, 0, 1, first);
    const float blue = channelAt<2, false, true>(
        {engine.scene, job, map, opticsFor(job.blueIndex), counters, exitHintsOf(2)}, o, d, -1, 0, 1, first);
    ShadedLanes green = shadeAt<false, false, true>(
        {engine.scene, job, map, opticsFor(job.greenIndex), counters, exitHintsOf(1)}, o, d, -1, 0, 1, first);
    green.colour = Float4 {red, green.colour[1], blue, green.colour[3]};
    px = toPixel(green);
}
