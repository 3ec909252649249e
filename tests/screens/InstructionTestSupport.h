#pragma once
// Fonts, metrics and designs for the instruction list tests; no window needed.
#include <memory>
#include <vector>

#include "core/model/Design.h"
#include "ui/BitmapFont.h"

namespace instruction_test {

// A font whose glyph advances are whole canvas units at uiSmallTextSize: digits 6, '-' 4,
// '.' 3, braces 4, blank 3, '>' 6, letters 7, the degree sign 5.
std::unique_ptr<BitmapFont> fixedAdvanceFont();

// The metrics of a 1024 x 768 window at UI scale 1; restored to the start-up values when the
// object dies.
class WindowMetrics {
public:
    WindowMetrics();
    ~WindowMetrics();
};

// A tier of plane-only facets (no points) at the given index angles.
Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, bool guide = false);

// The pending planes of one tier at evenly spaced teeth of gear 96, the first marked new.
void setPendingTier(Design& d, double tierAngleDeg, int count, double firstTooth, double depth);

// Previews and commits the pending planes.
void cutPending(Design& d);

// A cube cut to a small stone: girdle 8, pavilion 8 at 139°, crown 8 at 42° and a table.
void makeSmallStone(Design& d);

} // namespace instruction_test
