// Pointer capture, hover order, focus and key routing, and dialogs as input roots.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ThemePalette.h"
#include "ui/UIControlCollection.h"
#include "ui/UIDialog.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"

namespace {

// Shared log of the calls that the controls below receive, as name:call. Tests compare it as a
// whole, so an unexpected call or a changed order fails them just like a missing call; it is
// cleared between steps to leave earlier calls out.
std::vector<std::string> journal;

void note(const std::string& who, const std::string& what) { journal.push_back(who + ":" + what); }

std::string at(float x, float y) { return "(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")"; }

// A leaf with a rectangle that writes every call it gets into the journal.
class Probe : public UIControl {
public:
    Probe(const std::string& name, UIControl* listener, UIRect r) : UIControl(listener), name(name), rect(r) { }
    UIControl* hitTest(int, float x, float y) override { return visible && rect.contains(x, y) ? this : nullptr; }
    void onHoverEnter(float x, float y) override { note(name, "enter" + at(x, y)); }
    void onHoverMove(float x, float y) override { note(name, "hover" + at(x, y)); }
    void onHoverLeave(float x, float y) override { note(name, "leave" + at(x, y)); }
    // The base class is told of the press even when the probe refuses it, because it records the
    // pointer and the position that tests read; only acceptDown decides the answer to the input
    // manager.
    bool onTouchDown(int p, float x, float y) override
    {
        note(name, "down" + at(x, y));
        UIControl::onTouchDown(p, x, y);
        return acceptDown;
    }
    // Not passed to the base class: acceptMove alone decides whether the press goes on.
    bool onTouchMove(int, float x, float y) override
    {
        note(name, "move" + at(x, y));
        return acceptMove;
    }
    bool onTouchUp(int p, float x, float y) override
    {
        note(name, "up" + at(x, y));
        return UIControl::onTouchUp(p, x, y);
    }
    void onWheel(int notches, float, float) override { note(name, "wheel" + std::to_string(notches)); }
    // Returning false sends the key on to the listener, true ends its climb.
    bool onKey(KeyCode key) override
    {
        note(name, "key" + std::to_string(key));
        return handlesKeys;
    }
    bool canTakeFocus() override { return focusable; }
    void onFocusGained() override { note(name, "gained"); }
    void onFocusLost() override { note(name, "lost"); }
    // Noted before the base class handles it, so the journal has the order of arrival.
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override
    {
        note(name, "event" + std::to_string(int(code)));
        return UIControl::onEvent(sender, code, value);
    }
    void draw() override { }

    std::string name;
    UIRect rect;
    bool acceptDown = true, acceptMove = true, handlesKeys = false, focusable = false;
};

// A collection that notes keys, focus changes and events but not touches or hovers, so a press or
// hover on it leaves the journal without an entry of its own.
class Panel : public UIControlCollection {
public:
    Panel(const std::string& name, UIControl* listener, UIRect r) : UIControlCollection(listener), name(name)
    {
        rect = r;
    }
    bool onKey(KeyCode key) override
    {
        note(name, "key" + std::to_string(key));
        return false;
    }
    void onFocusGained() override { note(name, "gained"); }
    void onFocusLost() override { note(name, "lost"); }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override
    {
        note(name, "event" + std::to_string(int(code)));
        return UIControlCollection::onEvent(sender, code, value);
    }
    std::string name;
};

class Dialog : public UIDialog {
public:
    Dialog(const std::string& name, UIControl* listener) : UIDialog(listener), name(name)
    {
        // Clear of A at (10..100, 10..100), so that a press at (50, 50) tests what lies outside
        // the dialog.
        rect.set(200, 100, 600, 400);
    }
    void onFocusGained() override { note(name, "gained"); }
    void onFocusLost() override { note(name, "lost"); }
    std::string name;
};

// The root screen: a full canvas panel with buttons A (left) and B (right) and an empty gap.
class ControlTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The managers come first, since setInputRoot and the controls work with them. The journal
        // is cleared last: making root the input root gives it the focus, which would otherwise
        // leave a first entry.
        createInputManagers();
        root = std::make_unique<Panel>("root", nullptr, UIRect(0, 0, 800, 480));
        a = std::make_unique<Probe>("A", root.get(), UIRect(10, 10, 100, 100));
        b = std::make_unique<Probe>("B", root.get(), UIRect(300, 10, 400, 100));
        root->addChild(a.get());
        root->addChild(b.get());
        setInputRoot(root.get());
        journal.clear();
    }
    // Runs before the fixture's members are destroyed, so the controls outlive both managers.
    void TearDown() override { deleteInputManagers(); }
    // Declared before the probes, which are built with it as their listener, and therefore
    // destroyed after them.
    std::unique_ptr<Panel> root;
    std::unique_ptr<Probe> a, b;
};

