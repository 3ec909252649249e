/*
 * Turns a press of a step button into the step that follows, from the current step and the facet
 * counts alone. applyStepButton answers Begin, End and the previous tier itself and hands the
 * other three buttons to one helper each. Nothing is kept between calls, so the caller stores the
 * returned step and passes it in again.
 */
#include "screens/CuttingSteps.h"

#include <algorithm>

namespace {

constexpr CuttingStep BEGIN = {-1, -1};

int facetCountOf(const std::vector<int>& counts, int row)
{
    // A row outside the list or a negative count reads as 0 facets.
    return row >= 0 && size_t(row) < counts.size() ? std::max(counts[size_t(row)], 0) : 0;
}

CuttingStep previousFacet(CuttingStep step, const std::vector<int>& counts)
{
    const int rows = int(counts.size());
    if (step.row < 0)
        return step;
    if (step.facet < 0) {
        // End's row is one past the last tier: with counts {8, 16, 4} it is 3, brought back to 2,
        // which gives (2, 3).
        int row = std::min(step.row, rows - 1);
        if (row < 0)
            return BEGIN;
        return {row, facetCountOf(counts, row) - 1};
    }
    if (step.facet > 0)
        return {step.row, step.facet - 1};
    if (step.row == 0)
        return BEGIN;
    return {step.row - 1, facetCountOf(counts, step.row - 1) - 1};
}

CuttingStep nextFacet(CuttingStep step, const std::vector<int>& counts)
{
    const int rows = int(counts.size());
    if (step.row >= rows || rows == 0)
        return step;
    if (step.row < 0)
        return {0, 0};
    if (step.facet < 0 || step.facet + 1 >= facetCountOf(counts, step.row)) {
        // Past the last tier everything is cut: End, not a facet of a row that does not exist.
        if (step.row + 1 >= rows)
            return {rows, -1};
        return {step.row + 1, 0};
    }
    return {step.row, step.facet + 1};
}

CuttingStep nextTier(CuttingStep step, const std::vector<int>& counts)
{
    const int rows = int(counts.size());
    if (step.row >= rows)
        return step;
    // With 16 facets in row 1, (1, 5) goes to (1, -1), while the last facet (1, 15) goes on to (2,
    // -1).
    if (step.row >= 0 && step.facet >= 0 && step.facet < facetCountOf(counts, step.row) - 1)
        return {step.row, -1};
    return {std::min(step.row + 1, rows), -1};
}

} // namespace

CuttingStep applyStepButton(StepButton button, CuttingStep step, const std::vector<int>& facetCounts)
{
    switch (button) {
    case StepButton::Begin: return BEGIN;
    case StepButton::PrevTier: return step.row >= 0 ? CuttingStep {step.row - 1, -1} : step;
    case StepButton::PrevFacet: return previousFacet(step, facetCounts);
    case StepButton::NextFacet: return nextFacet(step, facetCounts);
    case StepButton::NextTier: return nextTier(step, facetCounts);
    case StepButton::End: return {int(facetCounts.size()), -1};
    }
    return step;
}
