// The hit search, compiled twice by RayTracer.cpp, each time in its own namespace that
// defines Lanes and LaneMask (eight float and eight int32 lanes), laneBits (one bit per lane),
// leastOfLanes (the smallest lane),
// PAIRED_LANES with lanesOfRays and maskOfRays (whether, and how, the pairs of a bundle's rays
// and a facet's triangles are laid in the lanes) and HIT_SEARCH_TARGET: once for the baseline
// processor and once for AVX2. Both give the same bits. RayTracer.cpp defines before them
// Float4, Mask4, RayBundle and bundleBits (a bundle's rays in four lanes). The two kinds of ray
// are template arguments, so that their tests leave the loops.

// What the facet planes make of a ray and one facet: its triangles are not met (or not where
// the test can tell), they are met but another triangle may be met first or as near, or the
// facet's hit is proven the walk's.
enum class FacetProof { NOT_MET, REFUSED, PROVEN };

__attribute__((always_inline)) HIT_SEARCH_TARGET inline Lanes loadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) HIT_SEARCH_TARGET inline LaneMask loadMask(const std::uint32_t* p)
{
    LaneMask v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) HIT_SEARCH_TARGET inline Lanes absLanes(const Lanes& x)
{
    LaneMask bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFF;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// Lanes of a where mask is set, of b elsewhere.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline Lanes selectLanes(const LaneMask& mask, const Lanes& a,
                                                                          const Lanes& b)
{
    LaneMask ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    const LaneMask bits = (ia & mask) | (ib & ~mask);
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// segmentBoxOverlap for the eight octant boxes at once, lane L for box 7 - L (so that the
// lanes' sign bits, read lane 0 first, are the mask with box 0 in bit 7): the segment's half
// vector and centre are the same for every box, and each box has centre (+-1, +-1, +-1) and
// half extents 1, which the general test computes as (boxMin + boxMax) * 0.5 and
// (boxMax - boxMin) * 0.5 exactly. Every remaining operation is the general test's, in its
// order, so the mask has the same bits; a comparison with a NaN rejects nothing, as there.
// Returns all ones in the lanes of the boxes missed.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline LaneMask octantMissLanes(const Vec3f& origin,
                                                                                 const Vec3f& direction)
{
    const Vec3f end {origin.x + 1000.0f * direction.x, origin.y + 1000.0f * direction.y,
                     origin.z + 1000.0f * direction.z};
    const Vec3f h {(end.x - origin.x) * 0.5f, (end.y - origin.y) * 0.5f, (end.z - origin.z) * 0.5f};
    const Vec3f m {origin.x + h.x, origin.y + h.y, origin.z + h.z};
    const Vec3f ah {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
    const float eps = 1e-8f;
    static const float boxX[TRACE_BLOCK] = {1, 1, 1, 1, -1, -1, -1, -1},
                       boxY[TRACE_BLOCK] = {1, 1, -1, -1, 1, 1, -1, -1},
                       boxZ[TRACE_BLOCK] = {1, -1, 1, -1, 1, -1, 1, -1};
    const Lanes kx = loadLanes(boxX), ky = loadLanes(boxY), kz = loadLanes(boxZ);
    const Lanes ddx = m.x - kx, ddy = m.y - ky, ddz = m.z - kz;
    LaneMask out = (absLanes(ddx) > ah.x + 1.0f) | (absLanes(ddy) > ah.y + 1.0f) | (absLanes(ddz) > ah.z + 1.0f);
    out |= absLanes(ddy * h.z - ddz * h.y) > 1.0f * ah.z + 1.0f * ah.y + eps;
    out |= absLanes(ddx * h.z - ddz * h.x) > 1.0f * ah.z + 1.0f * ah.x + eps;
    out |= absLanes(ddx * h.y - ddy * h.x) > 1.0f * ah.y + 1.0f * ah.x + eps;
    return out;
}

// The lanes of x with their sign bits flipped where sign has them set: an exact negation there.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline Lanes flipSigns(const Lanes& x, const LaneMask& sign)
{
    LaneMask bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits ^ sign;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// Moller-Trumbore with the operations of rayTriangleIntersect in their order, on the lanes of
// a block that skip leaves: the lanes it hits (bit k for lane k), and (only when there is one,
// since most blocks hold none) their distances in t.
// The ray is one for every lane (Component float) or one per lane (Component Lanes).
// The edge tests of a back face (det < -1e-8: u > 0, u < det, v > 0, u + v < det) are those of
// a front face (u < 0, u > det, v < 0, u + v > det) on -u, -v, -(u + v) and -det, each an
// exact negation, so every lane is tested one way, with its values' signs flipped by det's;
// |det| > 1e-8 is det > 1e-8 or det < -1e-8, and a NaN fails every comparison either way.
template <typename Component>
__attribute__((always_inline)) HIT_SEARCH_TARGET inline std::uint32_t
blockHitsOf(const TraceBlock& b, const Component& ox, const Component& oy, const Component& oz, const Component& dx,
            const Component& dy, const Component& dz, LaneMask skip, Lanes& t)
{
    const Lanes e1x = loadLanes(b.e1x), e1y = loadLanes(b.e1y), e1z = loadLanes(b.e1z);
    const Lanes e2x = loadLanes(b.e2x), e2y = loadLanes(b.e2y), e2z = loadLanes(b.e2z);
    const Lanes px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    const Lanes det = px * e1x + py * e1y + pz * e1z;
    const Lanes tx = ox - loadLanes(b.v0x), ty = oy - loadLanes(b.v0y), tz = oz - loadLanes(b.v0z);
    const Lanes u = tx * px + ty * py + tz * pz;
    const Lanes qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const Lanes v = qx * dx + qy * dy + qz * dz;
    const Lanes uv = u + v;
    LaneMask sign;
    std::memcpy(&sign, &det, sizeof sign);
    sign &= INT32_MIN;
    const Lanes size = flipSigns(det, sign), su = flipSigns(u, sign), sv = flipSigns(v, sign),
                suv = flipSigns(uv, sign);
    skip |= (su < 0.0f) | (su > size) | (sv < 0.0f) | (suv > size);
    const std::uint32_t hits = laneBits(size > 1e-8f) & ~laneBits(skip);
    if (hits != 0)
        t = (qx * e2x + qy * e2y + qz * e2z) / det;
    return hits;
}

__attribute__((always_inline)) HIT_SEARCH_TARGET inline std::uint32_t blockHits(const TraceBlock& b, const Vec3f& o,
                                                                                const Vec3f& d, LaneMask skip, Lanes& t)
{
    return blockHitsOf<float>(b, o.x, o.y, o.z, d.x, d.y, d.z, skip, t);
}

// One block of triangles: every test of the walk for each of them, side by side; a nearer
// hit (or as near and earlier in the list) replaces hit, and bestT holds hit.t in every lane.
// The ray's octant mask in every lane.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline LaneMask rayOctantLanes(const Vec3f& o, const Vec3f& d)
{
    return LaneMask {} + static_cast<std::int32_t>(~laneBits(octantMissLanes(o, d)) & 0xFFu);
}

template <bool inside, bool cameraRay>
__attribute__((always_inline)) HIT_SEARCH_TARGET inline void searchBlock(const TraceBlock& b, const Vec3f& o,
                                                                         const Vec3f& d, const LaneMask& rayMask,
                                                                         int lastTriangle, Hit& hit, Lanes& bestT)
{
    const LaneMask zero = LaneMask {};
    // The sphere test first: of the blocks that come this far, it rejects the most.
    const Lanes tcx = loadLanes(b.cx) - o.x, tcy = loadLanes(b.cy) - o.y, tcz = loadLanes(b.cz) - o.z;
    const Lanes ax = d.y * tcz - d.z * tcy, ay = d.z * tcx - d.x * tcz, az = d.x * tcy - d.y * tcx;
    LaneMask skip = ax * ax + ay * ay + az * az > loadLanes(b.radiusSquared);
    if (laneBits(skip) == 0xFFu)
        return;

    const LaneMask index = loadMask(reinterpret_cast<const std::uint32_t*>(b.listIndex));
    skip |= ((loadMask(b.octantMask) & rayMask) == zero) | (index == lastTriangle);

    const Lanes facing = d.x * loadLanes(b.nx) + d.y * loadLanes(b.ny) + d.z * loadLanes(b.nz);
    if (inside)
        skip |= facing < 0.0f;
    if (cameraRay)
        skip |= facing > 0.0f;
    if (laneBits(skip) == 0xFFu)
        return;
    Lanes t;
    const std::uint32_t keep = blockHits(b, o, d, skip, t);
    if (keep == 0)
        return;
    // The nearest so far is kept as one distance and one list position: a block that holds a
    // hit mostly holds one, taken lane by lane in the walk's own rule (nearer, or as near and
    // earlier in the list), which gives the same winner in any order.
    for (std::uint32_t lanes = keep & laneBits((t >= 0.0f) & (t <= bestT)); lanes; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const float laneT = t[lane];
        const int laneIndex = index[lane];
        if (laneT < hit.t || (laneT == hit.t && laneIndex < hit.index)) {
            hit.t = laneT;
            hit.index = laneIndex;
            bestT = Lanes {} + laneT;
        }
    }
}

template <bool inside, bool cameraRay>
HIT_SEARCH_TARGET Hit nearestHitIn(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle)
{
    const LaneMask rayMask = rayOctantLanes(o, d);
    const LaneMask zero = LaneMask {};
    // A hit counts when 0 <= t < RAY_FAR_DISTANCE; bestT holds hit.t in every lane.
    Hit hit;
    hit.index = INT32_MAX;
    Lanes bestT = Lanes {} + RAY_FAR_DISTANCE;
    // Block spheres may be used only where their margin provably covers the rounding of the
    // per-triangle sphere test: origins within 100 of the model origin, near-unit directions.
    const float o2 = o.x * o.x + o.y * o.y + o.z * o.z;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const bool cullBlocks = o2 <= 10000.0f && d2 > 0.999f && d2 < 1.001f;
    const int blockCount = s.padded / TRACE_BLOCK;

    // Blocks are taken 64 at a time: first every block sphere, octant union and normal cone of
    // the span, then the surviving blocks one by one.
    for (int span = 0; span < blockCount; span += 64) {
        std::uint64_t candidates = ~std::uint64_t {0};
        if (blockCount - span < 64)
            candidates = (std::uint64_t {1} << (blockCount - span)) - 1;
        const TraceBlock* const spanBlocks = s.blocks.data() + span;
        if (cullBlocks) {
            std::uint64_t passed = 0;
            const TraceBlockGroup* g = s.groups.data() + span / TRACE_BLOCK;
            const int spanEnd = blockCount - span < 64 ? blockCount - span : 64;
            for (int group = 0; group < spanEnd; group += TRACE_BLOCK, ++g) {
                // The normal cone and the octants first: for an inside ray they often leave no
                // block of the group, and the sphere test is not needed then.
                LaneMask missed = (loadMask(g->octants) & rayMask) == zero;
                const Lanes along = d.x * loadLanes(g->axisX) + d.y * loadLanes(g->axisY) + d.z * loadLanes(g->axisZ);
                const Lanes bound = loadLanes(g->coneBound);
                if (inside)
                    missed |= along < -bound;
                if (cameraRay)
                    missed |= along > bound;
                if (laneBits(missed) == 0xFFu)
                    continue;
                const Lanes bcx = loadLanes(g->x) - o.x, bcy = loadLanes(g->y) - o.y, bcz = loadLanes(g->z) - o.z;
                const Lanes ax = d.y * bcz - d.z * bcy, ay = d.z * bcx - d.x * bcz, az = d.x * bcy - d.y * bcx;
                missed |= ax * ax + ay * ay + az * az > loadLanes(g->radiusSquared);
                passed |= std::uint64_t {~laneBits(missed) & 0xFFu} << group;
            }
            candidates &= passed;
        }
        for (; candidates; candidates &= candidates - 1)
            searchBlock<inside, cameraRay>(spanBlocks[__builtin_ctzll(candidates)], o, d, rayMask, lastTriangle, hit,
                                           bestT);
    }
    if (!(hit.t < RAY_FAR_DISTANCE))
        hit = Hit {};
    return hit;
}

// Whether the walk's octant test lets a triangle with the given mask through, for a ray that
// meets it at p, without the ray's whole mask: when p lies at least OCTANT_DEPTH inside one of
// the boxes (and the ray is one of plainBoxRay), the segment the mask is made of passes through
// that box by a margin far beyond the rounding of the box test, so the ray's mask holds the
// box. A triangle that lies that deep inside one box as a whole (by OCTANT_DEEP_DEPTH) is
// marked OCTANT_DEEP in its mask, and for a point within OCTANT_DEPTH of it (nearTriangle) the
// point need not be looked at. Otherwise the mask is made. (The depths: TraceScene.h.)

// A ray whose octant boxes can be told from a point it passes: from within 100 of the model
// origin, of near-unit length, and not close to an axis. The point must lie within
// OCTANT_PLAIN_EXTENT of the box planes through the origin too, well inside the outer faces.
__attribute__((always_inline)) inline bool plainBoxRay(const Vec3f& o, const Vec3f& d)
{
    const float dx = std::fabs(d.x), dy = std::fabs(d.y), dz = std::fabs(d.z);
    const float o2 = o.x * o.x + o.y * o.y + o.z * o.z, d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    return (dy + dz >= 1e-2f) & (dx + dz >= 1e-2f) & (dx + dy >= 1e-2f) & (o2 <= 10000.0f) & (d2 > 0.999f) &
           (d2 < 1.001f);
}

// plainBoxRay for the rays of a bundle, side by side.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline Mask4
plainBoxRays(const Float4& ox, const Float4& oy, const Float4& oz, const Float4& dx, const Float4& dy, const Float4& dz)
{
    const Float4 ax = absBundle(dx), ay = absBundle(dy), az = absBundle(dz);
    const Float4 o2 = ox * ox + oy * oy + oz * oz, d2 = dx * dx + dy * dy + dz * dz;
    return (ay + az >= 1e-2f) & (ax + az >= 1e-2f) & (ax + ay >= 1e-2f) & (o2 <= 10000.0f) & (d2 > 0.999f) &
           (d2 < 1.001f);
}

__attribute__((always_inline)) HIT_SEARCH_TARGET inline bool
octantPasses(std::uint32_t mask, const Vec3f& o, const Vec3f& d, const Vec3f& p, bool nearTriangle)
{
    if (plainBoxRay(o, d)) {
        if ((mask & OCTANT_DEEP) && nearTriangle)
            return true;
        // Deep: OCTANT_DEPTH to OCTANT_PLAIN_EXTENT from each box plane through the origin (the
        // fourth lane passes); the box: the signs of p's coordinates, x the highest bit.
        const __m128 point = _mm_setr_ps(p.x, p.y, p.z, 1.0f);
        const __m128 size = _mm_and_ps(point, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
        const int deep = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(size, _mm_set1_ps(OCTANT_DEPTH)),
                                                    _mm_cmple_ps(size, _mm_set1_ps(OCTANT_PLAIN_EXTENT))));
        static const std::uint8_t boxOfSigns[8] = {0, 4, 2, 6, 1, 5, 3, 7}; // bit 0 x, 1 y, 2 z
        const int box = boxOfSigns[_mm_movemask_ps(_mm_cmpge_ps(point, _mm_setzero_ps())) & 7];
        if (deep == 0xF && ((mask >> (7 - box)) & 1u))
            return true;
    }
    return (mask & ~laneBits(octantMissLanes(o, d)) & 0xFFu) != 0;
}

// The walk's nearest hit among one facet's own triangles, for a ray that does not face away
// from the facet the wrong way (the facing test is the caller's: the triangles share one
// normal, so it is one test for all), by Moller-Trumbore alone: the hit, and the block and
// lane of the triangle met. A facet of one triangle is tested in that lane alone; for two and
// more, the lanes of a block cost less than two lanes one by one.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline bool nearestOfFacet(const TraceScene& s, const TraceFacet& f,
                                                                            const Vec3f& o, const Vec3f& d,
                                                                            int lastTriangle, Hit& hit,
                                                                            const TraceBlock*& winner, int& winnerLane)
{
    hit.index = INT32_MAX;
    hit.t = RAY_FAR_DISTANCE;
    winner = nullptr;
    winnerLane = 0;
    const TraceBlock* blocks = s.facetBlocks.data() + f.firstBlock;
    if (f.triangleCount <= 1) {
        const TraceBlock& b = blocks[0];
        for (int k = 0; k < f.triangleCount; ++k) {
            float t;
            if (b.listIndex[k] == lastTriangle || !laneHit(b, k, o, d, 0.0f, t) || !(t >= 0.0f))
                continue;
            if (t < hit.t || (t == hit.t && b.listIndex[k] < hit.index)) {
                hit.t = t;
                hit.index = b.listIndex[k];
                winner = &b;
                winnerLane = k;
            }
        }
    } else {
        for (int k = 0; k < f.blockCount; ++k) {
            const TraceBlock& b = blocks[k];
            const LaneMask index = loadMask(reinterpret_cast<const std::uint32_t*>(b.listIndex));
            // Padding lanes have index -1 and zero edges: no hit.
            Lanes t;
            const std::uint32_t keep = blockHits(b, o, d, index == lastTriangle, t);
            if (keep == 0)
                continue;
            for (std::uint32_t lanes = keep & laneBits(t >= 0.0f); lanes; lanes &= lanes - 1) {
                const int lane = __builtin_ctz(lanes);
                const float laneT = t[lane];
                const int laneIndex = index[lane];
                if (laneT < hit.t || (laneT == hit.t && laneIndex < hit.index)) {
                    hit.t = laneT;
                    hit.index = laneIndex;
                    winner = &b;
                    winnerLane = lane;
                }
            }
        }
    }
    return hit.t < RAY_FAR_DISTANCE;
}

