// The mast panel without a window: the real main view, cut calculators and transforms, with events
// sent to the panel as its controls send them. The cut tool, the tool modes, their previews and
// commits, the instruction list's interactivity and the layout at 1024 x 768.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geometry/CutCalculator.h"
#include "core/geometry/TierEdits.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "screens/DesignView.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

using testing_support::TempHome;

// A tier reduced to its angle and facet count, so that two designs can be compared tier by tier,
// in order, without their coordinates. Equal shapes do not prove equal geometry; tests that need
// that compare vertices() too.
struct TierShape {
    double angle;
    size_t facets;
    // The angle gets a tolerance of 1e-6 because it passes through float sliders and trigonometry;
    // the facet count must match exactly.
    bool operator==(const TierShape& o) const { return std::fabs(angle - o.angle) < 1e-6 && facets == o.facets; }
};

std::vector<TierShape> shapes(const Design& d)
{
    std::vector<TierShape> out;
    for (const Tier& t : d.tiers)
        out.push_back({t.angle, t.facets.size()});
    return out;
}

// Flattens the points in tier, facet, point order. Two results can be compared index by index only
// when their sizes match, so callers assert the sizes first.
std::vector<Vec3d> vertices(const Design& d)
{
    std::vector<Vec3d> out;
    for (const Tier& t : d.tiers)
        for (const Facet& f : t.facets)
            out.insert(out.end(), f.points.begin(), f.points.end());
    return out;
}

class MastViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view = &screen.build();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // to use a null panel.
        ASSERT_NE(mastView, nullptr);
        screen.seams.install<MastPanelSeam>(&mastView->link);
        mast = mastView;
        // Puts the tool into its starting state, so each test begins from the same slider values
        // and with no held point.
        mast->resetTool(true);
    }

    // Hands the event straight to the panel, past the hit test and past mainButtonEnabled(). A
    // press therefore reaches onEvent() even while the main button counts as disabled.
    void press(UIControl* control) { mast->onEvent(control, EVENT_CHANGED); }
    void toggle(UIPropertyCheckbox* box)
    {
        // The event carries only the control and the kind of event, so the new state must be in
        // the box before it is sent.
        box->checked = !box->checked;
        mast->onEvent(box, EVENT_CHANGED);
    }
    void type(UINumericEdit* field, float value)
    {
        // Value and valid flag stand in for a finished, parsed entry; both must be set before the
        // event.
        field->value = value;
        field->valid = true;
        mast->onEvent(field, EVENT_CHANGED);
    }
    bool openFixture() { return view->openDesign(testing_support::fixturePath("smallest-square.asc")); }
    // A pavilion tier at the mast angle and depth of the current calculator, cut.
    void cutPavilion(double angle, double depth)
    {
        // The order matters: the side is chosen first, the sliders then build the preview, and the
        // main button commits it. A pavilion tier is stored at 180 minus the mast angle, so an
        // angle of 45 ends up as a tier at 135.
        press(mast->pavilionButton);
        mast->angleSlider->setValue(float(angle));
        mast->depthSlider->setValue(float(depth));
        press(mast->mainButton);
    }
    // Snapshots that undo can reach.
    int undoDepth() const
    {
        // The cursor can wrap round to a slot below the tail, so the slot count is added before
        // the modulo to keep the difference from going negative. With 10 slots, cursor 1 and tail
        // 8, this gives (1 - 8 + 10) % 10 = 3.
        return (view->session().undoRing.cursor - view->session().undoRing.tail + UndoRing::SLOT_COUNT) %
               UndoRing::SLOT_COUNT;
    }

    // Declared before the screen, so it is constructed first and destroyed last: the screen lives
    // wholly within its lifetime.
    TempHome home;
    testing_support::MainScreenScope screen;
    // Neither pointer is owned here. The view belongs to the screen scope, and mast is a copy of
    // the global mastView taken in SetUp.
    MainView* view = nullptr;
    MastView* mast = nullptr;
};

