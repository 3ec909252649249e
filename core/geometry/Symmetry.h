#pragma once
// Facet matching for the symmetry counts.
#include <vector>

#include "core/model/Design.h"

// Whether the list holds a facet with as many points as `facet`, each of which has a point of
// `facet` within 0.01 in x, y and z (strictly). False for an empty list.
bool containsMatchingFacet(const std::vector<Facet>& list, const Facet& facet);