// nearestInFacet for the rays of a bundle (bit r of rays: ray r) through one facet at once,
// each pair of a ray and a triangle in a lane of the facet's pair blocks (TracePairBlock),
// each lane's operations those of blockHits and of the sphere test on its ray and triangle:
// the rays whose nearest hit among the facet's triangles passes the walk's sphere test, with
// each one's hit in hits and its triangle's octant mask in mask.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline unsigned nearestInFacetPairs(const TraceScene& s,
                                                                                     const TraceFacet& f,
                                                                                     const RayBundle& b, unsigned rays,
                                                                                     Hit hits[], std::uint32_t mask[])
{
    const Float4 ox = loadBundle(b.ox), oy = loadBundle(b.oy), oz = loadBundle(b.oz);
    const Float4 dx = loadBundle(b.dx), dy = loadBundle(b.dy), dz = loadBundle(b.dz);
    Mask4 last;
    std::memcpy(&last, b.lastTriangle, sizeof last);
    // Bit r: ray r has a nearest so far. Per ray: whether it fails the sphere test (the
    // winner's alone counts).
    unsigned met = 0;
    std::uint32_t outsideOf[BUNDLE_RAYS] = {};
    for (int r = 0; r < BUNDLE_RAYS; ++r)
        hits[r] = Hit {INT32_MAX, RAY_FAR_DISTANCE};
    const TracePairBlock* pairs = s.pairBlocks.data() + f.firstPairBlock;
    for (int p = 0; p < f.pairBlocks; ++p) {
        const TracePairBlock& pair = pairs[p];
        const LaneMask ray = loadMask(reinterpret_cast<const std::uint32_t*>(pair.ray));
        const TraceBlock& triangles = pair.triangles;
        const LaneMask index = loadMask(reinterpret_cast<const std::uint32_t*>(triangles.listIndex));
        const Lanes lox = lanesOfRays(ox, ray), loy = lanesOfRays(oy, ray), loz = lanesOfRays(oz, ray);
        const Lanes ldx = lanesOfRays(dx, ray), ldy = lanesOfRays(dy, ray), ldz = lanesOfRays(dz, ray);
        Lanes t;
        const std::uint32_t keep =
            blockHitsOf<Lanes>(triangles, lox, loy, loz, ldx, ldy, ldz, index == maskOfRays(last, ray), t);
        if (keep == 0)
            continue;
        // The walk's sphere test, in its operations, for the winners among these.
        const Lanes tcx = loadLanes(triangles.cx) - lox, tcy = loadLanes(triangles.cy) - loy,
                    tcz = loadLanes(triangles.cz) - loz;
        const Lanes ax = ldy * tcz - ldz * tcy, ay = ldz * tcx - ldx * tcz, az = ldx * tcy - ldy * tcx;
        const std::uint32_t outside = laneBits(ax * ax + ay * ay + az * az > loadLanes(triangles.radiusSquared));
        for (std::uint32_t lanes = keep & laneBits(t >= 0.0f); lanes; lanes &= lanes - 1) {
            const int lane = __builtin_ctz(lanes);
            const int r = pair.ray[lane];
            const float laneT = t[lane];
            const int laneIndex = index[lane];
            if (laneT < hits[r].t || (laneT == hits[r].t && laneIndex < hits[r].index)) {
                hits[r].t = laneT;
                hits[r].index = laneIndex;
                mask[r] = triangles.octantMask[lane];
                met |= 1u << r;
                outsideOf[r] = (outside >> lane) & 1u;
            }
        }
    }
    static_assert(BUNDLE_RAYS == 3, "three rays' sphere tests");
    return met & ~(outsideOf[0] | (outsideOf[1] << 1) | (outsideOf[2] << 2)) & rays;
}