TEST(MastRules, SignedRatioAndScaleField)
{
    // From 0 upwards the factor is 1 + s, below 0 it is 1 / (1 - s), so opposite slider values
    // give reciprocal factors: 2 gives 3 and -2 gives 1/3. Both branches meet at factor 1 for s =
    // 0.
    const struct {
        double s, factor;
    } ratios[] = {{0, 1}, {2, 3}, {-2, 1.0 / 3}, {0.5, 1.5}, {-1, 0.5}};
    for (const auto& r : ratios) {
        SCOPED_TRACE(r.s);
        EXPECT_DOUBLE_EQ(signedRatioFactor(r.s), r.factor);
    }
    // A typed ratio needs a magnitude of at least 1. The slider gets that magnitude less 1, with
    // the typed sign: -1.2 becomes -0.2. Anything between -1 and 1 is refused.
    const struct {
        double typed;
        bool sets;
        double slider;
    } typed[] = {{1.2, true, 0.2}, {-1.2, true, -0.2}, {1, true, 0}, {0, false, 0}, {0.5, false, 0}, {-0.5, false, 0}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        // 99 matches no row, so a call that returns true without writing its result fails the
        // check below.
        double s = 99;
        EXPECT_EQ(scaleSliderValueFor(t.typed, s), t.sets);
        if (t.sets) {
            EXPECT_NEAR(s, t.slider, 1e-12);
        }
    }
}

TEST(MastRules, LockedRotationText)
{
    // Steps are cut to whole ones before they are multiplied by the teeth: 1.9 steps of 12 teeth
    // read "+12", where rounding would give "+24". Zero carries no sign, also when a step has no
    // teeth.
    const struct {
        double steps;
        int teethPerStep;
        const char* text;
    } cases[] = {{2, 12, "+24"}, {1, 24, "+24"}, {-1, 24, "-24"}, {0, 24, "0"}, {1.9, 12, "+12"}, {0, 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lockedRotationText(c.steps, c.teethPerStep), c.text);
    }
}

// The main view drives the panel it owns itself, whatever parts are installed: a menu's tool mode
// comes with the flash, Escape leaves it.
TEST_F(MastViewTest, TheMainViewDrivesItsPanelWithoutTheParts)
{
    screen.seams.install<MainViewParts>(nullptr);
    // Cleared first, so a value above 0 afterwards can only come from the menu command.
    mast->flash = 0;
    handleMenuCommand(MENU_EDIT, EDIT_SCALE_XY);
    EXPECT_EQ(mast->mode, MAST_MODE_SCALE_XY);
    EXPECT_GT(mast->flash, 0) << "the panel flashes";
    mast->flash = 0;
    handleMenuCommand(MENU_EDIT, EDIT_ROTATE_BY_INDEX);
    EXPECT_EQ(mast->mode, MAST_MODE_ROTATE_BY_INDEX);
    view->onKey(KEY_ESCAPE);
    EXPECT_EQ(mast->mode, MAST_MODE_CUT);
}

TEST_F(MastViewTest, HitTestFindsControlsThenThePanel)
{
    // A control wins over the panel behind it. The panel itself answers from its left edge at 685,
    // and one unit further left nothing is hit.
    EXPECT_EQ(mast->hitTest(0, 740.5f, 41), mast->mainButton);
    EXPECT_EQ(mast->hitTest(0, 685, 300), mast) << "the panel's edge";
    EXPECT_EQ(mast->hitTest(0, 684, 300), nullptr);
    // A hidden panel takes its controls with it: the point that found the main button above now
    // finds nothing.
    mast->visible = 0;
    EXPECT_EQ(mast->hitTest(0, 740.5f, 41), nullptr);
}