using Journal = std::vector<std::string>;

TEST_F(ControlTreeTest, PressOutsideEveryControlThenSlideOntoOnePressesIt)
{
    // An inset root: the gap between the buttons belongs to nobody.
    root->rect.set(0, 0, 0, 0);
    inputManager->dispatchTouchDown(0, 200, 50);
    EXPECT_TRUE(journal.empty());
    // Active without a capture: the pointer is down, and a later move may still press a control.
    EXPECT_TRUE(inputManager->pointers[0].active);
    inputManager->dispatchTouchMove(0, 50, 50);
    EXPECT_EQ(journal, (Journal {"A:down(50,50)"}));
    EXPECT_EQ(inputManager->pointers[0].captured, a.get());
    EXPECT_EQ(a->pointer, 0);
    EXPECT_FLOAT_EQ(a->pressX, 50);
}

TEST_F(ControlTreeTest, RefusedPressKeepsFocusButGetsNoMovesOrRelease)
{
    a->acceptDown = false;
    a->focusable = true;
    inputManager->dispatchTouchDown(3, 50, 50);
    // The focus moves even though the control then turns the press down.
    EXPECT_EQ(focusManager->focused, a.get());
    EXPECT_EQ(inputManager->pointers[3].captured, nullptr);
    journal.clear();
    inputManager->dispatchTouchMove(3, 60, 60);
    inputManager->dispatchTouchUp(3, 60, 60);
    // The move finds no capture and presses again; the refusal again leaves no capture.
    EXPECT_EQ(journal, (Journal {"A:down(60,60)"}));
}

TEST_F(ControlTreeTest, RefusedMoveEndsThePressAndTheNextMovePressesWhatIsUnder)
{
    a->acceptMove = false;
    inputManager->dispatchTouchDown(0, 50, 50);
    // A refuses this move and gets its release at the same point; only the next move, at x = 330,
    // looks for a control underneath and finds B.
    inputManager->dispatchTouchMove(0, 320, 50);
    inputManager->dispatchTouchMove(0, 330, 50);
    inputManager->dispatchTouchUp(0, 330, 50);
    EXPECT_EQ(journal, (Journal {"A:down(50,50)", "A:move(320,50)", "A:up(320,50)", "B:down(330,50)", "B:up(330,50)"}));
    EXPECT_FALSE(a->pressed);
    EXPECT_FALSE(b->pressed);
}

TEST_F(ControlTreeTest, MovesAndReleasesOfAnInactivePointerAreIgnored)
{
    inputManager->dispatchTouchMove(1, 50, 50);
    inputManager->dispatchTouchUp(1, 50, 50);
    inputManager->dispatchTouchDown(40, 50, 50); // outside 0..31
    EXPECT_TRUE(journal.empty());
}

TEST_F(ControlTreeTest, CaptureFollowsThePointerOutsideTheControl)
{
    inputManager->dispatchTouchDown(0, 50, 50);
    // x = 350 is over B, which must not hear of it while A holds the capture.
    inputManager->dispatchTouchMove(0, 350, 50);
    inputManager->dispatchTouchUp(0, 350, 50);
    EXPECT_EQ(journal, (Journal {"A:down(50,50)", "A:move(350,50)", "A:up(350,50)"}));
}

TEST_F(ControlTreeTest, CancelEndsEveryPressAtItsLastPositionThenLeavesTheHover)
{
    inputManager->dispatchHover(320, 20);
    inputManager->dispatchTouchDown(0, 50, 50);
    inputManager->dispatchTouchDown(2, 350, 60);
    inputManager->dispatchTouchMove(2, 355, 61);
    journal.clear();
    cancelAllTouches();
    // Presses end in pointer order, 0 then 2, each at its own last position. B's leave carries
    // pointer 0's (50,50), not the hover position (320,20).
    EXPECT_EQ(journal, (Journal {"A:up(50,50)", "B:up(355,61)", "B:leave(50,50)"}));
    for (const auto& p : inputManager->pointers)
        EXPECT_FALSE(p.active);
}

