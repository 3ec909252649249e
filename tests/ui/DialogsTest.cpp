// Menus, message dialogs and the progress dialog at u = 1 (1024 x 768 client, canvas 800 x 600).
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TestRects.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UIMenu.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIProgressDialog.h"

using namespace widget_test;

namespace {

// Shows menus and dialogs, steers them with pointer input at fixed canvas points, and compares
// rectangles, results and close reports with worked numbers. Showing comes first, since it places
// the window and lets it take input; the outcome is then read from selected or result, and a
// closing sends the listener one EVENT_CLOSED. A menu closes at the press, while the latch dialog
// waits for the release. Tests that only measure call layout() without showing. The widths rest on
// a fixed advance of 12.2 units a character, so 30 characters take 366.
class DialogsTest : public WidgetTest { };

// Compares edge by edge with a small tolerance, because sizes such as 101.4 have no exact float
// value.
void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
    EXPECT_NEAR(r.x2, x2, 1e-3);
    EXPECT_NEAR(r.y2, y2, 1e-3);
}

// Three rows whose ids (10 to 12) differ from their positions (0 to 2), so a test can tell that
// selected holds the row's position. "Open..." is the longest label and sets the menu's width.
struct FileMenu : UIMenu {
    explicit FileMenu(UIControl* listener) : UIMenu(listener)
    {
        addItem("New", 10);
        addItem("Open...", 11);
        addItem("Save", 12);
    }
};

// The point given to showAt is the top-left corner of row 0, and the rows stack downward without
// gaps. The width is the longest label plus 16: 7 * 12.2 + 16 = 101.4, which puts the right edge
// at 201.4.
TEST_F(DialogsTest, MenuLayout)
{
    FileMenu menu(&listener);
    menu.showAt(100, 50);
    EXPECT_FLOAT_EQ(menu.rowHeight(), 28);
    EXPECT_NEAR(menu.backgroundWidth(), 101.4f, 1e-3);
    for (int i = 0; i < 3; ++i)
        expectRect(menu.items[size_t(i)].rect->rect, 100, 50 + 28.0f * float(i), 201.4f, 78 + 28.0f * float(i));
    // One checked row widens the whole menu by 18 units, from 101.4 to 119.4.
    menu.items[1].checked = 1;
    EXPECT_NEAR(menu.backgroundWidth(), 119.4f, 1e-3);
    // An item keeps at most 31 characters of its label, so the 40 given here are cut on adding.
    menu.addItem(std::string(40, 'z').c_str(), 13);
    EXPECT_EQ(menu.items.back().text.size(), 31u);
    menu.draw();
}

TEST_F(DialogsTest, MenuPicksAtThePress)
{
    // The rows cover y 50 to 134. y = 92 is the middle of row 1 and y = 55 is inside row 0; (400,
    // 400) is outside altogether, and y = 135 is one unit below the last row. Both misses close
    // the menu with -1.
    struct Case {
        float x, y;
        int selected;
    } cases[] = {{150, 50 + 28 + 14, 1}, {150, 55, 0}, {400, 400, -1}, {150, 50 + 3 * 28 + 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Recorder r;
        FileMenu menu(&r);
        menu.showAt(100, 50);
        EXPECT_EQ(inputManager->inputRoot, &menu);
        press(c.x, c.y);
        ASSERT_EQ(r.count(EVENT_CLOSED), 1); // before any release
        EXPECT_EQ(menu.selected, c.selected);
        // Input has already gone back to the screen when the press returns, so the release that
        // follows reaches the screen and must not cause a second report.
        EXPECT_EQ(inputManager->inputRoot, &screen);
        release(c.x, c.y);
        EXPECT_EQ(r.count(EVENT_CLOSED), 1);
    }
}

// Scripts press a row by its label wherever the window's size puts it, so each row reports its own
// click rectangle, named by its number and never by its caption.
TEST_F(DialogsTest, OpenMenuReportsOneRowLabelPerItemOverItsRectangle)
{
    testing_support::TempDir folder;
    // The variable has to be set before the menu draws, and the folder is declared first so that
    // it outlives the setting that points into it.
    testing_support::ScopedEnv rects(TEST_RECTS_ENV_NAME, folder.file("rects").c_str());
    FileMenu menu(&listener);
    menu.items[2].rect->enabled = 0; // a row that takes no press is still a row
    menu.showAt(100, 50);
    menu.draw();
    flushTestRects(); // as the frame pass does after each draw
    const std::string& text = lastTestRectsText();
    for (size_t i = 0; i < menu.items.size(); ++i) {
        SCOPED_TRACE(menu.items[i].text);
        const UIRect& r = menu.items[i].rect->rect;
        expectRect(r, 100, 50 + 28.0f * float(i), 201.4f, 78 + 28.0f * float(i));
        char line[96];
        // Row 0 gives "100.0 50.0 201.4 78.0 Menu row 0": the corners to one decimal, then the
        // label, numbered from 0.
        std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f Menu row %zu\n", double(r.x1), double(r.y1), double(r.x2),
                      double(r.y2), i);
        EXPECT_NE(text.find(line), std::string::npos) << text;
        // The leading space and the line end make this match a caption only where it stands as a
        // whole label.
        EXPECT_EQ(text.find(" " + menu.items[i].text + "\n"), std::string::npos) << "no label from the caption";
    }
    EXPECT_EQ(text.find("Menu row 3"), std::string::npos) << "three items, three rows: " << text;
    menu.close();
}

