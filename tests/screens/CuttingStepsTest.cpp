// The step buttons' rules on rows of 8 and 16 facets, and without rows.
#include <gtest/gtest.h>

#include "screens/CuttingSteps.h"

namespace {

// One row of the table: the presses run in order from the starting step, and the final step alone
// is compared.
struct StepCase {
    const char* why;
    std::vector<int> rows;
    // A step is a tier's row and a facet in it. Row -1 is Begin and the row equal to the number of
    // tiers is End, so 2 for two tiers; facet -1 stands for the whole tier.
    CuttingStep from;
    std::vector<StepButton> presses;
    CuttingStep expected;
};

TEST(CuttingSteps, ButtonsMoveThroughTiersAndFacets)
{
    using B = StepButton;
    // Each entry is a tier's facet count, so the last facets are {0, 7} and {1, 15}.
    const std::vector<int> two = {8, 16};
    // From Begin the first eight presses reach {0, 0} to {0, 7}; the ninth crosses into {1, 0}.
    const std::vector<B> ninth(9, B::NextFacet);
    const StepCase cases[] = {
        {"from Begin the first facet", two, {-1, -1}, {B::NextFacet}, {0, 0}},
        {"eight more: the next tier's first facet", two, {-1, -1}, ninth, {1, 0}},
        {"inside a tier Next Tier gives the rest of it", two, {1, 3}, {B::NextTier}, {1, -1}},
        {"then the next tier: End", two, {1, 3}, {B::NextTier, B::NextTier}, {2, -1}},
        {"Next Tier from Begin: the first whole tier", two, {-1, -1}, {B::NextTier}, {0, -1}},
        {"Next Tier at a tier's last facet moves on", two, {0, 7}, {B::NextTier}, {1, -1}},
        {"after a whole tier the next tier's first facet", two, {0, -1}, {B::NextFacet}, {1, 0}},
        {"after the last facet of the last tier: End", two, {1, 15}, {B::NextFacet}, {2, -1}},
        {"Prev. Facet at the first facet: Begin", two, {0, 0}, {B::PrevFacet}, {-1, -1}},
        {"Prev. Facet at End: the last facet", two, {2, -1}, {B::PrevFacet}, {1, 15}},
        {"Prev. Facet from a whole tier: its last facet", two, {1, -1}, {B::PrevFacet}, {1, 15}},
        {"Prev. Facet at a tier's first facet: the last of the one before", two, {1, 0}, {B::PrevFacet}, {0, 7}},
        {"Prev. Facet inside a tier", two, {1, 5}, {B::PrevFacet}, {1, 4}},
        {"Prev. Facet at Begin does nothing", two, {-1, -1}, {B::PrevFacet}, {-1, -1}},
        {"Prev. Tier at Begin does nothing", two, {-1, -1}, {B::PrevTier}, {-1, -1}},
        {"Prev. Tier: the whole tier before", two, {1, 4}, {B::PrevTier}, {0, -1}},
        {"Next at End does nothing", two, {2, -1}, {B::NextFacet, B::NextTier}, {2, -1}},
        {"Begin and End", two, {1, 4}, {B::End, B::Begin}, {-1, -1}},
        {"End", two, {0, 4}, {B::End}, {2, -1}},
        {"no rows: Next Facet stays at Begin", {}, {-1, -1}, {B::NextFacet}, {-1, -1}},
        {"no rows: Prev. Facet at End gives Begin", {}, {0, -1}, {B::PrevFacet}, {-1, -1}},
        {"no rows: End is row 0", {}, {-1, -1}, {B::End}, {0, -1}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.why);
        CuttingStep step = c.from;
        // Each result is the start of the next press, so a case with two buttons also checks the
        // step between them.
        for (B b : c.presses)
            step = applyStepButton(b, step, c.rows);
        EXPECT_EQ(step.row, c.expected.row);
        EXPECT_EQ(step.facet, c.expected.facet);
    }
}

TEST(CuttingSteps, NextFacetWalksEveryFacetOfATierOnce)
{
    const std::vector<int> rows = {16, 8};
    CuttingStep step = {0, 0};
    // Starts at 1 because the walk begins on facet 0; 15 presses reach facet 15.
    for (int k = 1; k < 16; ++k) {
        step = applyStepButton(StepButton::NextFacet, step, rows);
        // Stops at the first wrong step, since the later presses build on it.
        ASSERT_EQ(step, (CuttingStep {0, k}));
    }
    // The message counts from Begin: one press to facet 0, 15 in the loop, then this one.
    step = applyStepButton(StepButton::NextFacet, step, rows);
    EXPECT_EQ(step, (CuttingStep {1, 0})) << "the 17th press starts the next tier";
}

} // namespace
