#pragma once
// Small builders shared by the geometry tests; the comparisons come from
// tests/support/DesignChecks.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/Design.h"
#include "tests/support/DesignChecks.h"

namespace geometry_test {

// The pending planes of one tier: tier angle (degrees), teeth on the design's gear, depth.
void setPendingTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth);

// Previews the pending planes and commits them.
void cutTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth, bool normalise = false,
             const DesignEditContext* edit = nullptr);

// A tier of one facet per index angle at one angle and depth, without points (a rebuild cuts them).
Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, double depth);

// The design checks (tests/support/DesignChecks.h) under the names these tests use.
using testing_support::hasPoint;
using testing_support::metricsAreFresh;
using testing_support::sameGeometry;
using testing_support::tierNames;

} // namespace geometry_test
