#pragma once
// The designs the benchmarks measure on.
#include <vector>

#include "core/geometry/TierCuts.h"
#include "core/model/Design.h"

namespace bench_designs {

// The pending planes of one tier: `count` facets from `firstTooth` on gear 96, the first marked.
inline void setTierCuts(Design& d, double angle, int count, double firstTooth, double depth)
{
    std::vector<double> teeth;
    for (int i = 0; i < count; ++i)
        teeth.push_back(firstTooth + i * 96.0 / count);
    queueTierCuts(d, angle, indexAnglesOfTeeth(teeth, 96), depth, true);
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