TEST_F(MastViewTest, AnglePrecisionFormats)
{
    // The precision is clamped to 0 to 3 decimals, so 7 gives three and -1 gives none. The two
    // formats must stay in step, differing only in the "|v" suffix; the second one is plain enough
    // for snprintf.
    const struct {
        int p;
        const char *first, *second;
    } cases[] = {{7, "%.03f|v", "%.03f"}, {-1, "%.00f|v", "%.00f"}, {2, "%.02f|v", "%.02f"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        mast->setAnglePrecision(c.p);
        EXPECT_STREQ(mast->angleFormats[0], c.first);
        EXPECT_STREQ(mast->angleFormats[1], c.second);
    }
}

TEST_F(MastViewTest, CutCommitsTheTierOnceAndKeepsTheAngle)
{
    const size_t tiersBefore = currentDesign->tiers.size();
    // Taken before the cut, so the later comparison shows that one commit stores exactly one
    // snapshot, however many slider moves led up to it.
    const int ringBefore = undoDepth();
    cutPavilion(45, 1);
    ASSERT_EQ(currentDesign->tiers.size(), tiersBefore + 1);
    const Tier* cut = nullptr;
    for (const Tier& t : currentDesign->tiers)
        if (std::fabs(t.angle - 135) < 1e-6)
            cut = &t;
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->facets.size(), 8u);
    // Eight facets share the full circle, so they stand 45 degrees apart in index order: facet 3
    // lies at 135.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(cut->facets[i].indexAngle, 45.0 * double(i), 1e-6) << i;
    // The commit sends the depth back to 2, which leaves nothing previewed, but keeps the angle
    // for the next tier.
    EXPECT_FLOAT_EQ(mast->depthSlider->getValue(), 2);
    EXPECT_FLOAT_EQ(mast->angleSlider->getValue(), 45);
    EXPECT_EQ(view->session().editedTierIndex, -1);
    EXPECT_EQ(undoDepth(), ringBefore + 1);
    EXPECT_TRUE(designModified);

    const auto after = shapes(*currentDesign);
    press(mast->mainButton);
    EXPECT_EQ(shapes(*currentDesign), after) << "nothing previewed: a second CUT does nothing";
    EXPECT_EQ(undoDepth(), ringBefore + 1);
}

