// The hit search, compiled twice by RayTracer.cpp, each time in its own namespace that
// defines Lanes and LaneMask (eight float and eight int32 lanes), laneBits (one bit per lane)
// and HIT_SEARCH_TARGET: once for the baseline processor and once for AVX2. Both give the
// same bits. The two kinds of ray are template arguments, so that their tests leave the loops.

__attribute__((always_inline)) inline Lanes loadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline LaneMask loadMask(const std::uint32_t* p)
{
    LaneMask v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline Lanes absLanes(const Lanes& x)
{
    LaneMask bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFF;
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
__attribute__((always_inline)) inline LaneMask octantMissLanes(const Vec3f& origin, const Vec3f& direction)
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

template <bool inside, bool cameraRay>
HIT_SEARCH_TARGET Hit nearestHitIn(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle)
{
    const LaneMask rayMask = LaneMask {} + static_cast<std::int32_t>(~laneBits(octantMissLanes(o, d)) & 0xFFu);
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
        for (; candidates; candidates &= candidates - 1) {
            const TraceBlock& b = spanBlocks[__builtin_ctzll(candidates)];
            // The sphere test first: of the blocks that come this far, it rejects the most.
            const Lanes tcx = loadLanes(b.cx) - o.x, tcy = loadLanes(b.cy) - o.y, tcz = loadLanes(b.cz) - o.z;
            const Lanes ax = d.y * tcz - d.z * tcy, ay = d.z * tcx - d.x * tcz, az = d.x * tcy - d.y * tcx;
            LaneMask skip = ax * ax + ay * ay + az * az > loadLanes(b.radiusSquared);
            if (laneBits(skip) == 0xFFu)
                continue;

            const LaneMask index = loadMask(reinterpret_cast<const std::uint32_t*>(b.listIndex));
            skip |= ((loadMask(b.octantMask) & rayMask) == zero) | (index == lastTriangle);

            const Lanes facing = d.x * loadLanes(b.nx) + d.y * loadLanes(b.ny) + d.z * loadLanes(b.nz);
            if (inside)
                skip |= facing < 0.0f;
            if (cameraRay)
                skip |= facing > 0.0f;
            if (laneBits(skip) == 0xFFu)
                continue;
            LaneMask keep = ~skip;

            const Lanes e1x = loadLanes(b.e1x), e1y = loadLanes(b.e1y), e1z = loadLanes(b.e1z);
            const Lanes e2x = loadLanes(b.e2x), e2y = loadLanes(b.e2y), e2z = loadLanes(b.e2z);
            const Lanes px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
            const Lanes det = px * e1x + py * e1y + pz * e1z;
            const Lanes tx = o.x - loadLanes(b.v0x), ty = o.y - loadLanes(b.v0y), tz = o.z - loadLanes(b.v0z);
            const Lanes u = tx * px + ty * py + tz * pz;
            const Lanes qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
            const Lanes v = qx * d.x + qy * d.y + qz * d.z;
            const Lanes uv = u + v;
            const LaneMask front = det > 1e-8f;
            const LaneMask back = det < -1e-8f;
            const LaneMask frontMiss = (u < 0.0f) | (u > det) | (v < 0.0f) | (uv > det);
            const LaneMask backMiss = (u > 0.0f) | (u < det) | (v > 0.0f) | (uv < det);
            keep &= (front & ~frontMiss) | (back & ~backMiss);
            // Most blocks hold no hit; the division is left to those that do.
            if (laneBits(keep) == 0)
                continue;

            const Lanes t = (qx * e2x + qy * e2y + qz * e2z) / det;
            // The nearest so far is kept as one distance and one list position: a block that
            // holds a hit mostly holds one, taken lane by lane in the walk's own rule (nearer,
            // or as near and earlier in the list), which gives the same winner in any order.
            for (std::uint32_t lanes = laneBits(keep & (t >= 0.0f) & (t <= bestT)); lanes; lanes &= lanes - 1) {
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
    }
    if (!(hit.t < RAY_FAR_DISTANCE))
        hit = Hit {};
    return hit;
}
