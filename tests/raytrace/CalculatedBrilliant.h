#pragma once
// A standard round brilliant cut the way a cutter cuts it on a 96 gear: every tier laid out by the
// symmetric cut calculator and placed through a meetpoint on the girdle line (or, for the stars,
// on the table edge), then committed. Pavilion mains 41 deg, lower halves 42 deg, a 16-facet
// girdle, crown mains 34 deg, upper halves 40 deg, stars 22 deg and a table of about 55 % of the
// width; the stone is normalised at the end.
#include "core/geometry/CutCalculator.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/support/SeamScope.h"

#include <cmath>
#include <memory>

namespace design_stones {

namespace detail {

// The horizontal unit direction of a facet at this index on this side (the pavilion's index
// runs the other way round, as seen from below).
inline Vec3d indexDirection(double indexAngleDeg, int side)
{
    Vec3d n;
    anglesToNormal(side == CUT_SIDE_PAVILION ? 135.0 : 45.0, indexAngleDeg, n);
    const double len = std::sqrt(n.x * n.x + n.y * n.y);
    return Vec3d{n.x / len, n.y / len, 0.0};
}

struct TierCut {
    int side;
    double angle;
    int symmetry;
    int startTooth;
    int mirrorTeeth;
    double meetRadius; // the meetpoint: this far out along the first facet's index ...
    double meetZ;      // ... at this height; radius 0: the depth is set directly to meetZ
};

} // namespace detail

inline std::unique_ptr<Design> calculatedRoundBrilliant()
{
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    design->gear = 96;
    Design* const previousDesign = currentDesign;
    testing_support::SeamScope seams;
    currentDesign = design.get();
    seams.install<MastPanelSeam>(nullptr); // no screen: the cut tool counts as active
    seams.install<IndexWheelSeam>(nullptr);
    createCutCalculators();

    const double pi = 3.14159265358979323846;
    const double girdleHalf = 0.02;
    // The girdle inside the blank cube, so that none of the cube's sides is left.
    const double girdleRadius = 0.98;
    const double vertexRadius = girdleRadius / std::cos(pi / 16); // corner of the 16-facet girdle
    const double tableZ = girdleHalf + 0.46 * girdleRadius * std::tan(34 * pi / 180);
    const detail::TierCut tiers[] = {
        {CUT_SIDE_CROWN, 90, 8, 6, 3, 0.0, girdleRadius},                    // girdle, 3-9 pattern
        {CUT_SIDE_PAVILION, 41, 8, 0, 0, vertexRadius, -girdleHalf},         // pavilion mains
        {CUT_SIDE_PAVILION, 42, 8, 6, 3, girdleRadius, -girdleHalf - 0.004}, // lower halves
        {CUT_SIDE_CROWN, 34, 8, 0, 0, vertexRadius, girdleHalf},             // crown mains
        {CUT_SIDE_CROWN, 40, 8, 6, 3, girdleRadius, girdleHalf + 0.004},     // upper halves
        {CUT_SIDE_CROWN, 22, 8, 6, 0, 0.62 * girdleRadius, tableZ - 0.02},   // stars
        {CUT_SIDE_CROWN, 0, 1, 0, 0, 0.0, tableZ},                           // table
    };
    BasicCutCalculator& calc = *basicCutCalculator;
    const size_t last = sizeof tiers / sizeof tiers[0] - 1;
    for (size_t k = 0; k <= last; ++k) {
        const detail::TierCut& tier = tiers[k];
        const double tooth = 360.0 / 96;
        calc.pickedCount = 0;
        calc.side = tier.side;
        calc.angle = tier.angle;
        calc.symmetry = tier.symmetry;
        calc.rotation = tier.startTooth * tooth;
        calc.mirror = tier.mirrorTeeth;
        if (tier.meetRadius > 0) {
            const Vec3d u = detail::indexDirection((tier.startTooth - tier.mirrorTeeth) * tooth, tier.side);
            addCutPoint(Vec3d{u.x * tier.meetRadius, u.y * tier.meetRadius, tier.meetZ});
        } else {
            calc.setDepth(tier.meetZ);
        }
        design->commitPreviewFacets(k == last, true);
        design->pendingCuts.clear();
    }
    calc.pickedCount = 0;

    destroyCutCalculators();
    currentDesign = previousDesign;
    return design;
}

} // namespace design_stones
