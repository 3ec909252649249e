// The cutting assistant over the main screen: its layout at 1024 x 768, the private design at each
// step, turning, row taps and drags (one snapshot, sides kept), the design changing under it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "screens/UICuttingAssistant.h"
#include "screens/UINotesEditor.h"
#include "tests/screens/ToolDialogTest.h"
#include "ui/UIImageSelector.h"
#include "ui/UIVerticalScrollbar.h"

namespace {

class CuttingAssistantTest : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        assistant = main->cuttingAssistant;
        ASSERT_NE(assistant, nullptr);
        assistant->show();
        frame();
    }

    void frame()
    {
        gl->setUp2D();
        assistant->draw();
    }
    void press(StepButton b)
    {
        UIImageSelector* button = assistant->stepButtons[int(b)];
        button->onTouchDown(0, button->cx, button->cy);
        button->onTouchUp(0, button->cx, button->cy);
        frame();
    }
    void drag(float x1, float y1, float x2, float y2)
    {
        assistant->onTouchDown(0, x1, y1);
        assistant->onTouchMove(0, (x1 + x2) / 2, (y1 + y2) / 2);
        assistant->onTouchMove(0, x2, y2);
        assistant->onTouchUp(0, x2, y2);
        frame();
    }
    std::string tierAngles() const
    {
        std::string text;
        for (const Tier& t : currentDesign->tiers)
            text += (text.empty() ? "" : " ") + std::to_string(int(t.angle + 0.5));
        return text;
    }
    float rowY(int r) const { return assistant->rows[size_t(r)].rect.cy; }

    UICuttingAssistant* assistant = nullptr;
};

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
    EXPECT_FLOAT_EQ(r.x2, x2);
    EXPECT_FLOAT_EQ(r.y2, y2);
}

TEST_F(CuttingAssistantTest, LiesWhereTheLayoutPutsItAtScaleOne)
{
    expectRect(assistant->dialogRect, 0, 0, 800, 600);
    EXPECT_FLOAT_EQ(assistant->titleRect.y2, 32);
    EXPECT_FLOAT_EQ(assistant->closeButton->cx, 779);
    EXPECT_FLOAT_EQ(assistant->closeButton->cy, 21);
    expectRect(assistant->previewRect, 4, 36, 330, 366);
    expectRect(assistant->headerRect, 330, 44, 800, 366);
    expectRect(assistant->listRect, 0, 374, 800, 600);
    const struct {
        float x, y, width, height;
    } buttons[6] = {{424, 191, 94, 50},        {565, 191, 94, 50},        {706, 191, 94, 50},
                    {424, 291, 117.5f, 62.5f}, {565, 291, 117.5f, 62.5f}, {706, 291, 94, 50}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(STEP_BUTTON_CAPTIONS[i]);
        const UIImageSelector& b = *assistant->stepButtons[i];
        EXPECT_FLOAT_EQ(b.cx, buttons[i].x);
        EXPECT_FLOAT_EQ(b.cy, buttons[i].y);
        EXPECT_FLOAT_EQ(2 * b.halfWidth, buttons[i].width);
        EXPECT_FLOAT_EQ(2 * b.halfHeight, buttons[i].height);
    }
    // Rows of one line advance 20 units; the "Crown" heading takes one row; the current row 25.
    ASSERT_EQ(assistant->rows.size(), 4u);
    const float tops[4] = {394, 414, 454, 474};
    for (int r = 0; r < 4; ++r)
        EXPECT_FLOAT_EQ(assistant->rows[size_t(r)].rect.y1, tops[r]) << r;
    assistant->gotoStep(0, -1);
    frame();
    EXPECT_FLOAT_EQ(assistant->rows[1].rect.y1, 419);
}

