#pragma once
// The closed-solid test: every facet edge shared by at least two facets.
#include <vector>

#include "core/model/Vec3.h"

// One edge of the closed-solid test and the number of facets that contain it.
struct SharedEdge {
    Vec3d start;
    Vec3d end;
    int count = 0;
};

// Counts the edge into the list: a listed edge whose ends lie within 0.005 (strictly, in each
// coordinate) of this edge's ends, either way round, gains one; otherwise the edge is appended
// with count 1.
void countSharedEdge(const SharedEdge& edge, std::vector<SharedEdge>& list);
