// The full-canvas browsers' base at u = 1 (1024 x 768 client, canvas 800 x 600): the list's
// pointer rules through a browser's hooks, the buttons every browser ends with and the frame's
// place, on a browser of six plain rows whose last one "Open" does not open (a folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/BrowserDrawing.h"
#include "browse/UIBrowserDialog.h"
#include "tests/support/FixedWidgetTime.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/WidgetClock.h"

using namespace widget_test;

namespace {

// Runs the browsers' shared base through a small derived browser that logs each hook call about a
// press. A click on a row reaches the base, which reports the press, its end and then the tap,
// while Open, Cancel or a double press may close the dialog and settle whether something was
// chosen. One test goes through the kinds of click, one separates when a click happened from when
// it was handled, and one checks the geometry. Each browser is shown and drawn before it is used,
// and closed before it is destroyed.
constexpr int ROWS = 6, FOLDER_ROW = 5;

// Supplies the least a browser needs: a fixed row count, a selection and the answers to the base's
// questions. Its two switches let a test change how a press ends without another subclass.
class ProbeBrowser : public UIBrowserDialog {
public:
    explicit ProbeBrowser(UIControl* listener) : UIBrowserDialog(listener)
    {
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (UIControl* child : {static_cast<UIControl*>(parentButton), static_cast<UIControl*>(openButton),
                                 static_cast<UIControl*>(cancelButton)})
            addChild(child);
    }

    void layout() override
    {
        // The list and the parent button are placed here by the derived browser; the other buttons
        // get their places without any code of this class.
        layoutBrowserList(list);
        parentButton->rect = UIRect(10, 40, 100, 60);
        UIBrowserDialog::layout();
    }

