#pragma once
// A round stone of 201 facets with a girdle band, cut the way a design file's tiers are: a
// 64-facet girdle, four pavilion and four crown tiers on the cube blank, rebuilt from the cuts,
// named and measured. The live-tool benchmarks and the transform regression tests share it.
#include <memory>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

namespace testing_support {

// Appends a tier of facets given by their planes only (no points: a rebuild cuts them).
inline void addRoundStoneTier(Design& design, double angle, int count, double firstIndex, double depth) {
    Tier tier;
    tier.angle = angle;
    tier.depth = depth;
    for (int k = 0; k < count; ++k) {
        Facet facet;
        facet.indexAngle = firstIndex + k * 360.0 / count;
        anglesToNormal(angle, facet.indexAngle, facet.normal);
        tier.facets.push_back(facet);
    }
    design.tiers.push_back(tier);
}

// Rebuilds the design from its cuts, names and orders its tiers, builds its mesh and
// measures it, under its lock.
inline void rebuildNamedAndMeasured(Design& design) {
    MutexGuard guard(design.lock);
    design.rebuildFromCuts(true);
    design.nameAndOrderTiers();
    design.buildMesh();
    design.computeMetrics();
}

inline std::unique_ptr<Design> roundStone() {
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    addRoundStoneTier(*design, 90.0, 64, 0.0, 0.98);
    addRoundStoneTier(*design, 180.0 - 42.0, 16, 0.0, 0.80);
    addRoundStoneTier(*design, 180.0 - 44.0, 16, 11.25, 0.80);
    addRoundStoneTier(*design, 180.0 - 47.0, 32, 5.625, 0.82);
    addRoundStoneTier(*design, 43.0, 32, 5.625, 0.93);
    addRoundStoneTier(*design, 38.0, 16, 0.0, 0.86);
    addRoundStoneTier(*design, 33.0, 16, 11.25, 0.84);
    addRoundStoneTier(*design, 25.0, 8, 22.5, 0.80);
    addRoundStoneTier(*design, 180.0 - 60.0, 32, 0.0, 0.92);
    rebuildNamedAndMeasured(*design);
    return design;
}

}  // namespace testing_support
