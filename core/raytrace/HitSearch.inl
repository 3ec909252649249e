// The body of the hit search, compiled twice by RayTracer.cpp: once for the baseline
// processor and once for AVX2 (HIT_SEARCH_NAME, HIT_SEARCH_TARGET). Both give the same bits.
HIT_SEARCH_TARGET Hit HIT_SEARCH_NAME(const TraceScene& s, const Vec3f& o, const Vec3f& d, int lastTriangle, bool inside,
                                      bool cameraRay)
{
    const LaneMask rayMask = LaneMask{} + static_cast<std::int32_t>(octantMaskLanes(o, d));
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
    for (int group = 0; group < blockCount; group += TRACE_BLOCK) {
        std::uint32_t candidates = 0xFFu;
        if (cullBlocks) {
            const Lanes bcx = loadLanes(&s.blockX[group]) - o.x, bcy = loadLanes(&s.blockY[group]) - o.y,
                        bcz = loadLanes(&s.blockZ[group]) - o.z;
            const Lanes ax = d.y * bcz - d.z * bcy, ay = d.z * bcx - d.x * bcz, az = d.x * bcy - d.y * bcx;
            LaneMask missed = ax * ax + ay * ay + az * az > loadLanes(&s.blockRadiusSquared[group]);
            missed |= (loadMask(&s.blockOctants[group]) & rayMask) == zero;
            const Lanes along = d.x * loadLanes(&s.blockAxisX[group]) + d.y * loadLanes(&s.blockAxisY[group]) +
                                d.z * loadLanes(&s.blockAxisZ[group]);
            const Lanes bound = loadLanes(&s.blockConeBound[group]);
            if (inside)
                missed |= along < -bound;
            if (cameraRay)
                missed |= along > bound;
            candidates = 0;
            for (int k = 0; k < TRACE_BLOCK; ++k)
                candidates |= missed[k] ? 0u : (1u << k);
        }
    for (; candidates; candidates &= candidates - 1) {
        const int block = group + __builtin_ctz(candidates);
        if (block >= blockCount)
            break;
        const int base = block * TRACE_BLOCK;
        const LaneMask index = loadMask(reinterpret_cast<const std::uint32_t*>(&s.listIndex[base]));
        LaneMask keep = ((loadMask(&s.octantMask[base]) & rayMask) != zero) & (index != lastTriangle);

        const Lanes facing = d.x * loadLanes(&s.nx[base]) + d.y * loadLanes(&s.ny[base]) + d.z * loadLanes(&s.nz[base]);
        if (inside)
            keep &= ~(facing < 0.0f);
        if (cameraRay)
            keep &= ~(facing > 0.0f);
        if (noneKept(keep))
            continue;

        const Lanes tcx = loadLanes(&s.cx[base]) - o.x, tcy = loadLanes(&s.cy[base]) - o.y,
                    tcz = loadLanes(&s.cz[base]) - o.z;
        const Lanes ax = d.y * tcz - d.z * tcy, ay = d.z * tcx - d.x * tcz, az = d.x * tcy - d.y * tcx;
        keep &= ~(ax * ax + ay * ay + az * az > loadLanes(&s.radiusSquared[base]));
        if (noneKept(keep))
            continue;

        const Lanes e1x = loadLanes(&s.e1x[base]), e1y = loadLanes(&s.e1y[base]), e1z = loadLanes(&s.e1z[base]);
        const Lanes e2x = loadLanes(&s.e2x[base]), e2y = loadLanes(&s.e2y[base]), e2z = loadLanes(&s.e2z[base]);
        const Lanes px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
        const Lanes det = px * e1x + py * e1y + pz * e1z;
        const Lanes tx = o.x - loadLanes(&s.v0x[base]), ty = o.y - loadLanes(&s.v0y[base]),
                    tz = o.z - loadLanes(&s.v0z[base]);
        const Lanes u = tx * px + ty * py + tz * pz;
        const Lanes qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
        const Lanes v = qx * d.x + qy * d.y + qz * d.z;
        const Lanes uv = u + v;
        const LaneMask front = det > 1e-8f;
        const LaneMask back = det < -1e-8f;
        const LaneMask frontMiss = (u < 0.0f) | (u > det) | (v < 0.0f) | (uv > det);
        const LaneMask backMiss = (u > 0.0f) | (u < det) | (v > 0.0f) | (uv < det);
        keep &= (front & ~frontMiss) | (back & ~backMiss);

        const Lanes t = (qx * e2x + qy * e2y + qz * e2z) / det;
        const LaneMask better = keep & (t >= 0.0f) & ((t < bestT) | ((t == bestT) & (index < bestIndex)));
        bestT = better ? t : bestT;
        bestIndex = better ? index : bestIndex;
    }
    }
    Hit hit;
    for (int k = 0; k < TRACE_BLOCK; ++k) {
        if (bestT[k] < hit.t || (bestT[k] == hit.t && bestIndex[k] < hit.index)) {
            hit.t = bestT[k];
            hit.index = bestIndex[k];
        }
    }
    return hit;
}

