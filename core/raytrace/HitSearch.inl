// The body of the hit search, compiled twice by RayTracer.cpp: once for the baseline
// processor and once for AVX2 (HIT_SEARCH_NAME, HIT_SEARCH_TARGET, and HIT_SEARCH_BITS, which
// reads one bit per lane). Both give the same bits.
// The two kinds of ray are template arguments, so that their tests leave the loops.
template <bool inside, bool cameraRay>
HIT_SEARCH_TARGET Hit HIT_SEARCH_NAME(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle)
{
    const LaneMask rayMask = LaneMask{} + static_cast<std::int32_t>(HIT_SEARCH_BITS(octantLanes(o, d)));
    const LaneMask zero = LaneMask{};
    const Lanes farAway = Lanes{} + RAY_FAR_DISTANCE;
    Lanes bestT = farAway;
    LaneMask bestIndex = zero - 1;
    // Block spheres may be used only where their margin provably covers the rounding of the
    // per-triangle sphere test: origins within 100 of the model origin, near-unit directions.
    const float o2 = o.x * o.x + o.y * o.y + o.z * o.z;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const bool cullBlocks = o2 <= 10000.0f && d2 > 0.999f && d2 < 1.001f;
    const int blockCount = s.padded / TRACE_BLOCK;
    // The vectors do not change during a search: read through plain pointers, so that the
    // stores of the loop cannot make the compiler fetch them again.
    const float *const v0x = s.v0x.data(), *const v0y = s.v0y.data(), *const v0z = s.v0z.data();
    const float *const e1xs = s.e1x.data(), *const e1ys = s.e1y.data(), *const e1zs = s.e1z.data();
    const float *const e2xs = s.e2x.data(), *const e2ys = s.e2y.data(), *const e2zs = s.e2z.data();
    const float *const nxs = s.nx.data(), *const nys = s.ny.data(), *const nzs = s.nz.data();
    const float *const cxs = s.cx.data(), *const cys = s.cy.data(), *const czs = s.cz.data();
    const float* const radii = s.radiusSquared.data();
    const std::uint32_t* const octants = s.octantMask.data();
    const std::uint32_t* const listIndex = reinterpret_cast<const std::uint32_t*>(s.listIndex.data());
    const float *const blockX = s.blockX.data(), *const blockY = s.blockY.data(), *const blockZ = s.blockZ.data();
    const float* const blockRadii = s.blockRadiusSquared.data();
    const std::uint32_t* const blockOctants = s.blockOctants.data();
    const float *const axisX = s.blockAxisX.data(), *const axisY = s.blockAxisY.data(),
                *const axisZ = s.blockAxisZ.data(), *const coneBounds = s.blockConeBound.data();
    // Blocks are taken 64 at a time: first every block sphere, octant union and normal cone of
    // the span, then the surviving blocks one by one.
    for (int span = 0; span < blockCount; span += 64) {
        std::uint64_t candidates = ~std::uint64_t{0};
        if (blockCount - span < 64)
            candidates = (std::uint64_t{1} << (blockCount - span)) - 1;
        if (cullBlocks) {
            std::uint64_t passed = 0;
            for (int group = span; group < blockCount && group < span + 64; group += TRACE_BLOCK) {
                const Lanes bcx = loadLanes(&blockX[group]) - o.x, bcy = loadLanes(&blockY[group]) - o.y,
                            bcz = loadLanes(&blockZ[group]) - o.z;
                const Lanes ax = d.y * bcz - d.z * bcy, ay = d.z * bcx - d.x * bcz, az = d.x * bcy - d.y * bcx;
                LaneMask missed = ax * ax + ay * ay + az * az > loadLanes(&blockRadii[group]);
                missed |= (loadMask(&blockOctants[group]) & rayMask) == zero;
                const Lanes along = d.x * loadLanes(&axisX[group]) + d.y * loadLanes(&axisY[group]) +
                                    d.z * loadLanes(&axisZ[group]);
                const Lanes bound = loadLanes(&coneBounds[group]);
                if (inside)
                    missed |= along < -bound;
                if (cameraRay)
                    missed |= along > bound;
                passed |= std::uint64_t{~HIT_SEARCH_BITS(missed) & 0xFFu} << (group - span);
            }
            candidates &= passed;
        }
        for (; candidates; candidates &= candidates - 1) {
            const int block = span + __builtin_ctzll(candidates);
            const int base = block * TRACE_BLOCK;
            // The sphere test first: of the blocks that come this far, it rejects the most.
            const Lanes tcx = loadLanes(&cxs[base]) - o.x, tcy = loadLanes(&cys[base]) - o.y,
                        tcz = loadLanes(&czs[base]) - o.z;
            const Lanes ax = d.y * tcz - d.z * tcy, ay = d.z * tcx - d.x * tcz, az = d.x * tcy - d.y * tcx;
            LaneMask keep = ~(ax * ax + ay * ay + az * az > loadLanes(&radii[base]));
            if (HIT_SEARCH_BITS(keep) == 0)
                continue;

            const LaneMask index = loadMask(&listIndex[base]);
            keep &= ((loadMask(&octants[base]) & rayMask) != zero) & (index != lastTriangle);

            const Lanes facing =
                d.x * loadLanes(&nxs[base]) + d.y * loadLanes(&nys[base]) + d.z * loadLanes(&nzs[base]);
            if (inside)
                keep &= ~(facing < 0.0f);
            if (cameraRay)
                keep &= ~(facing > 0.0f);
            if (HIT_SEARCH_BITS(keep) == 0)
                continue;

            const Lanes e1x = loadLanes(&e1xs[base]), e1y = loadLanes(&e1ys[base]), e1z = loadLanes(&e1zs[base]);
            const Lanes e2x = loadLanes(&e2xs[base]), e2y = loadLanes(&e2ys[base]), e2z = loadLanes(&e2zs[base]);
            const Lanes px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
            const Lanes det = px * e1x + py * e1y + pz * e1z;
            const Lanes tx = o.x - loadLanes(&v0x[base]), ty = o.y - loadLanes(&v0y[base]),
                        tz = o.z - loadLanes(&v0z[base]);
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
            if (HIT_SEARCH_BITS(keep) == 0)
                continue;

            const Lanes t = (qx * e2x + qy * e2y + qz * e2z) / det;
            const LaneMask better = keep & (t >= 0.0f) & ((t < bestT) | ((t == bestT) & (index < bestIndex)));
            bestT = better ? t : bestT;
            bestIndex = better ? index : bestIndex;
        }
    }
    // Lanes merged without branches: the nearest distance, then the first list position at it
    // (a lane without a hit holds the far distance, which never wins).
    const LaneMask swapHalves = {4, 5, 6, 7, 0, 1, 2, 3}, swapPairs = {2, 3, 0, 1, 6, 7, 4, 5},
                   swapNeighbours = {1, 0, 3, 2, 5, 4, 7, 6};
    Lanes m = bestT, other = __builtin_shuffle(m, swapHalves);
    m = other < m ? other : m;
    other = __builtin_shuffle(m, swapPairs);
    m = other < m ? other : m;
    other = __builtin_shuffle(m, swapNeighbours);
    m = other < m ? other : m;
    LaneMask first = (bestT == m) ? bestIndex : LaneMask{} + INT32_MAX;
    LaneMask otherIndex = __builtin_shuffle(first, swapHalves);
    first = otherIndex < first ? otherIndex : first;
    otherIndex = __builtin_shuffle(first, swapPairs);
    first = otherIndex < first ? otherIndex : first;
    otherIndex = __builtin_shuffle(first, swapNeighbours);
    first = otherIndex < first ? otherIndex : first;
    // The distance reported is the winning triangle's own, from the one lane that holds it
    // (the lanes' minimum may be the other zero).
    const float nearest = m[0];
    Hit hit;
    if (nearest < RAY_FAR_DISTANCE) {
        hit.index = first[0];
        hit.t = bestT[__builtin_ctz(HIT_SEARCH_BITS(bestIndex == first))];
    }
    return hit;
}