// The same, then put to the walk's sphere test (and, by the caller, octantPasses with the
// winner's mask): the nearest is taken without the sphere and octant tests, so when it
// passes them it is the nearest of those that pass them too; when not, the walk decides. p
// receives the hit point.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline bool nearestInFacet(const TraceScene& s, const TraceFacet& f,
                                                                            const Vec3f& o, const Vec3f& d,
                                                                            int lastTriangle, Hit& hit, Vec3f& p,
                                                                            std::uint32_t& mask)
{
    const TraceBlock* winner;
    int winnerLane;
    if (!nearestOfFacet(s, f, o, d, lastTriangle, hit, winner, winnerLane))
        return false;
    // The walk's sphere test of the winner, in its operations.
    const float tcx = winner->cx[winnerLane] - o.x, tcy = winner->cy[winnerLane] - o.y,
                tcz = winner->cz[winnerLane] - o.z;
    const float ax = d.y * tcz - d.z * tcy, ay = d.z * tcx - d.x * tcz, az = d.x * tcy - d.y * tcx;
    if (ax * ax + ay * ay + az * az > winner->radiusSquared[winnerLane])
        return false;
    p = Vec3f {o.x + hit.t * d.x, o.y + hit.t * d.y, o.z + hit.t * d.z};
    mask = winner->octantMask[winnerLane];
    return true;
}

