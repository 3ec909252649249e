/*
 * Edits tiers and facets of the current design in place, then brings the derived data up to date.
 * Deletions change the set of cuts, so they recompute the stone from what remains, while frosting
 * leaves the shape alone and needs only new meshes. The edits hold the design's lock until the
 * last rebuild, and without a current design nothing happens.
 */
#include "core/geometry/TierEdits.h"

#include <cmath>

#include "core/model/Design.h"

bool deleteTier(int index, bool normalise)
{
    if (!currentDesign)
        return false;
    Design& d = *currentDesign;
    MutexGuard guard(d.lock);
    if (index < 0 || size_t(index) >= d.tiers.size())
        return false;
    d.tiers.erase(d.tiers.begin() + index);
    d.rebuildFromCuts(normalise);
    return true;
}

void deleteSelectedFacet()
{
    if (!currentDesign)
        return;
    Design& d = *currentDesign;
    MutexGuard guard(d.lock);
    for (size_t t = 0; t < d.tiers.size(); ++t) {
        std::vector<Facet>& facets = d.tiers[t].facets;
        for (size_t f = 0; f < facets.size(); ++f) {
            if (facets[f].mark == FACET_MARK_SELECTED) {
                facets.erase(facets.begin() + long(f));
                break;
            }
        }
        if (facets.empty()) {
            d.tiers.erase(d.tiers.begin() + long(t));
            break;
        }
    }
    d.rebuildFromCuts(true);
}

void toggleSelectedFacetFrosting()
{
    if (!currentDesign)
        return;
    DesignAndScratchGuard guard(*currentDesign);
    Design& d = guard.design();
    for (Tier& tier : d.tiers) {
        for (Facet& facet : tier.facets) {
            if (facet.mark == FACET_MARK_SELECTED) {
                // A positive frosting other than 0.5 also goes to 0.
                facet.frosting = facet.frosting <= 0 ? 0.5f : 0.0f;
                break;
            }
        }
    }
    d.buildMesh();
    // Copied after the design has changed, so that the scratch carries the same frosting.
    Design& s = guard.scratch();
    s.copyFrom(d);
    s.buildMesh();
}

bool isBlankFaceTier(int index)
{
    if (!currentDesign || index < 0 || size_t(index) >= currentDesign->tiers.size())
        return false;
    const Tier& tier = currentDesign->tiers[size_t(index)];
    const bool blankAngle =
        std::fabs(tier.angle) < 0.1 || std::fabs(tier.angle - 90) < 0.1 || std::fabs(tier.angle - 180) < 0.1;
    // Both tests must hold: a tier at angle 0 and depth 0.8 is no blank face.
    return blankAngle && tier.depth >= 1.099;
}
