#pragma once
// The small edits of the instructions list and the design view, on currentDesign under its lock.

// Removes tier `index` and rebuilds from the cuts; false (and nothing changes) when there is no
// such tier.
bool deleteTier(int index, bool normalise);

// Removes the first selected facet of each tier (the first tier left empty goes, and the walk
// ends there), then rebuilds from the cuts, normalising.
void deleteSelectedFacet();

// The first selected facet of each tier: frosted at 0.5 when not frosted, else polished; the mesh
// and the scratch follow.
void toggleSelectedFacetFrosting();

// Whether tier `index` is still a face of the blank: an angle within 0.1 of 0, 90 or 180 and a
// depth of at least 1.099. False for an index out of range.
bool isBlankFaceTier(int index);