// Whether every plane near the triangle met (at list index triangle) either faces the ray (the
// walk skips its triangles) or has the hit point p inside it by its margin. The point lies
// within some ten-thousandths of that triangle, so the planes near its facet but not near it
// have p inside them by more than their margins (TraceTrianglePlanes).
__attribute__((always_inline)) HIT_SEARCH_TARGET inline bool clearOfNearPlanes(const TraceScene& s, int triangle,
                                                                               const Vec3f& d, const Vec3f& p)
{
    const TraceTrianglePlanes& planes = s.trianglePlanes[static_cast<size_t>(triangle)];
    const TracePlaneBlock* near = s.nearPlanes.data() + planes.firstNearBlock;
    for (int b = 0; b < planes.nearBlocks; ++b) {
        const Lanes nx = loadLanes(near[b].nx), ny = loadLanes(near[b].ny), nz = loadLanes(near[b].nz);
        const Lanes facing = d.x * nx + d.y * ny + d.z * nz;
        const Lanes inward = loadLanes(near[b].depth) - (p.x * nx + p.y * ny + p.z * nz);
        if (laneBits((facing < 0.0f) | (inward > loadLanes(near[b].margin))) != 0xFFu)
            return false;
    }
    return true;
}

// clearOfNearPlanes for the rays of a bundle (bit r of rays: ray r) that met one triangle,
// each ray's lanes those of its own test, the planes read once for all: the rays clear of them.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline unsigned
clearOfNearPlanesTogether(const TraceScene& s, int triangle, const RayBundle& rb, const Float4& px, const Float4& py,
                          const Float4& pz, unsigned rays)
{
    const TraceTrianglePlanes& planes = s.trianglePlanes[static_cast<size_t>(triangle)];
    const TracePlaneBlock* near = s.nearPlanes.data() + planes.firstNearBlock;
    unsigned clear = rays;
    for (int b = 0; b < planes.nearBlocks && clear; ++b) {
        const Lanes nx = loadLanes(near[b].nx), ny = loadLanes(near[b].ny), nz = loadLanes(near[b].nz);
        const Lanes depth = loadLanes(near[b].depth), margin = loadLanes(near[b].margin);
        for (unsigned rest = clear; rest; rest &= rest - 1) {
            const int r = __builtin_ctz(rest);
            const Lanes facing = rb.dx[r] * nx + rb.dy[r] * ny + rb.dz[r] * nz;
            const Lanes inward = depth - (px[r] * nx + py[r] * ny + pz[r] * nz);
            if (laneBits((facing < 0.0f) | (inward > margin)) != 0xFFu)
                clear &= ~(1u << r);
        }
    }
    return clear;
}

