#pragma once
// The designs the benchmarks measure on.
#include <vector>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

namespace bench_designs {

// The pending planes of one tier: `count` facets from `firstTooth` on gear 96, the first marked.
inline void setTierCuts(Design& d, double angle, int count, double firstTooth, double depth)
{
    d.pendingCuts.clear();
    for (int i = 0; i < count; ++i) {
        Vec3d n;
        anglesToNormal(angle, (firstTooth + i * 96.0 / count) * 360.0 / 96, n);
        CutPlane cut;
        cut.a = -n.x;
        cut.b = -n.y;
        cut.c = -n.z;
        cut.d = depth;
        cut.flags = i == 0 ? CUT_MARK_NEW : 0;
        d.pendingCuts.push_back(cut);
    }
}

inline void cut(Design& d, double angle, int count, double firstTooth, double depth)
{
    setTierCuts(d, angle, count, firstTooth, depth);
    d.previewCuts(false, true);
    d.commitPreviewFacets(false, true);
}

// Girdle of 48, pavilion 48 + 32 + 16, crown 32 + 16 + 8 and a table: 201 facets.
inline void makeBrilliant(Design& d)
{
    d.resetToCube(1.0);
    cut(d, 90, 48, 1, 0.95);
    cut(d, 139, 16, 0, 0.93);
    cut(d, 147, 32, 1.5, 0.955);
    cut(d, 143, 48, 1, 0.945);
    cut(d, 42, 32, 1.5, 0.97);
    cut(d, 34, 16, 0, 0.93);
    cut(d, 20, 8, 6, 0.89);
    cut(d, 0, 1, 0, 0.8);
    d.pendingCuts.clear();
}

inline int facetCount(const Design& d)
{
    int n = 0;
    for (const Tier& t : d.tiers)
        n += int(t.facets.size());
    return n;
}

} // namespace bench_designs