// A control's release tells a pointer let go from one ended under it (a cancel, a new root).
TEST_F(ControlTreeTest, AnEndedPressIsToldApartFromARelease)
{
    struct Watcher final : Probe {
        using Probe::Probe;
        bool onTouchUp(int p, float x, float y) override
        {
            // Read during the call, because the flag is down again once the presses have been
            // ended.
            ended.push_back(inputManager->endingPointers);
            return Probe::onTouchUp(p, x, y);
        }
        std::vector<bool> ended;
    } watcher("W", root.get(), UIRect(500, 10, 600, 100));
    root->addChild(&watcher);
    Dialog dialog("D", root.get());
    inputManager->dispatchTouchDown(0, 550, 50);
    inputManager->dispatchTouchUp(0, 550, 50);
    inputManager->dispatchTouchDown(0, 550, 50);
    cancelAllTouches();
    inputManager->dispatchTouchDown(1, 550, 50);
    dialog.show();
    // A plain release, a cancel, and a press ended by a dialog that becomes the input root.
    EXPECT_EQ(watcher.ended, (std::vector<bool> {false, true, true}));
    EXPECT_FALSE(inputManager->endingPointers);
    dialog.close();
    // The watcher is a local, so root has to let go of it before it is destroyed.
    root->children.pop_back();
}

TEST_F(ControlTreeTest, HoverOrderEnterMoveLeave)
{
    // The first hover on a control makes two calls, enter and then hover, with the same point.
    inputManager->dispatchHover(50, 50);
    inputManager->dispatchHover(60, 50);
    inputManager->dispatchHover(200, 50); // the root's own rect: the root becomes hovered
    root->rect.set(0, 0, 0, 0);
    inputManager->dispatchHover(210, 50); // nothing hit: nothing changes
    inputManager->dispatchHover(350, 50);
    EXPECT_EQ(journal, (Journal {"A:enter(50,50)", "A:hover(50,50)", "A:hover(60,50)", "A:leave(200,50)",
                                 "B:enter(350,50)", "B:hover(350,50)"}));
    EXPECT_EQ(inputManager->hovered, b.get());
}

TEST_F(ControlTreeTest, HoverOntoEmptySpaceSendsNoLeave)
{
    root->rect.set(0, 0, 0, 0);
    inputManager->dispatchHover(50, 50);
    // The gap leaves A hovered; it hears its leave only when B is reached, with the point over B.
    inputManager->dispatchHover(200, 50);
    inputManager->dispatchHover(350, 50);
    EXPECT_EQ(journal,
              (Journal {"A:enter(50,50)", "A:hover(50,50)", "A:leave(350,50)", "B:enter(350,50)", "B:hover(350,50)"}));
}

TEST_F(ControlTreeTest, WheelReachesEveryChildWhereverItHappened)
{
    // (700, 400) lies over neither probe; the wheel goes to the children in the order they were
    // added.
    inputManager->dispatchWheel(-1, 700, 400);
    EXPECT_EQ(journal, (Journal {"A:wheel-1", "B:wheel-1"}));
}

TEST_F(ControlTreeTest, PressMovesTheFocusToTheFirstFocusableAncestor)
{
    Panel group("G", root.get(), UIRect(500, 0, 700, 200));
    Probe inner("I", &group, UIRect(510, 10, 520, 20));
    group.addChild(&inner);
    root->addChild(&group);
    b->focusable = true;
    inputManager->dispatchTouchDown(0, 350, 50);
    EXPECT_EQ(focusManager->focused, b.get());
    inputManager->dispatchTouchUp(0, 350, 50);
    journal.clear();
    // Neither the inner probe nor its group can take focus: the walk stops at the root.
    inputManager->dispatchTouchDown(0, 515, 15);
    EXPECT_EQ(focusManager->focused, root.get());
    EXPECT_EQ(journal, (Journal {"B:lost", "root:gained", "I:down(515,15)"}));
    inputManager->dispatchTouchUp(0, 515, 15);
    root->children.pop_back();
}

