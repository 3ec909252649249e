// The windowed dialog's window, hit test and title-bar drag, once for every dialog built on it,
// at u = 1 (1024 x 768 client, canvas 800 x 600; the title bar is uiTextSize + 3 x uiMargin = 32
// units high).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/WidgetTestSupport.h"
#include "ui/UIImageSelector.h"
#include "ui/UIWindowedDialog.h"

using namespace widget_test;

namespace {

class WindowedDialogTest : public WidgetTest { };

// A dialog 200 x 100 units with the close button at its top right and one button in its body,
// laid out on every showing and draw as the dialogs built on UIWindowedDialog are.
class ProbeDialog : public UIWindowedDialog {
public:
    // The button's geometry here is a placeholder; layout() sets the real one before the dialog is
    // first shown.
    explicit ProbeDialog(UIControl* listener) : UIWindowedDialog(listener)
    {
        button = new UIImageSelector(this, 0, 0, 1, 1);
        addChild(button);
    }
    ~ProbeDialog() override { delete button; }

    void layout()
    {
        // These are half sizes. With the centre at (400, 300) the window spans 300 to 500 across
        // and 250 to 350 down.
        frame.layout(100, 50);
        const UIRect& w = frame.window;
        // Both children are placed from the window's edges, so they follow it when it moves: here
        // the close button is at (488, 262) and the body button at (400, 330).
        closeButton->setGeometry(w.x2 - 12, w.y1 + 12, 20, 20);
        button->setGeometry(w.cx, w.y2 - 20, 60, 20);
    }
    void show() override
    {
        // Laying out first gives the children their places at once, so a hit test works before
        // anything has been drawn.
        layout();
        UIWindowedDialog::show();
    }
    void draw() override
    {
        // A drag moves the window between draws, so the children are placed again each time. The
        // frame is drawn before UIDialog::draw, as it would otherwise cover what that draws.
        layout();
        frame.drawFrame(coveredRoot);
        UIDialog::draw();
    }

    UIImageSelector* button = nullptr;
};

// The close button overlaps the title bar and must win there. The plain body returns null because
// this dialog takes no body presses.
TEST_F(WindowedDialogTest, TheChildrenComeFirstThenTheTitleBarAndNothingElse)
{
    ProbeDialog dialog(&listener);
    dialog.show();
    ASSERT_EQ(inputManager->inputRoot, &dialog);
    // The edges follow from the centre: 400 - 100 = 300 and 300 - 50 = 250. The title bar ends at
    // 250 + 32 = 282, so the case at y = 283 falls just below it.
    EXPECT_FLOAT_EQ(dialog.frame.window.x1, 300);
    EXPECT_FLOAT_EQ(dialog.frame.window.y1, 250);
    EXPECT_FLOAT_EQ(dialog.frame.titleBar.x2, 500);
    EXPECT_FLOAT_EQ(dialog.frame.titleBar.y2, 282);
    struct Case {
        const char* what;
        float x, y;
        UIControl* hit;
    } cases[] = {
        {"title bar", 320, 260, &dialog},
        {"close button over the title bar", 488, 262, dialog.closeButton},
        {"body button", 400, 330, dialog.button},
        {"body", 320, 300, nullptr},
        {"just under the title bar", 320, 283, nullptr},
        {"outside the window", 100, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dialog.hitTest(0, c.x, c.y), c.hit);
    }
    press(100, 100);
    release(100, 100);
    EXPECT_TRUE(dialog.open) << "a press outside neither closes the dialog nor reaches the screen";
    EXPECT_TRUE(screen.reports.empty());
}

// The same dialog with a body that takes presses (a list, a 3-D view): what reached its hooks.
class BodyProbeDialog : public ProbeDialog {
public:
    using ProbeDialog::ProbeDialog;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override
    {
        // Takes only the body button's change. Everything else goes on to the base class, which
        // keeps its own handling of the other controls.
        if (sender != button || code != EVENT_CHANGED)
            return ProbeDialog::onEvent(sender, code, value);
        heard.push_back("button");
        return true;
    }