TEST_F(MastViewTest, ResetWaitsForTheDepthButCancelOfARecutDoesNot)
{
    // The angle alone does not arm RESET. Once the depth has left 2, RESET returns both sliders,
    // the angle to 45 and the depth to 2.
    mast->angleSlider->setValue(30);
    press(mast->resetButton);
    EXPECT_FLOAT_EQ(mast->angleSlider->getValue(), 30) << "depth at 2: RESET does nothing";
    mast->depthSlider->setValue(1);
    press(mast->resetButton);
    EXPECT_FLOAT_EQ(mast->angleSlider->getValue(), 45);
    EXPECT_FLOAT_EQ(mast->depthSlider->getValue(), 2);

    // A re-cut as the instruction list begins one, with the depth left at 2.
    cutPavilion(41, 0.9);
    const auto before = shapes(*currentDesign);
    // Shapes alone would miss a tier that came back in a slightly different place, so the points
    // are kept as well.
    const auto points = vertices(*currentDesign);
    int tier = -1;
    // Finds the tier just cut by its stored angle, 180 - 41 = 139, as its position in the list is
    // not known here.
    for (int i = 0; i < int(currentDesign->tiers.size()); ++i)
        if (std::fabs(currentDesign->tiers[size_t(i)].angle - 139) < 1e-6)
            tier = i;
    ASSERT_GE(tier, 0);
    view->session().pushUndo();
    // The copy must be taken before deleteTier() changes the design, because cancelling restores
    // from it. The tier index marks the re-cut as running.
    view->session().tierEditBackup = std::make_unique<Design>(*currentDesign);
    view->session().editedTierIndex = tier;
    ASSERT_TRUE(deleteTier(tier, false));
    // Shows that the deletion did change the design; otherwise the restore check below would prove
    // nothing.
    ASSERT_NE(shapes(*currentDesign), before);
    // At this depth a plain RESET does nothing, so the restore can only come from the re-cut being
    // cancelled.
    mast->depthSlider->setValue(2);
    press(mast->resetButton);
    EXPECT_EQ(view->session().editedTierIndex, -1);
    EXPECT_EQ(shapes(*currentDesign), before);
    const auto restored = vertices(*currentDesign);
    ASSERT_EQ(restored.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(length(restored[i] - points[i]), 0, 1e-12) << i;
}

TEST_F(MastViewTest, JumpHoldsTheNearestVertexForOneMeetpoint)
{
    mast->depthSlider->setValue(1.5f);
    press(mast->meetButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 0) << "+meet before jump";

    // Jump lowers the depth until the plane meets the nearest vertex and holds that vertex. +meet
    // then takes it and clears the hold, so a second +meet has nothing left to pick.
    press(mast->jumpButton);
    EXPECT_TRUE(mast->jumpPointHeld);
    EXPECT_LT(mast->depthSlider->getValue(), 1.5f);
    press(mast->meetButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 1);
    EXPECT_FALSE(mast->jumpPointHeld);
    press(mast->meetButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 1) << "one point per jump";

    mast->resetTool(true);
    press(mast->jumpButton);
    // Moving the depth takes the plane off the held vertex, so the hold must lapse; +meet would
    // otherwise pick a point the plane no longer goes through.
    mast->depthSlider->setValue(1.2f);
    press(mast->meetButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 0) << "the depth moved after the jump";

    // No vertex below the plane: the depth goes to 0 and nothing is held.
    currentCutCalculator->nearestDistance = 1e6;
    press(mast->jumpButton);
    EXPECT_FLOAT_EQ(mast->depthSlider->getValue(), 0);
    EXPECT_FALSE(mast->jumpPointHeld);
    press(mast->meetButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 0);
}

TEST_F(MastViewTest, MovingTheAngleOrDepthShowsTheLapPlane)
{
    ASSERT_NE(designView, nullptr);
    mast->angleSlider->setValue(30);
    EXPECT_EQ(designView->markerFade, 2.0f) << "angle";
    // Cleared between the two moves, as the depth check would otherwise pass on the value the
    // angle left behind.
    designView->markerFade = 0;
    mast->depthSlider->setValue(1.25f);
    EXPECT_EQ(designView->markerFade, 2.0f) << "depth";
}

// The mast's closing actions end the cut or tool the lap plane showed: nothing of it stays drawn,
// also not the sliders' own return to their defaults.
TEST_F(MastViewTest, EndingACutOrAToolLeavesNoLapPlane)
{
    ASSERT_NE(designView, nullptr);
    enum End { CUT, RESET, ESCAPE, TOOL_APPLY, TOOL_CANCEL };
    // Five ways to end a cut or a tool, run one after another on the same panel, so each also
    // shows that the one before left it usable.
    const struct {
        const char* name;
        End end;
    } cases[] = {
        {"CUT", CUT}, {"RESET", RESET}, {"Escape", ESCAPE}, {"tool APPLY", TOOL_APPLY}, {"tool CANCEL", TOOL_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pass sets up its own preview, since the previous ending took the last one away.
        // The assertion after it proves that the lap plane was showing before the ending is tried.
        press(mast->pavilionButton);
        mast->angleSlider->setValue(41);
        mast->depthSlider->setValue(0.9f);
        ASSERT_EQ(designView->markerFade, 2.0f);
        switch (c.end) {
        case CUT: press(mast->mainButton); break;
        case RESET: press(mast->resetButton); break;
        case ESCAPE: view->onKey(KEY_ESCAPE); break;
        // In a tool mode the main button acts as APPLY and the reset button as CANCEL. The menu
        // command has to come first, or the same presses would mean CUT and RESET.
        case TOOL_APPLY:
            handleMenuCommand(MENU_EDIT, EDIT_RESIZE_GIRDLE);
            press(mast->mainButton);
            break;
        case TOOL_CANCEL:
            handleMenuCommand(MENU_EDIT, EDIT_ROTATE_BY_INDEX);
            press(mast->resetButton);
            break;
        }
        EXPECT_EQ(mast->mode, MAST_MODE_CUT);
        // Returning the sliders to their defaults is itself a move that would raise the fade to 2
        // again, so the fade has to be cleared after it.
        EXPECT_EQ(designView->markerFade, 0.0f);
    }
}

TEST_F(MastViewTest, AngleFineSwitchesTheFieldStep)
{
    press(mast->angleFineButton);
    EXPECT_TRUE(mast->angleSlider->fineMode);
    // The fine button changes the slider and the field together: the field steps by 0.1 in fine
    // mode and by 0.5 otherwise.
    EXPECT_FLOAT_EQ(mast->angleField->step, 0.1f);
    press(mast->angleFineButton);
    EXPECT_FALSE(mast->angleSlider->fineMode);
    EXPECT_FLOAT_EQ(mast->angleField->step, 0.5f);
    // The angle tops out at 90. The clamped value, not the typed 120, must also reach cutAngle,
    // which the cut is worked out from.
    type(mast->angleField, 120);
    EXPECT_FLOAT_EQ(mast->angleSlider->getValue(), 90) << "the slider clamps a typed angle";
    EXPECT_DOUBLE_EQ(mast->cutAngle, 90);
}

TEST_F(MastViewTest, TangentApplyScalesThePavilion)
{
    cutPavilion(41, 0.9);
    // Called ahead of setMode(), here and wherever else the tangent mode is entered; its success
    // is a precondition for the checks that follow.
    ASSERT_TRUE(currentDesign->prepareTangentScale());
    mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    ASSERT_GE(mast->pavilionTierIndex, 0);
    EXPECT_NEAR(currentDesign->tiers[size_t(mast->pavilionTierIndex)].angle, 139, 1e-6);
    // Before a slider moves there is nothing to apply, so the main button is disabled.
    EXPECT_FALSE(mast->mainButtonEnabled());
    mast->pavilionTangentSlider->setValue(1); // factor 2
    EXPECT_TRUE(mast->mainButtonEnabled());
    press(mast->mainButton);
    EXPECT_EQ(mast->mode, MAST_MODE_CUT);
    bool found = false;
    // The factor applies to the tangent, not to the angle: tan 41 is about 0.869, doubled 1.739,
    // which is the tangent of 60.09 degrees. Stored as a pavilion tier, that is 180 - 60.09 =
    // 119.91.
    for (const Tier& t : currentDesign->tiers)
        found = found || std::fabs(t.angle - 119.91) < 0.01;
    EXPECT_TRUE(found);
}

TEST_F(MastViewTest, ApplyWithNothingChangedStillStoresASnapshot)
{
    ASSERT_TRUE(currentDesign->prepareTangentScale());
    const auto before = vertices(*currentDesign);
    const int ring = undoDepth();
    // Cleared so that the flag can only be set again by the APPLY itself.
    designModified = false;
    mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    // The press bypasses the button's disabled state. The panel still runs the whole apply with a
    // factor of 1, which costs a snapshot but leaves the points where they were, within 1e-9.
    press(mast->mainButton);
    EXPECT_TRUE(designModified);
    EXPECT_EQ(undoDepth(), ring + 1);
    const auto after = vertices(*currentDesign);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LE(length(after[i] - before[i]), 1e-9) << i;
}

TEST_F(MastViewTest, AToolModeDropsThePreviewedCut)
{
    const auto before = shapes(*currentDesign);
    press(mast->pavilionButton);
    mast->depthSlider->setValue(0.8f);
    ASSERT_FALSE(currentDesign->getScratch().newFacets.empty()) << "a cut is previewed";
    ASSERT_TRUE(currentDesign->prepareTangentScale());
    mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    // The preview lives in two places, the pending cuts and the scratch design's new facets. Both
    // must be empty on entering a tool mode, or the APPLY below would commit the abandoned cut
    // along with the tool's change.
    EXPECT_TRUE(currentDesign->pendingCuts.empty());
    EXPECT_TRUE(currentDesign->getScratch().newFacets.empty());
    press(mast->mainButton);
    EXPECT_EQ(shapes(*currentDesign), before);
}

TEST_F(MastViewTest, TheListTakesSelectionsOutsideModesTwoFiveAndSix)
{
    const struct {
        int mode;
        bool interactive;
    } modes[] = {{MAST_MODE_TANGENT_RATIO, true},
                 {MAST_MODE_ROTATE_BY_INDEX, false},
                 {MAST_MODE_RESIZE_GIRDLE, true},
                 {MAST_MODE_SCALE_XY, false},
                 {MAST_MODE_SPLIT_STRETCH, false}};
    ASSERT_TRUE(currentDesign->prepareTangentScale());
    // Each of the five modes is left in three ways. Whichever is used, the panel must return to
    // the cut mode and the list must take selections again, also after modes that had locked it.
    for (const auto& m : modes) {
        for (const char* end : {"APPLY", "CANCEL", "undo"}) {
            SCOPED_TRACE(std::to_string(m.mode) + " " + end);
            mast->setMode(m.mode, true);
            EXPECT_EQ(instructionsView->interactive, m.interactive);
            // The first letter is enough to tell the three endings apart; "undo" is the remaining
            // case and goes through the session instead of a panel button.
            if (end[0] == 'A')
                press(mast->mainButton);
            else if (end[0] == 'C')
                press(mast->resetButton);
            else
                view->session().undo();
            EXPECT_EQ(mast->mode, MAST_MODE_CUT);
            EXPECT_TRUE(instructionsView->interactive);
        }
    }
}

TEST_F(MastViewTest, ScaleFieldSetsTheSliderOnlyForARealRatio)
{
    mast->setMode(MAST_MODE_SCALE_XY, true);
    EXPECT_FLOAT_EQ(mast->scaleSlider->getValue(), 0) << "a square stone: L/W 1";
    // The rows build on one another: 0 and 0.5 are refused, so the slider keeps the -0.2 that the
    // row before them set.
    const struct {
        float typed, slider;
    } cases[] = {{1.2f, 0.2f}, {-1.2f, -0.2f}, {0, -0.2f}, {0.5f, -0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(mast->scaleField, c.typed);
        EXPECT_NEAR(mast->scaleSlider->getValue(), c.slider, 1e-6);
    }
}

TEST_F(MastViewTest, SmallestSquareInTheToolModes)
{
    ASSERT_TRUE(openFixture());
    ASSERT_EQ(currentDesign->gear, 96);

    ASSERT_TRUE(currentDesign->prepareTangentScale());
    mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    char text[32];
    // The pavilion tier is stored beyond 90, so the mast angle is 180 minus it: a stored 142 reads
    // "38.00". The crown angle is stored as shown and needs no conversion.
    std::snprintf(text, sizeof text, mast->angleFormats[1],
                  180 - currentDesign->tiers[size_t(mast->pavilionTierIndex)].angle);
    EXPECT_STREQ(text, "38.00");
    std::snprintf(text, sizeof text, mast->angleFormats[1], currentDesign->tiers[size_t(mast->crownTierIndex)].angle);
    EXPECT_STREQ(text, "20.00");
    press(mast->resetButton);

    mast->setMode(MAST_MODE_ROTATE_BY_INDEX, true);
    EXPECT_EQ(currentDesign->girdleSymmetryCount, 4);
    // Splitting swaps the common slider for one each for pavilion and crown, and starts with the
    // symmetry lock on.
    toggle(mast->splitCheckbox);
    EXPECT_TRUE(mast->lockSymmetryCheckbox->checked);
    EXPECT_TRUE(mast->lockSymmetryCheckbox->visible);
    EXPECT_FALSE(mast->rotateSlider->visible);
    for (const UIPrecisionSlider* s : {mast->pavilionRotateSlider, mast->crownRotateSlider}) {
        // Either end of the slider may hold the larger value, so the limits are compared through
        // min and max.
        EXPECT_FLOAT_EQ(std::min(s->rangeBottom, s->rangeTop), -2);
        EXPECT_FLOAT_EQ(std::max(s->rangeBottom, s->rangeTop), 2);
    }
    // With 96 teeth and 4-fold symmetry a locked step is 96 / 4 = 24 teeth. The limit of 2 steps
    // is thus 48 teeth, half a turn either way.
    EXPECT_EQ(mast->lockedTeethPerStep(), 24);
    mast->crownRotateSlider->setValue(1);
    EXPECT_EQ(lockedRotationText(mast->crownRotateSlider->getValue(), mast->lockedTeethPerStep()), "+24");
    // Enabling follows the current values, not the fact that a slider was touched: back at 0 there
    // is nothing to apply.
    mast->crownRotateSlider->setValue(0);
    EXPECT_FALSE(mast->mainButtonEnabled());
    mast->crownRotateSlider->setValue(1);
    EXPECT_TRUE(mast->mainButtonEnabled());
    // Unlocked, one step is one tooth: the crown turns by 3.75 degrees and the pavilion stays.
    toggle(mast->lockSymmetryCheckbox);
    // The reach stays half a turn, now counted in single teeth: 48 of 96. One tooth is 360 / 96 =
    // 3.75 degrees.
    EXPECT_FLOAT_EQ(std::max(mast->crownRotateSlider->rangeBottom, mast->crownRotateSlider->rangeTop), 48);
    mast->crownRotateSlider->setValue(1);
    // The turn is previewed in the scratch design, so the facets are read from there before
    // anything is applied.
    const Design& preview = currentDesign->getScratch();
    for (const Tier& t : preview.tiers) {
        // Leaves only the crown: pavilion tiers are stored above 90, the girdle is steeper than
        // 89, and a flat table has no meaningful index angle.
        if (t.angle > 89 || t.angle <= 0)
            continue;
        for (const Facet& f : t.facets) {
            // The crown's facets lie on multiples of 45 degrees before the turn.
            EXPECT_NEAR(std::fmod(f.indexAngle - 3.75 + 360, 45.0), 0, 1e-6) << t.angle;
        }
    }
    press(mast->resetButton);

    mast->setMode(MAST_MODE_RESIZE_GIRDLE, true);
    // The slider opens at the stone's own girdle value, while the field shows it with one decimal.
    // Only a move away from that opening value enables APPLY.
    EXPECT_NEAR(mast->girdleSlider->getValue(), 5.041, 0.001);
    std::snprintf(text, sizeof text, mast->girdleField->format, double(mast->girdleSlider->getValue()));
    EXPECT_STREQ(text, "5.0");
    EXPECT_FALSE(mast->mainButtonEnabled());
    mast->girdleSlider->setValue(6);
    EXPECT_TRUE(mast->mainButtonEnabled());
    press(mast->resetButton);
}

TEST_F(MastViewTest, LockedSplitWithoutSymmetryCannotMove)
{
    currentDesign->girdleSymmetryCount = 1;
    mast->setMode(MAST_MODE_ROTATE_BY_INDEX, true);
    // Set after setMode() so that the toggle below works out the locked step from a count of 1.
    currentDesign->girdleSymmetryCount = 1; // as a stone without radial symmetry counts
    toggle(mast->splitCheckbox);
    // Without symmetry no partial turn maps the stone onto itself, so the step is 0 teeth rather
    // than 96 / 1. The slider has no room to move, and a value of 1 falls back to 0.
    EXPECT_EQ(mast->lockedTeethPerStep(), 0);
    mast->crownRotateSlider->setValue(1);
    EXPECT_FLOAT_EQ(mast->crownRotateSlider->getValue(), 0);
    EXPECT_TRUE(mast->crownRotateField->visible) << "the split fields stand in for the sliders";
}

TEST_F(MastViewTest, LayoutAt1024By768)
{
    struct Box {
        const char* name;
        const UIImageSelector* button;
        float cx, cy, hw, hh;
    };
    // Centres and half sizes in canvas units. The panel runs from 685 to 796, so its middle is
    // 740.5 and the two columns sit at a quarter and three quarters of the width: 685 + 27.75 =
    // 712.75 and 685 + 83.25 = 768.25.
    const Box boxes[] = {
        {"main", mast->mainButton, 740.5f, 41, 51.5f, 13.6f},
        {"Pavilion", mast->pavilionButton, 712.75f, 74.84f, 23.75f, 12.24f},
        {"Crown", mast->crownButton, 768.25f, 74.84f, 23.75f, 12.24f},
        {"angle fine", mast->angleFineButton, 712.75f, 514.48f, 24.48f, 12.24f},
        {"depth fine", mast->depthFineButton, 768.25f, 514.48f, 24.48f, 12.24f},
        {"+meet", mast->meetButton, 712.75f, 546.96f, 24.48f, 12.24f},
        {"jump", mast->jumpButton, 768.25f, 546.96f, 24.48f, 12.24f},
        {"RESET", mast->resetButton, 740.5f, 579, 51.5f, 12.24f},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_NEAR(b.button->cx, b.cx, 0.02);
        EXPECT_NEAR(b.button->cy, b.cy, 0.02);
        EXPECT_NEAR(b.button->halfWidth, b.hw, 0.02);
        EXPECT_NEAR(b.button->halfHeight, b.hh, 0.02);
    }
    EXPECT_NEAR(mast->panelRect.x1, 685, 0.01);
    EXPECT_NEAR(mast->panelRect.y1, 24, 0.01);
    EXPECT_NEAR(mast->panelRect.x2, 796, 0.01);
    EXPECT_NEAR(mast->panelRect.y2, 596, 0.01);
    const UIRect& field = mast->angleField->rect;
    EXPECT_NEAR(field.x1, 692.75, 0.02);
    EXPECT_NEAR(field.y1, 95.08, 0.02);
    EXPECT_NEAR(field.x2, 732.75, 0.02);
    EXPECT_NEAR(field.y2, 115.08, 0.02);
    for (const UIPrecisionSlider* s : {mast->angleSlider, mast->depthSlider}) {
        // Sliders store a centre and a length, so the ends are worked out here: both run from
        // 129.2 to 485.2.
        EXPECT_NEAR(s->cy - s->length / 2, 129.2, 0.02);
        EXPECT_NEAR(s->cy + s->length / 2, 485.2, 0.02);
    }
    EXPECT_NEAR(mast->angleSlider->cx, 712.75, 0.02);
    EXPECT_NEAR(mast->depthSlider->cx, 768.25, 0.02);

    // With a meetpoint picked the angle slider and its "fine" move to the middle.
    addCutPoint(Vec3d {0.5, 0.5, 0.5});
    // The layout follows the picked point when the panel is drawn, so the positions are read only
    // after a draw.
    mast->draw();
    EXPECT_NEAR(mast->angleSlider->cx, 740.5, 0.02);
    EXPECT_NEAR(mast->angleFineButton->cx, 740.5, 0.02);
    // "fine" also drops from 514.48 to the row that +meet and jump had, as the depth slider and
    // jump are hidden.
    EXPECT_NEAR(mast->angleFineButton->cy, 547.04, 0.02);
    EXPECT_FALSE(mast->depthSlider->visible);
    EXPECT_FALSE(mast->jumpButton->visible);

    ASSERT_TRUE(currentDesign->prepareTangentScale());
    mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    for (const UIPrecisionSlider* s : {mast->pavilionTangentSlider, mast->crownTangentSlider}) {
        // Centred at 324.96 with a length of 370, these run from about 140 to 510, lower and
        // longer than the cut sliders.
        EXPECT_NEAR(s->cy, 324.96, 0.02);
        EXPECT_NEAR(s->length, 370, 0.02);
    }
    EXPECT_NEAR(mast->pavilionTangentSlider->cx, 712.75, 0.02);
    EXPECT_NEAR(mast->crownTangentSlider->cx, 768.25, 0.02);
}

TEST_F(MastViewTest, ThePanelFillsItsColumnAndItsFlashFades)
{
    testing_support::GlTestContext gl(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
    if (!gl.ok())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY(gl.error());
    applyTheme(false, 60);
    gl.setUp2D(); // the shell's 2-D state; each frame then takes the canvas projection
    const auto drawFrame = [&] {
        beginCanvasFrame();
        mast->draw();
    };
    // Converts a colour channel from 0..1 to the nearest byte: 0.5 gives 127.5 + 0.5, cut to 128.
    // Clamping first keeps values outside the range from leaving 0 to 255.
    const auto byte = [](float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f); };
    // A canvas point inside the panel with no control on it, in pixels (1.28 per unit).
    const int px = int(688 * 1.28f), py = int(300 * 1.28f);
    // With no time passing and no flash, the frame shows the bare panel colour, which the flashed
    // frame is later compared with.
    frameDelta = 0;
    mast->flash = 0;
    drawFrame();
    const RgbaColor& fill = themePalette[THEME_TOOL_PANEL];
    const testing_support::Rgba8 plain = gl.pixel(px, py);
    EXPECT_NEAR(plain.r, byte(fill.r), 2);
    EXPECT_NEAR(plain.g, byte(fill.g), 2);
    EXPECT_NEAR(plain.b, byte(fill.b), 2);
    // Unit 680 is pixel 870, while the panel starts at 685 * 1.28 = 876.8, so this pixel lies
    // outside it.
    EXPECT_NE(gl.pixel(int(680 * 1.28f), py).r, plain.r) << "left of the panel";

    frameDelta = 0.25f;
    // Setting a mode starts the flash at 1 even when the panel is already in that mode. Each draw
    // then takes frameDelta off it, so the first frame leaves 0.75.
    mast->setMode(MAST_MODE_CUT, true);
    EXPECT_FLOAT_EQ(mast->flash, 1);
    drawFrame();
    EXPECT_FLOAT_EQ(mast->flash, 0.75f);
    const testing_support::Rgba8 flashed = gl.pixel(px, py);
    EXPECT_GT(std::abs(flashed.b - plain.b) + std::abs(flashed.r - plain.r), 4) << "the accent shows";
    // Three more frames of 0.25 use up the remaining 0.75; the fourth shows that the flash stops
    // at 0 instead of going negative.
    for (int i = 0; i < 4; ++i)
        drawFrame();
    EXPECT_FLOAT_EQ(mast->flash, 0);
    // frameDelta is global, so it is put back to 0 to keep later tests from fading anything as
    // they draw.
    frameDelta = 0;
}

} // namespace