TEST_F(ControlTreeTest, KeysClimbTheListenerChainUntilHandled)
{
    // Neither control is added to root: keys follow the listener links, F to G to root, and do not
    // need the child lists.
    Panel group("G", root.get(), UIRect(500, 0, 700, 200));
    Probe field("F", &group, UIRect(510, 10, 520, 20));
    field.focusable = true;
    focusManager->setFocus(&field);
    journal.clear();
    focusManager->keyPress('x');
    EXPECT_EQ(journal, (Journal {"F:key120", "G:key120", "root:key120"}));
    // The key counts as held although no control handled it.
    EXPECT_TRUE(focusManager->isKeyDown('x'));
    field.handlesKeys = true;
    journal.clear();
    focusManager->keyPress(KEY_CTRL);
    EXPECT_EQ(journal, (Journal {"F:key512"}));
    // Takes the focus off the local field before it goes out of scope.
    focusManager->killFocus(&field);
}

TEST_F(ControlTreeTest, AfterFocusLossKeysReachNothingAndMarksAreCleared)
{
    a->focusable = true;
    inputManager->dispatchTouchDown(0, 50, 50);
    inputManager->dispatchTouchUp(0, 50, 50);
    focusManager->keyPress(KEY_SHIFT);
    focusManager->keyPress('a');
    journal.clear();
    focusManager->clearFocus();
    // The focus passes through root on its way to nothing, so root notes a gain and the holder
    // still ends up null.
    EXPECT_EQ(journal, (Journal {"A:lost", "root:gained"}));
    EXPECT_EQ(focusManager->focused, nullptr);
    EXPECT_FALSE(focusManager->isKeyDown(KEY_SHIFT));
    EXPECT_FALSE(focusManager->isKeyDown('a'));
    journal.clear();
    focusManager->keyPress('q');
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(focusManager->isKeyDown('q'));
    // Killing a focus that nobody holds is safe.
    focusManager->killFocus(a.get());
    EXPECT_TRUE(journal.empty());
}