    std::vector<std::string> heard; // the hooks' calls and the body button's clicks

protected:
    // Makes the bare body a target for presses, which then arrive at the three hooks below.
    bool takesBodyPresses() const override { return true; }
    void onBodyTouchDown(int, float x, float y) override { hear("down", x, y); }
    void onBodyTouchMove(int, float x, float y) override { hear("move", x, y); }
    void onBodyTouchUp(int, float x, float y) override { hear("up", x, y); }

private:
    void hear(const char* what, float x, float y)
    {
        // Coordinates are cut to whole units to give short, comparable texts such as "down 320
        // 300".
        heard.push_back(std::string(what) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
};

// The resting centre is the start plus the drag: from (320, 260) to (340, 270) moves it by 20 and
// 10, to (420, 310). A drag to x = -30 would give 400 - 350 = 50, which the release brings back to
// 100, half the window's width.
TEST_F(WindowedDialogTest, BodyPressesReachTheHooksTitleBarPressesDragAndOthersNeither)
{
    struct Case {
        const char* what;
        float pressX, pressY, releaseX, releaseY;
        std::vector<std::string> heard;
        float centreX, centreY; // where the window rests after the release
    } cases[] = {
        {"body", 320, 300, 340, 310, {"down 320 300", "move 340 310", "up 340 310"}, 400, 300},
        {"just under the title bar", 320, 283, 320, 290, {"down 320 283", "move 320 290", "up 320 290"}, 400, 300},
        {"title bar", 320, 260, 340, 270, {}, 420, 310},
        {"title bar dragged past the canvas", 320, 260, -30, 270, {}, 100, 310},
        {"button in the body", 400, 330, 400, 330, {"button"}, 400, 300},
        {"outside the window", 100, 100, 120, 110, {}, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case starts centred again, so no drag carries over.
        BodyProbeDialog dialog(&listener);
        dialog.show();
        press(c.pressX, c.pressY);
        move(c.releaseX, c.releaseY);
        release(c.releaseX, c.releaseY);
        dialog.draw();
        EXPECT_EQ(dialog.heard, c.heard);
        EXPECT_FLOAT_EQ(dialog.frame.centreX, c.centreX);
        EXPECT_FLOAT_EQ(dialog.frame.centreY, c.centreY);
        EXPECT_TRUE(dialog.open);
        EXPECT_TRUE(screen.reports.empty()) << "the covered screen stays out of reach";
        dialog.close(); // the input root goes back to the screen before the dialog goes
    }
}

TEST_F(WindowedDialogTest, TheTitleBarDragsFreelyAndTheReleaseSnapsTheWindowInside)
{
    ProbeDialog dialog(&listener);
    dialog.show();
    press(320, 260);
    // Moves the centre from 400 to 750, which puts the right edge at 850, past the canvas width of
    // 800.
    move(320 + 350, 260 + 10);
    dialog.draw();
    EXPECT_FLOAT_EQ(dialog.frame.centreX, 750) << "free while dragged";
    EXPECT_FLOAT_EQ(dialog.frame.window.x2, 850);
    EXPECT_FLOAT_EQ(dialog.frame.centreY, 310);
    release(670, 270);
    // The release pulls the centre back to 800 - 100 = 700, the furthest right at which the whole
    // window fits.
    EXPECT_FLOAT_EQ(dialog.frame.centreX, 700);
    EXPECT_FLOAT_EQ(dialog.frame.centreY, 310);
    dialog.draw();
    EXPECT_FLOAT_EQ(dialog.frame.window.x2, 800);

    // A press in the body is the dialog's but moves nothing.
    dialog.onTouchDown(0, 650, 330);
    // The calls go straight to the dialog, since the input manager would find no target in this
    // body. Taken as a drag, the 200 units to the left would move the centre to 500.
    dialog.onTouchMove(0, 450, 330);
    dialog.onTouchUp(0, 450, 330);
    EXPECT_FLOAT_EQ(dialog.frame.centreX, 700);

    // The place is kept between showings.
    dialog.close();
    dialog.show();
    EXPECT_FLOAT_EQ(dialog.frame.centreX, 700);
    EXPECT_FLOAT_EQ(dialog.frame.centreY, 310);
}

// Works on DialogWindow alone, without a dialog or input. The centre is held at least half a size
// from each canvas edge, and a window too big for that is centred.
TEST_F(WindowedDialogTest, LayoutKeepsTheWindowInsideTheCanvasUnlessDragged)
{
    struct Case {
        const char* what;
        float centreX, centreY, halfWidth, halfHeight;
        float heldX, heldY;
    } cases[] = {
        {"past the top left", -50, -20, 100, 50, 100, 50},
        {"past the bottom right", 900, 1000, 100, 50, 700, 550},
        {"inside", 420, 310, 100, 50, 420, 310},
        {"wider and taller than the canvas", 100, 100, 500, 400, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogWindow window;
        window.centreX = c.centreX;
        window.centreY = c.centreY;
        // The centre is corrected in place: 900 becomes 800 - 100 = 700 and 1000 becomes 600 - 50
        // = 550. The oversized window rests at (400, 300), with its left edge at -100.
        window.layout(c.halfWidth, c.halfHeight);
        EXPECT_FLOAT_EQ(window.centreX, c.heldX);
        EXPECT_FLOAT_EQ(window.centreY, c.heldY);
        EXPECT_FLOAT_EQ(window.window.x1, c.heldX - c.halfWidth);
        EXPECT_FLOAT_EQ(window.window.y2, c.heldY + c.halfHeight);
    }
    DialogWindow dragged;
    // A layout must come before the drag, because it sets the title bar that beginDrag tests the
    // point against: here y from 250 to 282.
    dragged.layout(100, 50);
    ASSERT_TRUE(dragged.beginDrag(400, 260));
    dragged.dragTo(-100, 260);
    // A layout in mid-drag must not correct the centre, or the window would stop following the
    // pointer at the canvas edge.
    dragged.layout(100, 50);
    EXPECT_FLOAT_EQ(dragged.centreX, -100) << "held only once released";
    dragged.endDrag();
    EXPECT_FLOAT_EQ(dragged.centreX, 100);
}

} // namespace