TEST_F(CuttingAssistantTest, ThePrivateDesignHoldsTheStepsDoneSoFar)
{
    // The rows' tiers by angle (the blank's own faces stand at 0, 90 and 180).
    const double rowAngles[4] = {90, 142, 20, 10};
    const struct {
        int s, f;
        size_t pending;
    } steps[] = {{-1, -1, 0}, {0, -1, 4}, {0, 0, 1}, {0, 2, 3}, {2, 1, 2}, {3, 3, 4}, {4, -1, 0}};
    for (const auto& c : steps) {
        SCOPED_TRACE(std::to_string(c.s) + "," + std::to_string(c.f));
        assistant->gotoStep(c.s, c.f);
        const Design& p = assistant->preview;
        for (int r = 0; r < 4; ++r) {
            bool cut = false;
            for (const Tier& t : p.tiers)
                cut = cut || std::fabs(t.angle - rowAngles[r]) < 0.01;
            if (r < c.s) {
                EXPECT_TRUE(cut) << "row " << r << " is cut";
            } else if (rowAngles[r] != 90) {
                EXPECT_FALSE(cut) << "row " << r << " is still to come";
            }
        }
        ASSERT_EQ(p.pendingCuts.size(), c.pending);
        for (size_t k = 0; k < p.pendingCuts.size(); ++k)
            EXPECT_EQ(p.pendingCuts[k].flags, int(k) == c.f ? CUT_MARK_NEW : 0) << k;
        const Design& shown = const_cast<Design&>(p).getScratch();
        EXPECT_FALSE(shown.mesh.empty()) << "a stone is always shown";
        EXPECT_EQ(shown.markedPreviewBuffer.count > 0, c.f >= 0) << "only the current facet is in the accent";
    }
    frame();
}

TEST_F(CuttingAssistantTest, StepButtonsMoveAndRebuild)
{
    press(StepButton::NextFacet);
    EXPECT_EQ(assistant->step, 0);
    EXPECT_EQ(assistant->facet, 0);
    EXPECT_EQ(assistant->preview.pendingCuts.size(), 1u);
    press(StepButton::Begin);
    EXPECT_EQ(assistant->step, -1);
    EXPECT_TRUE(assistant->preview.pendingCuts.empty());
    EXPECT_EQ(assistant->preview.getScratch().markedPreviewBuffer.count, 0) << "Begin takes the accent away";
    press(StepButton::End);
    EXPECT_EQ(assistant->step, 4);
}

TEST_F(CuttingAssistantTest, TurningFollowsThePointerAndWraps)
{
    // Begin: the pavilion view.
    drag(100, 200, 100, 210);
    EXPECT_FLOAT_EQ(assistant->angleX, 277.5f) << "-90 + 7.5, wrapped";
    drag(100, 200, 110, 200);
    EXPECT_FLOAT_EQ(assistant->angleZ, 352.5f);
    assistant->gotoStep(2, -1); // a crown row
    drag(100, 200, 110, 200);
    EXPECT_FLOAT_EQ(assistant->angleZ, 360.0f);
    drag(100, 200, 110, 200);
    EXPECT_FLOAT_EQ(assistant->angleZ, 7.5f);
    EXPECT_EQ(tierAngles(), "90 142 20 10") << "turning changes nothing of the design";
}

TEST_F(CuttingAssistantTest, RowsAreTappedAndDraggedWithinTheirSide)
{
    const int before = main->session().undoRing.head;
    // A tap jumps to that row whole and stores nothing.
    drag(100, rowY(1), 100, rowY(1));
    EXPECT_EQ(assistant->step, 1);
    EXPECT_EQ(assistant->facet, -1);
    EXPECT_EQ(main->session().undoRing.head, before);
    EXPECT_FALSE(designModified);

    // The second crown row dragged above the first: the crown tiers change places.
    drag(100, rowY(3), 100, rowY(2) - 8);
    EXPECT_EQ(tierAngles(), "90 142 10 20");
    EXPECT_EQ(main->session().undoRing.head, before + 1);
    EXPECT_TRUE(designModified);
    EXPECT_EQ(assistant->step, -1) << "back to Begin";

    // A crown row dragged among the pavilion rows stays on its side.
    drag(100, rowY(2), 100, rowY(0));
    EXPECT_EQ(tierAngles(), "90 142 10 20");
    // Dropped on its own place: the order stays, one snapshot all the same.
    designModified = false;
    drag(100, rowY(1), 100, rowY(1) + 6);
    EXPECT_EQ(tierAngles(), "90 142 10 20");
    EXPECT_EQ(main->session().undoRing.head, before + 3);
    EXPECT_TRUE(designModified);

    // An undo tells the assistant: its rows follow the restored design.
    main->session().undo();
    frame();
    EXPECT_EQ(assistant->step, -1);
    EXPECT_EQ(assistant->rows[2].angleText, instructionsView->rows[2].angleText);
}

