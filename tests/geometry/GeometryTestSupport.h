#pragma once
// Small builders and comparisons shared by the geometry tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/Design.h"

namespace geometry_test {

// The pending planes of one tier: tier angle (degrees), teeth on the design's gear, depth.
void setPendingTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth);

// Previews the pending planes and commits them.
void cutTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth,
             bool normalise = false, const DesignEditContext* edit = nullptr);

// A tier of one facet per index angle at one angle and depth, without points (a rebuild cuts them).
Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, double depth);

// The tier names in order, joined by blanks ("P1 G1 T").
std::string tierNames(const Design& d);

// Whether the two designs have the same tiers (angle, depth, facet count) and the same polygons
// as point sets, within tol.
::testing::AssertionResult sameGeometry(const Design& a, const Design& b, double tol = 1e-9);

// Whether the design's mesh is the fan of its visible tiers and its metrics match a fresh
// buildMesh + computeMetrics on a copy.
::testing::AssertionResult metricsAreFresh(const Design& d);

bool hasPoint(const Design& d, const Vec3d& p, double tol = 1e-7);

} // namespace geometry_test