// The exit of an inside ray through one facet, when its planes prove it the walk's (see
// hitByPlanes in RayTracer.cpp): the walk's nearest hit among the facet's own triangles, and
// every plane near the facet either faces the ray or has the hit point inside it by its margin.
__attribute__((always_inline)) HIT_SEARCH_TARGET inline FacetProof
exitThroughFacet(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle, int facet, Hit& exit)
{
    const TraceFacet& f = s.facets[static_cast<size_t>(facet)];
    if (!((d.x * f.nx + d.y * f.ny + d.z * f.nz) * f.leastSine >= EXIT_LEAST_SQUARENESS))
        return FacetProof::NOT_MET;
    Hit hit;
    Vec3f p;
    std::uint32_t mask;
    if (!nearestInFacet(s, f, o, d, lastTriangle, hit, p, mask))
        return FacetProof::NOT_MET;
    if (!clearOfNearPlanes(s, hit.index, d, p) || !octantPasses(mask, o, d, p, true))
        return FacetProof::REFUSED;
    exit = hit;
    return FacetProof::PROVEN;
}

// exitThroughFacet for the rays of a bundle (bit r of rays: ray r) through one facet, each
// ray's own Moller-Trumbore and planes, the rest side by side: proven receives the rays whose
// exit is proven (their hits in hits), refused those that meet the facet's triangles but are
// refused; the others do not meet them.
HIT_SEARCH_TARGET inline void exitsThroughFacet(const TraceScene& s, const RayBundle& b, unsigned rays, int facet,
                                                Hit hits[], unsigned& proven, unsigned& refused)
{
    const TraceFacet& f = s.facets[static_cast<size_t>(facet)];
    const Float4 ox = loadBundle(b.ox), oy = loadBundle(b.oy), oz = loadBundle(b.oz);
    const Float4 dx = loadBundle(b.dx), dy = loadBundle(b.dy), dz = loadBundle(b.dz);
    unsigned met = rays & bundleBits((dx * f.nx + dy * f.ny + dz * f.nz) * f.leastSine >= EXIT_LEAST_SQUARENESS);
    proven = refused = 0;
    if (!met)
        return;
    std::uint32_t mask[BUNDLE_RAYS];
    if (PAIRED_LANES)
        met = nearestInFacetPairs(s, f, b, met, hits, mask);
    else
        for (unsigned rest = met; rest; rest &= rest - 1) {
            const int r = __builtin_ctz(rest);
            Vec3f p;
            if (!nearestInFacet(s, f, Vec3f {b.ox[r], b.oy[r], b.oz[r]}, Vec3f {b.dx[r], b.dy[r], b.dz[r]},
                                b.lastTriangle[r], hits[r], p, mask[r]))
                met &= ~(1u << r);
        }
    if (!met)
        return;
    // The hit points; the distances are read one by one (each was stored alone).
    const Float4 hitT {hits[0].t, hits[1].t, hits[2].t, hits[1].t};
    const Float4 px = ox + hitT * dx, py = oy + hitT * dy, pz = oz + hitT * dz;
    // octantPasses (nearTriangle), side by side up to the rays it must ask their whole mask.
    const unsigned plain = bundleBits(plainBoxRays(ox, oy, oz, dx, dy, dz));
    const Float4 sizeX = absBundle(px), sizeY = absBundle(py), sizeZ = absBundle(pz);
    const unsigned deep =
        bundleBits((sizeX >= OCTANT_DEPTH) & (sizeX <= OCTANT_PLAIN_EXTENT) & (sizeY >= OCTANT_DEPTH) &
                   (sizeY <= OCTANT_PLAIN_EXTENT) & (sizeZ >= OCTANT_DEPTH) & (sizeZ <= OCTANT_PLAIN_EXTENT));
    const Mask4 box = ((px >= 0.0f) & 4) | ((py >= 0.0f) & 2) | ((pz >= 0.0f) & 1);
    // The rays mostly all met one triangle: its near planes are tested for them together.
    static_assert(BUNDLE_RAYS == 3, "three rays' triangles");
    unsigned clear = 0;
    if (met == 7u && hits[0].index == hits[1].index && hits[0].index == hits[2].index)
        clear = clearOfNearPlanesTogether(s, hits[0].index, b, px, py, pz, met);
    else
        for (unsigned rest = met; rest; rest &= rest - 1) {
            const int r = __builtin_ctz(rest);
            if (clearOfNearPlanes(s, hits[r].index, Vec3f {b.dx[r], b.dy[r], b.dz[r]}, Vec3f {px[r], py[r], pz[r]}))
                clear |= 1u << r;
        }
    for (unsigned rest = met; rest; rest &= rest - 1) {
        const int r = __builtin_ctz(rest);
        const Vec3f o {b.ox[r], b.oy[r], b.oz[r]}, d {b.dx[r], b.dy[r], b.dz[r]};
        const bool inBox = ((plain >> r) & 1u) != 0 && ((mask[r] & OCTANT_DEEP) != 0 ||
                                                        (((deep >> r) & 1u) != 0 && ((mask[r] >> (7 - box[r])) & 1u)));
        if (!((clear >> r) & 1u) || !(inBox || (mask[r] & ~laneBits(octantMissLanes(o, d)) & 0xFFu) != 0)) {
            refused |= 1u << r;
            continue;
        }
        proven |= 1u << r;
    }
}