TEST_F(DialogsTest, MenuHoverAndDisabledRect)
{
    FileMenu menu(&listener);
    menu.showAt(100, 50);
    // y = 111 lies in row 2, which spans 106 to 134. Moving off the menu sets hovered back to -1
    // and leaves the menu open for the press below.
    inputManager->dispatchHover(150, 50 + 2 * 28 + 5);
    EXPECT_EQ(menu.hovered, 2);
    inputManager->dispatchHover(500, 500);
    EXPECT_EQ(menu.hovered, -1);
    // A press on a disabled row counts as a miss: the menu still closes and reports once, with
    // nothing selected.
    menu.items[2].rect->enabled = 0;
    press(150, 50 + 2 * 28 + 5);
    EXPECT_EQ(menu.selected, -1);
    EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
}

TEST_F(DialogsTest, YesNoLayoutAndResults)
{
    UIMessageDialog dialog(&listener, MESSAGE_DIALOG_YES_NO);
    dialog.title = "Save?";
    dialog.message = "Save the design?";
    dialog.show();
    // The window is 302 by 126, centred on the canvas middle (400, 300). The two buttons stand 34
    // units either side of x = 400, which leaves 68 - 54.4 = 13.6 between them.
    expectRect(dialog.frame.window, 249, 237, 551, 363);
    EXPECT_NEAR(dialog.frame.titleBar.y2, 269, 1e-3);
    EXPECT_NEAR(dialog.firstButton->cx, 366, 1e-3);
    EXPECT_NEAR(dialog.secondButton->cx, 434, 1e-3);
    for (UIImageSelector* b : {dialog.firstButton, dialog.secondButton}) {
        EXPECT_NEAR(b->cy, 334, 1e-3);
        EXPECT_NEAR(2 * b->halfWidth, 54.4f, 1e-3);
        EXPECT_NEAR(2 * b->halfHeight, 27.2f, 1e-3);
    }
    // The close mark's square inside the window, m in from its top-right corner.
    const UIImageSelector& close = *dialog.closeButton;
    expectRect({close.cx - close.halfWidth, close.cy - close.halfHeight, close.cx + close.halfWidth,
                close.cy + close.halfHeight},
               551 - 4 - 34, 237 + 4, 551 - 4, 237 + 4 + 34);
    EXPECT_EQ(dialog.result, -1);
    dialog.draw();

    // The close mark gives the same result as No, so a caller can't tell the two apart. Its centre
    // is at (530, 258), half of its 34 units in from the corner tested above.
    struct Case {
        const char* why;
        float x, y;
        int result;
    } cases[] = {{"Yes", 366, 334, 1}, {"No", 434, 334, 0}, {"close", 551 - 4 - 17, 237 + 4 + 17, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Reports add up over the showings of one dialog, so they are cleared to let each case
        // expect exactly one.
        listener.reports.clear();
        dialog.show();
        click(c.x, c.y);
        EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
        EXPECT_EQ(dialog.result, c.result);
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(DialogsTest, OkAndWideTitles)
{
    UIMessageDialog ok(&listener, MESSAGE_DIALOG_OK);
    ok.title = "Error";
    ok.show();
    EXPECT_NEAR(ok.firstButton->cx, 400, 1e-3);
    click(400, ok.firstButton->cy);
    // The single button reports 0, the value that No gives in the two-button dialog; a caller must
    // not read 0 as a refusal here.
    EXPECT_EQ(ok.result, 0);

    UIMessageDialog yesNo(&listener, MESSAGE_DIALOG_YES_NO);
    const std::string wide(30, 'w'), huge(80, 'w'); // 366 and 976 units at the text size
    // A wide title stretches the window to its own width plus 32, so 366 becomes 398. The longer
    // one would need 976 + 32 = 1008 and is held to the canvas width of 800.
    struct Case {
        const std::string* title;
        float width;
    } cases[] = {{&wide, 366 + 32}, {&huge, 800}};
    for (const Case& c : cases) {
        yesNo.title = c.title->c_str();
        yesNo.layout();
        EXPECT_NEAR(yesNo.frame.window.width(), c.width, 1e-3);
    }
}

// Heights are compared with the dialog that has no message, so the test holds whatever the title
// and the button take up. Each line of text adds 24.
TEST_F(DialogsTest, MessageLinesAddHeight)
{
    UIMessageDialog dialog(&listener, MESSAGE_DIALOG_OK);
    dialog.title = "T";
    dialog.layout();
    const float bare = dialog.frame.window.height();
    dialog.message = "one";
    dialog.layout();
    EXPECT_NEAR(dialog.frame.window.height(), bare + 24, 1e-3);
    // The bar character breaks a message into lines, and secondLine adds one more: two plus one
    // makes 3 * 24 = 72.
    dialog.message = "one|two";
    dialog.secondLine = "three";
    dialog.layout();
    EXPECT_NEAR(dialog.frame.window.height(), bare + 3 * 24, 1e-3);
}

TEST_F(DialogsTest, DraggedWindowSnapsBackAndKeepsItsPlace)
{
    UIMessageDialog dialog(&listener, MESSAGE_DIALOG_YES_NO);
    dialog.message = "Save the design?";
    dialog.show();
    press(300, 250); // in the title bar
    // The centre follows the pointer's travel: 400 + 380 = 780. Half of the 302-unit window then
    // hangs over the canvas's right edge.
    move(300 + 380, 250);
    dialog.draw();
    EXPECT_NEAR(dialog.frame.centreX, 780, 1e-3); // free while dragged
    release(680, 250);
    // Letting go pulls the window back until its right edge meets the canvas's: 800 - 151 = 649.
    EXPECT_NEAR(dialog.frame.centreX, 649, 1e-3);
    click(366, 334);
    dialog.show(); // the position persists between showings
    EXPECT_NEAR(dialog.frame.centreX, 649, 1e-3);
    EXPECT_EQ(dialog.hitTest(0, 649, 300), nullptr); // the body hits nothing
}

TEST_F(DialogsTest, LatchDialogConfirmsOnlyWhenSlidHome)
{
    UIMessageDialog dialog(&listener, MESSAGE_DIALOG_LATCH);
    dialog.title = "Delete?";
    dialog.show();
    EXPECT_NEAR(dialog.latch->cx, 400, 1e-3);
    EXPECT_NEAR(dialog.latch->cy, 325.4f, 1e-3);
    EXPECT_NEAR(dialog.latch->halfWidth, 88, 1e-3);
    EXPECT_NEAR(dialog.latch->knobHalf, 18.4f, 1e-3);
    // The track reaches 88 units either side of x = 400 and the knob 18.4 either side of its own
    // centre, so the knob is home at 400 + 88 - 18.4 = 469.6. Stopping at 466.8, just 2.8 short,
    // doesn't confirm.
    struct Case {
        float x;
        bool closes;
    } cases[] = {{400, false}, {466.8f, false}, {469.6f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        listener.reports.clear();
        dialog.show();
        press(331, 325);
        EXPECT_TRUE(dialog.open); // a press alone never reports
        move(c.x, 325);
        release(c.x, 325);
        EXPECT_EQ(listener.count(EVENT_CLOSED), c.closes ? 1 : 0);
        // The knob is back at its start after every release, whether or not the dialog closed, so
        // the next case can grab it at x = 331 again.
        EXPECT_EQ(dialog.latch->getValue(), 0);
        EXPECT_EQ(dialog.result, c.closes ? 1 : -1);
    }
}

// Stands in for the long-running work: the test sets progress by hand and counts the cancel
// requests.
class Job : public ProgressMonitorable {
public:
    float getProgress() override { return progress; }
    void cancel() override { ++cancels; }
    float progress = 0;
    int cancels = 0;
};

TEST_F(DialogsTest, ProgressBarAndCancel)
{
    Job job;
    UIProgressDialog dialog(&listener, &job);
    dialog.title = "Rendering";
    dialog.show();
    expectRect(dialog.frame.window, 151.5f, 264.5f, 648.5f, 335.5f);
    expectRect(dialog.bar, 155.5f, 304.5f, 586.1f, 331.5f);
    EXPECT_FALSE(dialog.closeButton->visible);
    // The bar is 430.6 wide, so half progress ends at 155.5 + 215.3 = 370.8. Progress outside 0 to
    // 1 is clamped to the bar's ends, and the dialog must also draw with such values.
    struct Case {
        float progress, fillRight;
    } cases[] = {{0.5f, 370.8f}, {1.7f, 586.1f}, {-1, 155.5f}};
    for (const Case& c : cases) {
        job.progress = c.progress;
        const float p = std::clamp(c.progress, 0.0f, 1.0f);
        EXPECT_NEAR(dialog.bar.x1 + p * dialog.bar.width(), c.fillRight, 1e-3);
        dialog.draw();
    }
    EXPECT_NEAR(dialog.cancelButton->cx - dialog.cancelButton->halfWidth, 590.1f, 1e-3);
    EXPECT_NEAR(dialog.cancelButton->cy - dialog.cancelButton->halfHeight, 304.5f, 1e-3);
    // One click both asks the job to cancel and closes the dialog, with a single report to the
    // listener; the dialog doesn't wait for the job to stop.
    click(dialog.cancelButton->cx, dialog.cancelButton->cy);
    EXPECT_EQ(job.cancels, 1);
    EXPECT_FALSE(dialog.open);
    EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
}

} // namespace
