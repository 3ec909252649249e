#pragma once
// The steps of the cutting assistant: which tier (row of the instructions) and which of its facets
// the cutter has reached, and how the six step buttons move through them. Pure: no design, no
// screen.
//
// A step (row, facet): row -1 is Begin (nothing cut), the row count is End (everything cut);
// facet -1 is the whole tier at once.
//
//   Begin        (-1, -1)
//   Prev. Tier   (row - 1, -1); nothing at Begin
//   Prev. Facet  the facet before; from a whole tier (or End) the tier's last facet; from a
//                tier's first facet the previous tier's last one, or Begin; nothing at Begin
//   Next Facet   the facet after; after a whole tier or its last facet the next tier's first
//                facet (End after the last tier); nothing at End or without rows
//   Next Tier    from inside a tier the rest of it at once, else the next whole tier (or End)
//   End          (rows, -1)
#include <vector>

enum class StepButton { Begin = 0, PrevTier = 1, PrevFacet = 2, NextFacet = 3, NextTier = 4, End = 5 };

struct CuttingStep {
    int row = -1;
    int facet = -1;

    bool operator==(const CuttingStep& o) const { return row == o.row && facet == o.facet; }
};

// The step after pressing the button at `step`, for rows whose tiers have the given facet
// counts (one per row, in row order).
CuttingStep applyStepButton(StepButton button, CuttingStep step, const std::vector<int>& facetCounts);