// The entry of a camera ray through one facet, when its planes prove it the walk's (see
// hitByPlanes in RayTracer.cpp): the walk's nearest hit among the facet's own triangles,
// and every other plane either faces away from the ray (the walk skips its triangles) or has
// the hit point inside it by its margin and by the reach of the facet. Only the planes within
// ENTRY_PLANE_REACH of the triangle met beyond their margins need the test (see
// ENTRY_REACH_MOST).
__attribute__((always_inline)) HIT_SEARCH_TARGET inline FacetProof
entryThroughFacet(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle, int facet, Hit& entry)
{
    const TraceFacet& f = s.facets[static_cast<size_t>(facet)];
    const float facing = d.x * f.nx + d.y * f.ny + d.z * f.nz;
    if (!(facing <= -ENTRY_LEAST_FACING) || !(f.entryReach <= ENTRY_REACH_LIMIT))
        return FacetProof::NOT_MET;
    Hit hit;
    Vec3f p;
    std::uint32_t mask;
    if (!nearestInFacet(s, f, o, d, lastTriangle, hit, p, mask))
        return FacetProof::NOT_MET;
    // A plane k is clear when p lies inside it by more than `needed`, term by term:
    //   margin_k (TracePlaneBlock::margin, from prepareFacets), itself
    //     PLANE_MARGIN_ROUNDING           the rounding of p = o + t d and of the lanes' n_k . p
    //                                     and depth_k for rays from within 100;
    //     PLANE_MARGIN_FLATNESS * flat_k  plane k's triangles lie within flat_k of it (its depth
    //                                     is the mean of their vertices), taken twice;
    //     PLANE_MARGIN_SHARPNESS / sine_k the rounding of a hit distance on one of plane k's
    //                                     triangles, which grows as its sharpest angle narrows;
    //     * PLANE_BOUND_WIDENING          the rounding of that sum and of its float;
    //   - reach * facingK                 the way back from p along which a triangle of the
    //                                     stone can still be met (every vertex lies inside F's
    //                                     plane within F's entryReach, and the ray is outside it
    //                                     by the way times -facing; entryRounding adds the
    //                                     rounding of t), times how fast the ray comes in
    //                                     through plane k (facingK < 0: the term adds);
    //   + acceptance                      how far outside its triangle Moller-Trumbore may take
    //                                     p (ENTRY_ACCEPTANCE_ROUNDING over the ray's facing of
    //                                     F): a plane crossed nearly along it, far before p, has
    //                                     edge tests that round the more, by no more than this.
    const float reach = (f.entryReach + hit.t * f.entryRounding) / -facing;
    if (!(reach <= ENTRY_REACH_MOST))
        return FacetProof::REFUSED;
    const float acceptance = static_cast<float>(ENTRY_ACCEPTANCE_ROUNDING) / -facing;
    // The planes near the triangle met: p lies within the reach and the acceptance of it.
    const TraceTrianglePlanes& planes = s.trianglePlanes[static_cast<size_t>(hit.index)];
    const TracePlaneBlock* near = s.nearPlanes.data() + planes.firstEntryBlock;
    for (int b = 0; b < planes.entryBlocks; ++b) {
        const Lanes nx = loadLanes(near[b].nx), ny = loadLanes(near[b].ny), nz = loadLanes(near[b].nz);
        const Lanes facingK = d.x * nx + d.y * ny + d.z * nz;
        const Lanes inward = loadLanes(near[b].depth) - (p.x * nx + p.y * ny + p.z * nz);
        const Lanes needed = loadLanes(near[b].margin) - reach * facingK + acceptance;
        if (laneBits((facingK > 0.0f) | (inward > needed)) != 0xFFu)
            return FacetProof::REFUSED;
    }
    // The entry point lies within the rounding of its distance and the acceptance of its
    // triangle.
    if (!octantPasses(mask, o, d, p, hit.t * f.entryRounding / -facing + acceptance <= OCTANT_DEPTH))
        return FacetProof::REFUSED;
    entry = hit;
    return FacetProof::PROVEN;
}

