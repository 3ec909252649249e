#pragma once
// Small designs for the cut calculator and transform tests, built by cutting the cube blank
// with tiers given as planes (angle, index angles, depth), as a user would cut them.
#include <memory>
#include <vector>

#include "core/geometry/CutCalculator.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

namespace cut_test {

constexpr double OCTAHEDRON_CROWN_ANGLE = 54.735610317245346;  // atan(sqrt 2), degrees
constexpr double OCTAHEDRON_PAVILION_ANGLE = 180.0 - OCTAHEDRON_CROWN_ANGLE;

// Appends a tier of plane-only facets (no points yet) at the given index angles.
inline void addPlaneTier(Design& design, double tierAngle, const std::vector<double>& indexAngles,
                         double depth, bool guide = false) {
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

// The cube of half size 1 of a new design.
inline std::unique_ptr<Design> cube() {
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    return design;
}

// Cuts the planes of the tiers added since the blank, without normalising, and names the tiers.
inline void recut(Design& design) {
    MutexGuard guard(design.lock);
    design.rebuildFromCuts(false);
    design.nameAndOrderTiers();
    design.buildMesh();
    design.computeMetrics();
}

// Vertices (±1,0,0), (0,±1,0), (0,0,±1): crown and pavilion meet at a sharp edge.
inline std::unique_ptr<Design> octahedron() {
    auto design = cube();
    const double depth = 1.0 / std::sqrt(3.0);
    addPlaneTier(*design, OCTAHEDRON_CROWN_ANGLE, {45, 135, 225, 315}, depth);
    addPlaneTier(*design, OCTAHEDRON_PAVILION_ANGLE, {45, 135, 225, 315}, depth);
    recut(*design);
    return design;
}

// The cube with a 45° crown of four facets whose girdle line lies at z = 0.5: girdle/W 0.75,
// C/W 0.25.
inline std::unique_ptr<Design> cubeWithCrown() {
    auto design = cube();
    addPlaneTier(*design, 45.0, {0, 90, 180, 270}, 1.5 / std::sqrt(2.0));
    recut(*design);
    return design;
}

// An eight-fold stone with a girdle band: crown 40° and pavilion 140° on the cube, their facets
// off the axes (index 30 + 45k), so that rotation, mirror and flip move index angles.
inline std::unique_ptr<Design> eightFoldStone() {
    auto design = cube();
    std::vector<double> indices;
    for (int k = 0; k < 8; ++k) indices.push_back(30.0 + 45.0 * k);
    addPlaneTier(*design, 40.0, indices, 0.85);
    addPlaneTier(*design, 140.0, indices, 0.9);
    recut(*design);
    return design;
}

// Every point of every facet, in tier and facet order.
inline std::vector<Vec3d> allPoints(const Design& design) {
    std::vector<Vec3d> points;
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets) points.insert(points.end(), facet.points.begin(), facet.points.end());
    return points;
}

}  // namespace cut_test