TEST_F(CuttingAssistantTest, ThePreviewLeavesThe2DStateAsTheShellSetIt)
{
    // The preview lights the stone and draws the dop in smooth shading; the rest of the frame is
    // 2-D again. At the first facet (the dop drawn) and at the end (none).
    for (StepButton b : {StepButton::NextFacet, StepButton::End}) {
        press(b);
        SCOPED_TRACE(assistant->step);
        ASSERT_GT(assistant->previewRect.width(), 0.0f);
        testing_support::expectFixed2DStateRestored(gl->width(), gl->height());
    }
}

TEST_F(CuttingAssistantTest, ADesignWithoutTiersShowsTheBlankWithoutHeadings)
{
    {
        MutexGuard guard(currentDesign->lock);
        currentDesign->tiers.clear();
    }
    assistant->onDesignChanged();
    frame();
    EXPECT_TRUE(assistant->rows.empty());
    EXPECT_FLOAT_EQ(assistant->scrollableHeight, 0);
    press(StepButton::NextFacet);
    EXPECT_EQ(assistant->step, -1);
    press(StepButton::End);
    press(StepButton::PrevFacet);
    EXPECT_EQ(assistant->step, -1);
    EXPECT_FALSE(assistant->preview.getScratch().mesh.empty());
}

TEST_F(CuttingAssistantTest, RowsOfTiersTheDesignLacksAreNeverRead)
{
    // A previewed tier is a row of the instructions but no tier of the design.
    instruction_test::setPendingTier(*currentDesign, 40, 8, 0, 0.9);
    currentDesign->previewCuts(false, true);
    instructionsView->rebuild();
    bool previewedRow = false;
    for (const InstructionRow& row : instructionsView->rows)
        previewedRow = previewedRow || row.isNew;
    ASSERT_TRUE(previewedRow);
    assistant->show();
    EXPECT_EQ(assistant->rows.size(), currentDesign->tiers.size());
    for (int s = 0; s <= 4; ++s)
        assistant->gotoStep(s, 0);

    // A tier gone behind the assistant's back: the rows are copied again before use.
    currentDesign->pendingCuts.clear();
    currentDesign->tiers.pop_back();
    currentDesign->previewCuts(false, true);
    assistant->gotoStep(4, -1);
    EXPECT_EQ(assistant->rows.size(), 3u);
    EXPECT_EQ(assistant->step, 3);
    frame();
    drag(100, rowY(2), 100, rowY(0));
    EXPECT_EQ(currentDesign->tiers.size(), 3u) << "no tier lost by a reorder";
}

} // namespace

namespace {

TEST_F(CuttingAssistantTest, TheMenusOpenBothDialogsAndTheWheelScrollsTheList)
{
    assistant->close();
    handleMenuCommand(MENU_TOOLS, TOOLS_CUTTING_ASSISTANT);
    EXPECT_TRUE(assistant->open);
    EXPECT_EQ(inputManager->inputRoot, assistant);
    EXPECT_EQ(assistant->step, -1);

    // Over the list only, 0.05 of the range a notch, held within 0..1.
    assistant->onWheel(3, 400, 100);
    EXPECT_FLOAT_EQ(assistant->scrollbar->value, 0);
    assistant->onWheel(3, 400, 500);
    EXPECT_FLOAT_EQ(assistant->scrollbar->value, 0.15f);
    assistant->onWheel(-9, 400, 500);
    EXPECT_FLOAT_EQ(assistant->scrollbar->value, 0);

    assistant->close();
    handleMenuCommand(MENU_EDIT, EDIT_INFO_COMMENTS);
    EXPECT_TRUE(main->notesEditor->open);
    EXPECT_EQ(inputManager->inputRoot, main->notesEditor);
}

} // namespace