// The facet whose plane an inside ray reaches first among those it heads out through (where a
// ray inside a convex stone leaves it), or with enter set, the facet whose plane a ray from
// outside reaches last among those it heads in through (where it enters); among the planes of
// count blocks from first. -1 when none.
template <bool enter>
HIT_SEARCH_TARGET int boundingPlane(const TracePlaneBlock* first, int count, const Vec3f& o, const Vec3f& d)
{
    // Entering, the largest distance is kept as the smallest negated one.
    Lanes best = Lanes {} + RAY_FAR_DISTANCE;
    LaneMask bestFacet = LaneMask {} - 1;
    for (const TracePlaneBlock* b = first; b != first + count; ++b) {
        const Lanes nx = loadLanes(b->nx), ny = loadLanes(b->ny), nz = loadLanes(b->nz);
        const Lanes along = d.x * nx + d.y * ny + d.z * nz;
        const Lanes t = (loadLanes(b->depth) - (o.x * nx + o.y * ny + o.z * nz)) / along;
        const Lanes key = enter ? Lanes {} - t : t;
        const LaneMask nearer = (enter ? (along < 0.0f) : (along > 0.0f)) & (key < best);
        best = selectLanes(nearer, key, best);
        const LaneMask facet = loadMask(reinterpret_cast<const std::uint32_t*>(b->facet));
        bestFacet = (facet & nearer) | (bestFacet & ~nearer);
    }
    // The nearest lane, the first of equals. A lane holds a facet exactly when it holds a
    // distance below RAY_FAR_DISTANCE (a key is kept only when below the one it replaces).
    const float nearest = leastOfLanes(best);
    if (!(nearest < RAY_FAR_DISTANCE))
        return -1;
    return bestFacet[__builtin_ctz(laneBits(best == nearest))];
}

