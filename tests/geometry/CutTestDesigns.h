#pragma once
// The small stones of the cut calculator and transform tests under the names those tests use; the
// stones themselves live with the other test stones, the checks with the design checks.
#include "tests/support/DesignChecks.h"
#include "tests/support/TestStones.h"

namespace cut_test {

using testing_support::addPlaneTier;
using testing_support::allPoints;
using testing_support::cube;
using testing_support::cubeWithCrown;
using testing_support::eightFoldStone;
using testing_support::octahedron;
using testing_support::OCTAHEDRON_CROWN_ANGLE;
using testing_support::OCTAHEDRON_PAVILION_ANGLE;

// Cuts the planes of the tiers added since the blank, without normalising, and names the tiers.
inline void recut(Design& design) { testing_support::rebuildNamedAndMeasured(design, false); }

} // namespace cut_test