    // -1 means that no row is selected; otherwise it is a row index from 0 to 5.
    int selection = -1;
    bool keepsPress = false;        // endListPress: the press was the browser's own
    bool folderEnters = false;      // a tap on the folder row lists another folder (no selection)
    std::vector<std::string> heard; // the hooks' calls

protected:
    int listRowCount() override { return ROWS; }
    int listSelection() const override { return selection; }
    void setListSelection(int row) override { selection = row; }
    // This one answer settles both whether the Open button is enabled and whether a double press
    // opens, so a folder row can be selected but never chosen.
    bool selectionOpens() const override { return selection >= 0 && selection != FOLDER_ROW; }
    bool doublePressOpens() const override { return selectionOpens(); }
    bool rowsLoading() const override { return false; }
    void drawRow(int, const UIRect&) override { }
    void onListPress(BrowserList::Press press) override
    {
        heard.push_back(press == BrowserList::Press::DOUBLE_PRESS ? "double press" : "press");
    }
    bool endListPress() override
    {
        heard.push_back("end");
        // False tells the base that the press is already dealt with, and no tap follows: the log
        // then stops at "end".
        return !keepsPress;
    }
    bool onSelectionTapped() override
    {
        // Logged before the selection is cleared below, so entering the folder still reads "tap 5"
        // and not "tap -1".
        heard.push_back("tap " + std::to_string(selection));
        if (!folderEnters || selection != FOLDER_ROW)
            return false;
        // Tells the base that the rows under the pointer are new, so that the rest of the same
        // double click does not act on them. Returning true reports the replacement to the caller
        // as well.
        listReplaced();
        selection = -1;
        return true;
    }
};

class BrowserDialogTest : public WidgetTest { };

TEST_F(BrowserDialogTest, TheListsPressesReachTheHooksAndTheButtonsCloseAsEveryBrowsersDo)
{
    testing_support::FixedWidgetTime clock(100); // two presses at one time are a double press
    enum Target { ROW_1, ROW_FOLDER, ABOVE_THE_LIST, OPEN, CANCEL };
    // The last two values tell the outcomes apart: closed with openChosen set is an Open, closed
    // without it is a Cancel, and still open means that the click settled nothing. A double press
    // on a folder is reported as one but leaves the dialog open.
    struct Case {
        const char* what;
        std::vector<Target> clicks;
        bool keepsPress;
        std::vector<std::string> heard;
        int selection;
        bool open, openChosen;
    } cases[] = {
        {"a tap on a row", {ROW_1}, false, {"press", "end", "tap 1"}, 1, true, false},
        {"a tap on a folder row", {ROW_FOLDER}, false, {"press", "end", "tap 5"}, FOLDER_ROW, true, false},
        {"a press the browser keeps", {ROW_1}, true, {"press", "end"}, 1, true, false},
        {"a double press on a row",
         {ROW_1, ROW_1},
         false,
         {"press", "end", "tap 1", "double press", "end", "tap 1"},
         1,
         false,
         true},
        {"a double press on a folder row",
         {ROW_FOLDER, ROW_FOLDER},
         false,
         {"press", "end", "tap 5", "double press", "end", "tap 5"},
         FOLDER_ROW,
         true,
         false},
        {"a press above the list", {ABOVE_THE_LIST}, false, {}, -1, true, false},
        {"Open with a row selected", {ROW_1, OPEN}, false, {"press", "end", "tap 1"}, 1, false, true},
        {"Open with a folder selected", {ROW_FOLDER, OPEN}, false, {"press", "end", "tap 5"}, FOLDER_ROW, true, false},
        {"Cancel with a row selected", {ROW_1, CANCEL}, false, {"press", "end", "tap 1"}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock stands still, so only a new browser for each case keeps its first click from
        // counting as the second half of a double press.
        ProbeBrowser browser(&listener);
        browser.keepsPress = c.keepsPress;
        browser.show();
        browser.draw();
        ASSERT_EQ(inputManager->inputRoot, &browser);
        for (Target target : c.clicks) {
            // Both places are worked out for every target, but the switch uses only the one that
            // fits; for the others the value is a filler.
            const UIRect row = browser.list.rowRect(target == ROW_FOLDER ? FOLDER_ROW : 1);
            const UIImageSelector& button = target == OPEN ? *browser.openButton : *browser.cancelButton;
            switch (target) {
            case ROW_1:
            case ROW_FOLDER: click(row.cx, row.cy); break;
            // Five units above the list's top edge is outside it, so none of the hooks may be
            // called.
            case ABOVE_THE_LIST: click(400, browser.list.rect.y1 - 5); break;
            case OPEN:
            case CANCEL: click(button.cx, button.cy); break;
            }
        }
        EXPECT_EQ(browser.heard, c.heard);
        EXPECT_EQ(browser.selection, c.selection);
        EXPECT_EQ(browser.open != 0, c.open);
        EXPECT_EQ(browser.openChosen, c.openChosen);
        // The button's state follows the selection even after the dialog has closed: enabled for
        // row 1, disabled for the folder row and for no selection.
        EXPECT_EQ(browser.openButton->enabled != 0, c.selection >= 0 && c.selection != FOLDER_ROW);
        EXPECT_TRUE(screen.reports.empty()) << "the covered screen stays out of reach";
        browser.close(); // the input root goes back to the screen before the browser goes
    }
}

// The two times of a click are set apart on purpose, as only the time it happened may decide
// whether it belongs to a double click. The cases place the limit between 0.2 s, which still
// pairs, and 0.4 s, which does not.
TEST_F(BrowserDialogTest, ADoubleClickIsTimedByItsPressesAndEntersAFolderOnce)
{
    // Each click on a row: when its events happened and when the browser handles them (a loaded
    // machine handles an event late, or two together).
    struct Click {
        int row;
        double happened, handled;
    };
    // What a folder entered a single time leaves in the log. Later presses of the same double or
    // triple click must add nothing, not even a "press", or they would act on a row of the new
    // list.
    const std::vector<std::string> once = {"press", "end", "tap 5"};
    const struct Case {
        const char* what;
        bool folderEnters;
        std::vector<Click> clicks;
        std::vector<std::string> heard;
        bool openChosen;
    } cases[] = {
        {"a double click on a folder enters it once",
         true,
         {{FOLDER_ROW, 10, 10}, {FOLDER_ROW, 10.1, 10.1}},
         once,
         false},
        {"the same, its second click handled 0.5 s late",
         true,
         {{FOLDER_ROW, 10, 10}, {FOLDER_ROW, 10.1, 10.6}},
         once,
         false},
        {"a triple click enters once",
         true,
         {{FOLDER_ROW, 10, 10}, {FOLDER_ROW, 10.1, 10.1}, {FOLDER_ROW, 10.2, 10.2}},
         once,
         false},
        {"a click on the entered list after the double-press time is its own",
         true,
         {{FOLDER_ROW, 10, 10}, {1, 10.4, 10.4}},
         {"press", "end", "tap 5", "press", "end", "tap 1"},
         false},
        {"the press after the entering click, handled late but made in time, is still its second half",
         true,
         {{FOLDER_ROW, 10, 10}, {1, 10.2, 10.9}},
         once,
         false},
        {"a double click on a design, its second click handled 0.5 s late, opens",
         false,
         {{1, 10, 10}, {1, 10.1, 10.6}},
         {"press", "end", "tap 1", "double press", "end", "tap 1"},
         true},
        {"two clicks 0.4 s apart are no double click",
         false,
         {{1, 10, 10}, {1, 10.4, 10.4}},
         {"press", "end", "tap 1", "press", "end", "tap 1"},
         false},
    };
    // The starting 0 is never used for a click, since each one sets its own handling time first.
    testing_support::FixedWidgetTime clock(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeBrowser browser(&listener);
        browser.folderEnters = c.folderEnters;
        browser.show();
        browser.draw();
        for (const Click& k : c.clicks) {
            const UIRect row = browser.list.rowRect(k.row);
            setWidgetTimeForTests(k.handled);
            // The event time holds only until the end of this pass, so it has to be set before the
            // click and cannot reach the next one. With 10.1 happened and 10.6 handled, the click
            // counts as 0.1 s after one made at 10.
            WidgetEventTimeScope happened(k.happened);
            click(row.cx, row.cy);
        }
        EXPECT_EQ(browser.heard, c.heard);
        EXPECT_EQ(browser.openChosen, c.openChosen);
        // Nothing here clicks Cancel, so the dialog may close only by a choice.
        EXPECT_EQ(browser.open != 0, !c.openChosen);
        browser.close();
    }
}

TEST_F(BrowserDialogTest, TheFrameCoversTheCanvasWithItsButtonsInTheCorners)
{
    ProbeBrowser browser(&listener);
    browser.show();
    browser.draw();
    const float m = uiMargin, b = uiButtonHeight, h = virtualHeight;
    EXPECT_FLOAT_EQ(browser.rect.x2, CANVAS_WIDTH);
    EXPECT_FLOAT_EQ(browser.rect.y2, h);
    // Open ends at 800 - 3.5b - 2m and Cancel starts at 800 - 3.5b + m, which leaves a gap of
    // three margins, 12 units with a margin of 4. The bottom edge of both is one margin above the
    // canvas's end.
    struct Case {
        const char* what;
        const UIImageSelector* button;
        float cx, cy, width;
    } cases[] = {
        {"close", browser.closeButton, CANVAS_WIDTH - b / 2 - m, b / 2 + m, b},
        {"Open", browser.openButton, CANVAS_WIDTH - 5 * b - 2 * m, h - b / 2 - m, 3 * b},
        {"Cancel", browser.cancelButton, CANVAS_WIDTH - 2 * b + m, h - b / 2 - m, 3 * b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.button->cx, c.cx);
        EXPECT_FLOAT_EQ(c.button->cy, c.cy);
        EXPECT_FLOAT_EQ(2 * c.button->halfWidth, c.width);
    }
    // The list's area answers with the browser itself and not with a child, so presses on rows
    // arrive at the browser.
    EXPECT_EQ(browser.hitTest(0, 400, browser.list.rect.cy), &browser);
    // The point (1, 1) is in the corner margin, clear of the list and the buttons: the frame
    // covers it but does not take the press.
    EXPECT_EQ(browser.hitTest(0, 1, 1), nullptr);
    browser.close();
}

} // namespace