TEST_F(ControlTreeTest, TabSteps)
{
    struct Case {
        const char* name;
        std::vector<bool> focusable;
        int focusedBefore; // index into the fields, -1 none
        const char* focusedAfter;
        // The focus first returns to the root (killFocus), then moves on from it (setFocus).
        Journal calls;
    };
    const Case cases[] = {
        {"two fields, only the focused one focusable: the root keeps the focus",
         {true, false},
         0,
         "root",
         {"F0:lost", "root:gained"}},
        {"one focusable field: it loses the focus and gets it back",
         {true},
         0,
         "F0",
         {"F0:lost", "root:gained", "root:lost", "root:gained", "F0:gained"}},
        {"next focusable after the current, wrapping",
         {true, false, true},
         2,
         "F0",
         {"F2:lost", "root:gained", "root:lost", "root:gained", "F0:gained"}},
        {"nothing focused: the first focusable from the start",
         {false, true},
         -1,
         "F1",
         {"root:lost", "root:gained", "root:lost", "root:gained", "F1:gained"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Probe>> fields;
        // The fields of the previous pass are gone, so no pointer to them may remain in root.
        root->tabOrder.clear();
        root->currentTabItem = nullptr;
        for (size_t i = 0; i < c.focusable.size(); ++i) {
            fields.push_back(std::make_unique<Probe>("F" + std::to_string(i), root.get(), UIRect()));
            fields.back()->focusable = c.focusable[i];
            root->tabOrder.push_back(fields.back().get());
        }
        // The cast is needed because Probe* and Panel* have no common type for the conditional
        // operator.
        focusManager->setFocus(c.focusedBefore >= 0 ? static_cast<UIControl*>(fields[size_t(c.focusedBefore)].get())
                                                    : root.get());
        journal.clear();
        root->focusNext();
        ASSERT_NE(focusManager->focused, nullptr);
        // A failed cast means that the focus is on root, which is a Panel.
        const auto* named = dynamic_cast<Probe*>(focusManager->focused);
        EXPECT_EQ(named ? named->name : std::string("root"), c.focusedAfter);
        EXPECT_EQ(journal, c.calls);
        // Moves the focus off the fields before they are destroyed at the end of the pass.
        focusManager->setFocus(root.get());
    }
}

TEST_F(ControlTreeTest, ShowingADialogEndsTheHeldPressAndTheReleaseReachesNobody)
{
    Dialog dialog("D", root.get());
    inputManager->dispatchTouchDown(0, 50, 50);
    inputManager->dispatchTouchMove(0, 55, 52);
    journal.clear();
    dialog.show();
    EXPECT_EQ(inputManager->inputRoot, &dialog);
    EXPECT_EQ(focusManager->focused, &dialog);
    inputManager->dispatchTouchUp(0, 60, 60);
    // The press ends at its last known point (55,52), before the focus changes hands; the release
    // at (60,60) finds no active pointer and leaves no entry.
    EXPECT_EQ(journal, (Journal {"A:up(55,52)", "root:lost", "D:gained"}));
    // Modal: the screen beneath gets no press.
    journal.clear();
    inputManager->dispatchTouchDown(0, 50, 50);
    EXPECT_TRUE(journal.empty());
    inputManager->dispatchTouchUp(0, 50, 50);
    dialog.close();
}

TEST_F(ControlTreeTest, DialogsNestAndCloseBackInOrderReportingOnce)
{
    Dialog first("D1", root.get());
    Dialog second("D2", root.get());
    // Closing a dialog that is not shown does nothing, here and once more at the end.
    first.close();
    EXPECT_TRUE(journal.empty());
    first.show();
    second.show();
    // The second dialog covers the first, not root, which is what lets them close back one by one
    // although both report to root.
    EXPECT_EQ(second.coveredRoot, &first);
    journal.clear();
    second.close();
    EXPECT_EQ(inputManager->inputRoot, &first);
    first.close();
    EXPECT_EQ(inputManager->inputRoot, root.get());
    first.close();
    // Focus goes back to the covered root before the listener hears of the close.
    EXPECT_EQ(journal, (Journal {"D2:lost", "D1:gained", "root:event2", "D1:lost", "root:gained", "root:event2"}));
}

TEST_F(ControlTreeTest, ADeletedControlIsForgottenByBothManagers)
{
    auto doomed = std::make_unique<Probe>("X", root.get(), UIRect(500, 300, 600, 400));
    doomed->focusable = true;
    root->addChild(doomed.get());
    inputManager->dispatchHover(550, 350);
    inputManager->dispatchTouchDown(0, 550, 350);
    ASSERT_EQ(inputManager->pointers[0].captured, doomed.get());
    // Taken out of the child list first, since root would otherwise keep a pointer to a destroyed
    // control.
    root->children.pop_back();
    doomed.reset();
    EXPECT_EQ(inputManager->pointers[0].captured, nullptr);
    EXPECT_EQ(inputManager->hovered, nullptr);
    // Unlike killFocus, deletion leaves the focus with nobody instead of handing it to root.
    EXPECT_EQ(focusManager->focused, nullptr);
    journal.clear();
    // None of these calls may touch the deleted probe; with no capture or focus left there is
    // nobody to call.
    inputManager->dispatchTouchUp(0, 550, 350);
    focusManager->keyPress('k');
    cancelAllTouches();
    EXPECT_TRUE(journal.empty());
}

TEST(DialogCloseButtonTint, FollowsThePanelBrightness)
{
    applyTheme(false, THEME_DEFAULT_HUE);
    RgbaColor dark = UIDialog::closeButtonTint();
    EXPECT_FLOAT_EQ(dark.r, themePalette[THEME_CLOSE_TINT_DARK_PANEL].r);
    // The palette alpha is scaled by 0.66, while red is taken as it is.
    EXPECT_FLOAT_EQ(dark.a, 0.66f * themePalette[THEME_CLOSE_TINT_DARK_PANEL].a);
    applyTheme(true, THEME_DEFAULT_HUE);
    RgbaColor light = UIDialog::closeButtonTint();
    EXPECT_FLOAT_EQ(light.r, themePalette[THEME_CLOSE_TINT_BRIGHT_PANEL].r);
    // Puts the dark default back, because the palette is shared with other tests.
    applyTheme(false, THEME_DEFAULT_HUE);
}

TEST(UIRectTest, CentreAndInclusiveContainment)
{
    UIRect r(10, 20, 30, 60);
    // The copy must carry the centre along, not just the edges: (10 + 30) / 2 = 20 and (20 + 60) /
    // 2 = 40.
    UIRect copy = r;
    EXPECT_FLOAT_EQ(copy.cx, 20);
    EXPECT_FLOAT_EQ(copy.cy, 40);
    EXPECT_TRUE(r.contains(10, 20));
    // Right and bottom edges belong to the rectangle, so neighbours that share an edge both
    // contain it.
    EXPECT_TRUE(r.contains(30, 60));
    EXPECT_FALSE(r.contains(30.01f, 40));
}

} // namespace