// The exit of an inside ray, or the entry of a camera ray, by the planes: through the hinted
// facet, or else through the facet of boundingPlane; false when neither is proven (the walk
// decides). A ray that meets the hinted facet's triangles but is refused there lies near one
// of its edges, where the bounding plane is that facet or one refused the same way: the walk
// decides at once. The hint becomes the facet found.
template <bool enter>
__attribute__((always_inline)) HIT_SEARCH_TARGET inline FacetProof
throughFacet(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle, int facet, Hit& hit)
{
    return enter ? entryThroughFacet(s, o, d, lastTriangle, facet, hit)
                 : exitThroughFacet(s, o, d, lastTriangle, facet, hit);
}

// The second attempt, through the facet of the bounding plane, kept out of the first one's way.
// The bounding plane is looked for first among the planes near the hinted facet (where a ray
// that just missed it most likely goes), then among all.
template <bool enter>
__attribute__((noinline)) HIT_SEARCH_TARGET bool hitByBoundingPlane(const TraceScene& s, const Vec3f& o, const Vec3f& d,
                                                                    int lastTriangle, std::uint16_t& hint, Hit& hit)
{
    const TraceFacet& f = s.facets[hint];
    const int neighbour = boundingPlane<enter>(s.nearPlanes.data() + (enter ? f.firstEntryBlock : f.firstNearBlock),
                                               enter ? f.entryBlocks : f.nearBlocks, o, d);
    if (neighbour >= 0 && throughFacet<enter>(s, o, d, lastTriangle, neighbour, hit) == FacetProof::PROVEN) {
        hint = static_cast<std::uint16_t>(neighbour);
        return true;
    }
    const int chosen = boundingPlane<enter>(s.planes.data(), static_cast<int>(s.planes.size()), o, d);
    if (chosen < 0 || chosen == hint || chosen == neighbour ||
        throughFacet<enter>(s, o, d, lastTriangle, chosen, hit) != FacetProof::PROVEN)
        return false;
    hint = static_cast<std::uint16_t>(chosen);
    return true;
}

template <bool enter>
HIT_SEARCH_TARGET bool hitByPlanes(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle,
                                   std::uint16_t& hint, Hit& hit)
{
    if (!(hint < s.facets.size()))
        return false;
    const FacetProof first = throughFacet<enter>(s, o, d, lastTriangle, hint, hit);
    if (first != FacetProof::NOT_MET)
        return first == FacetProof::PROVEN;
    return hitByBoundingPlane<enter>(s, o, d, lastTriangle, hint, hit);
}
