#pragma once
// The stones the tests and the benchmarks cut, made by the faceting engine itself from the cube
// blank of a new design, as a user would cut them:
//   cube, octahedron, cubeWithCrown, eightFoldStone   small stones of the calculator and
//                                                     transform checks
//   roundStone                                        201 facets with a girdle band
//   makeRoundBrilliant                                a standard round brilliant from its planes
//   calculatedRoundBrilliant                          the same laid out by the cut calculator
//                                                     through meetpoints
#include <cmath>
#include <memory>
#include <vector>

#include "core/geometry/CutCalculator.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/support/SeamScope.h"

namespace testing_support {

// ---- Tiers given by their planes only (no points: a rebuild cuts them) ----

// Appends a tier of facets given by their planes only (no points: a rebuild cuts them).
inline void addRoundStoneTier(Design& design, double angle, int count, double firstIndex, double depth)
{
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

// Appends a tier of plane-only facets (no points yet) at the given index angles.
inline void addPlaneTier(Design& design, double tierAngle, const std::vector<double>& indexAngles, double depth,
                         bool guide = false)
{
    Tier tier;
    tier.angle = tierAngle;
    tier.depth = depth;
    tier.guide = guide ? 1 : 0;
    for (double index : indexAngles) {
        Facet facet;
        anglesToNormal(tierAngle, index, facet.normal);
        facet.indexAngle = index;
        tier.facets.push_back(facet);
    }
    design.tiers.push_back(tier);
}

// Rebuilds the design from its cuts (normalised or not), names and orders its tiers, builds its
// mesh and measures it, under its lock.
inline void rebuildNamedAndMeasured(Design& design, bool normalise = true)
{
    MutexGuard guard(design.lock);
    design.rebuildFromCuts(normalise);
    design.nameAndOrderTiers();
    design.buildMesh();
    design.computeMetrics();
}

// ---- Small stones ----

constexpr double OCTAHEDRON_CROWN_ANGLE = 54.735610317245346; // atan(sqrt 2), degrees
constexpr double OCTAHEDRON_PAVILION_ANGLE = 180.0 - OCTAHEDRON_CROWN_ANGLE;

// The cube of half size 1 of a new design.
inline std::unique_ptr<Design> cube()
{
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    return design;
}

// Vertices (±1,0,0), (0,±1,0), (0,0,±1): crown and pavilion meet at a sharp edge.
inline std::unique_ptr<Design> octahedron()
{
    auto design = cube();
    const double depth = 1.0 / std::sqrt(3.0);
    addPlaneTier(*design, OCTAHEDRON_CROWN_ANGLE, {45, 135, 225, 315}, depth);
    addPlaneTier(*design, OCTAHEDRON_PAVILION_ANGLE, {45, 135, 225, 315}, depth);
    rebuildNamedAndMeasured(*design, false);
    return design;
}

// The cube with a 45° crown of four facets whose girdle line lies at z = 0.5: girdle/W 0.75,
// C/W 0.25.
inline std::unique_ptr<Design> cubeWithCrown()
{
    auto design = cube();
    addPlaneTier(*design, 45.0, {0, 90, 180, 270}, 1.5 / std::sqrt(2.0));
    rebuildNamedAndMeasured(*design, false);
    return design;
}

// An eight-fold stone with a girdle band: crown 40° and pavilion 140° on the cube, their facets
// off the axes (index 30 + 45k), so that rotation, mirror and flip move index angles.
inline std::unique_ptr<Design> eightFoldStone()
{
    auto design = cube();
    std::vector<double> indices;
    for (int k = 0; k < 8; ++k)
        indices.push_back(30.0 + 45.0 * k);
    addPlaneTier(*design, 40.0, indices, 0.85);
    addPlaneTier(*design, 140.0, indices, 0.9);
    rebuildNamedAndMeasured(*design, false);
    return design;
}

// ---- A round stone of 201 facets ----

// A 64-facet girdle, four pavilion and four crown tiers on the cube blank, rebuilt from the
// cuts, named and measured.
inline std::unique_ptr<Design> roundStone()
{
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
    rebuildNamedAndMeasured(*design, true);
    return design;
}

// ---- Round brilliants ----

// A standard round brilliant on a gear of 96: 8 pavilion mains at 41 deg and 16 pavilion halves
// at 42 deg, 16 girdle facets, 8 crown mains at 34 deg, 16 upper halves at 40 deg, 8 stars at
// 22 deg and a table of about 55 % of the width; each tier's planes touch the girdle (or, for
// stars and table, the crown) where a cutter would put them.
inline void makeRoundBrilliant(Design& design)
{
    design.resetToCube(1.0);
    const double pi = 3.14159265358979323846;
    const double girdleHalf = 0.02;
    auto addTier = [&](double angle, double depth, double firstIndex, int count) {
        Tier tier;
        tier.angle = angle;
        tier.depth = depth;
        for (int k = 0; k < count; ++k) {
            Facet facet;
            facet.indexAngle = firstIndex + 360.0 * k / count;
            anglesToNormal(angle, facet.indexAngle, facet.normal);
            tier.facets.push_back(facet);
        }
        design.tiers.push_back(tier);
    };
    auto touchingGirdle = [&](double angleDeg, double z) {
        const double a = angleDeg * pi / 180;
        return std::sin(a) + z * std::cos(a);
    };
    MutexGuard guard(design.lock);
    design.tiers.clear();
    addTier(139, touchingGirdle(139, -girdleHalf), 0, 8);
    addTier(138, touchingGirdle(138, -girdleHalf) - 0.004, 11.25, 16);
    addTier(90, 1.0, 0, 16);
    addTier(34, touchingGirdle(34, girdleHalf), 0, 8);
    addTier(40, touchingGirdle(40, girdleHalf) - 0.004, 11.25, 16);
    const double tableZ = girdleHalf + 0.45 * std::tan(34 * pi / 180);
    const double starAngle = 22 * pi / 180;
    addTier(22, 0.62 * std::sin(starAngle) + (tableZ - 0.02) * std::cos(starAngle), 22.5, 8);
    addTier(0, tableZ, 0, 1);
    design.rebuildFromCuts(true);
}

// A standard round brilliant cut the way a cutter cuts it on a 96 gear: every tier laid out by the
// symmetric cut calculator and placed through a meetpoint on the girdle line (or, for the stars,
// on the table edge), then committed. Pavilion mains 41 deg, lower halves 42 deg, a 16-facet
// girdle, crown mains 34 deg, upper halves 40 deg, stars 22 deg and a table of about 55 % of the
// width; the stone is normalised at the end.
namespace detail {

// The horizontal unit direction of a facet at this index on this side (the pavilion's index
// runs the other way round, as seen from below).
inline Vec3d indexDirection(double indexAngleDeg, int side)
{
    Vec3d n;
    anglesToNormal(side == CUT_SIDE_PAVILION ? 135.0 : 45.0, indexAngleDeg, n);
    const double len = std::sqrt(n.x * n.x + n.y * n.y);
    return Vec3d {n.x / len, n.y / len, 0.0};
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
            addCutPoint(Vec3d {u.x * tier.meetRadius, u.y * tier.meetRadius, tier.meetZ});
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

} // namespace testing_support
