/*
 * Builds tiers for the geometry tests, either by queueing planes on a design and cutting them
 * through preview and commit, or as a bare Tier with normals but no points.
 */
#include <gtest/gtest.h>

#include "tests/geometry/GeometryTestSupport.h"

#include <cmath>
#include <sstream>

#include "core/geometry/TierCuts.h"
#include "core/model/AngleConvention.h"

namespace geometry_test {

void setPendingTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth)
{
    queueTierCuts(d, tierAngleDeg, indexAnglesOfTeeth(teeth, d.gear), depth, true);
}

void cutTier(Design& d, double tierAngleDeg, const std::vector<double>& teeth, double depth, bool normalise,
             const DesignEditContext* edit)
{
    setPendingTier(d, tierAngleDeg, teeth, depth);
    d.previewCuts(true, true, edit);
    d.commitPreviewFacets(normalise, true, edit);
    // Without this the committed planes would stay queued, and the next preview on the same design
    // would meet them again.
    d.pendingCuts.clear();
}

Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, double depth)
{
    Tier t;
    t.angle = tierAngleDeg;
    t.depth = depth;
    for (double index : indexAngles) {
        Facet f;
        anglesToNormal(tierAngleDeg, index, f.normal);
        f.indexAngle = index;
        t.facets.push_back(f);
    }
    return t;
}

} // namespace geometry_test
