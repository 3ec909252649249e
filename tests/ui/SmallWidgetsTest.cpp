// The leaf controls: selector states and hit area, long presses, click rectangles and their
// bound flag, the latch, the scrollbar, double taps and the dialogs' close button.
#include <GL/gl.h>

#include <gtest/gtest.h>

#include "tests/ui/WidgetTestSupport.h"
#include "ui/DoubleTapDetector.h"
#include "ui/Texture.h"
#include "ui/UIClickRect.h"
#include "ui/UIDialog.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UITextBox.h"
#include "ui/UIToolbar.h"
#include "ui/UIVerticalScrollbar.h"
#include "ui/WidgetClock.h"

using namespace widget_test;

namespace {

class SmallWidgetsTest : public WidgetTest { };

TEST_F(SmallWidgetsTest, SelectorClicksWrapAndSetValueClamps)
{
    UIImageSelector s(&listener, 400, 300, 100, 40);
    s.stateCount = 3;
    // From state 0 the clicks give 1, 2, 0 and 1, with a report for each.
    for (int i = 0; i < 4; ++i)
        s.onTouchDown(0, 400, 300), s.onTouchUp(0, 400, 300);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 4);
    EXPECT_EQ(s.state, 1);

    // A fraction is cut off, so 1.5 gives state 1, and the result is held to 0 to 2. 1e30 does not
    // fit an int, so it has to be limited before the conversion, which would be undefined. The
    // third case is silent because reportOnSet is off.
    struct Case {
        float value;
        bool report;
        int state;
        int reports;
    } cases[] = {{7.9f, true, 2, 1}, {-1, true, 0, 1}, {1.5f, false, 1, 0}, {1e30f, true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        listener.reports.clear();
        s.reportOnSet = c.report;
        s.setValue(c.value);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.getValue(), float(c.state));
        EXPECT_EQ(int(listener.reports.size()), c.reports);
    }
}

TEST_F(SmallWidgetsTest, SelectorHitAreaIsTenPercentLarger)
{
    UIImageSelector s(&listener, 400, 300, 100, 40);
    // The half sizes of 50 and 20 grow to 55 and 22: 52.5 and 21 units from the centre hit, 57.5
    // and 23 miss. A hidden or disabled selector is not hit even at its centre.
    struct Case {
        float x, y;
        bool visible, enabled, hit;
    } cases[] = {
        {400 + 1.05f * 50, 300, true, true, true},
        {400 + 1.15f * 50, 300, true, true, false},
        {400, 300 - 1.05f * 20, true, true, true},
        {400, 300 - 1.15f * 20, true, true, false},
        {400, 300, false, true, false},
        {400, 300, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " visible " << c.visible << " enabled " << c.enabled);
        s.visible = c.visible;
        s.setEnabled(c.enabled);
        EXPECT_EQ(s.hitTest(0, c.x, c.y) == &s, c.hit);
    }
}

TEST_F(SmallWidgetsTest, SelectorClickOnReleaseAndDisabledAlpha)
{
    UIImageSelector s(&listener, 400, 300, 100, 40);
    s.stateCount = 2;
    s.clickOnRelease = 1;
    s.onTouchDown(0, 400, 300);
    EXPECT_TRUE(listener.reports.empty());
    // With clickOnRelease the press reports nothing and the release counts even far outside the
    // selector.
    s.onTouchUp(0, 700, 500); // wherever the pointer is
    EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
    // Disabling takes alphaFactor from disabledAlpha, enabling puts it back to 1.
    s.disabledAlpha = 0.3f;
    s.setEnabled(false);
    EXPECT_FLOAT_EQ(s.alphaFactor, 0.3f);
    s.setEnabled(true);
    EXPECT_FLOAT_EQ(s.alphaFactor, 1);
    s.setCaption(std::string(80, 'x').c_str(), 20, {1, 1, 1, 1});
    EXPECT_EQ(s.caption.size(), 63u);
}

TEST_F(SmallWidgetsTest, OwnTextureIsBoundOnlyForTheImage)
{
    GLuint names[2];
    glGenTextures(2, names);
    forgetBoundTexture();
    bindTexture(names[0]); // the atlas
    UIImageSelector s(&listener, 400, 300, 100, 40);
    s.ownTexture = names[1];
    s.useOwnTexture = 1;
    s.overlay = 1;
    s.cornerW = s.cornerH = 16;
    s.draw();
    // Drawing binds the selector's own texture for the image; afterwards the atlas must be bound
    // again, as whatever is drawn next may rely on it.
    EXPECT_EQ(currentTexture(), names[0]);
    // The names are about to be deleted and GL may hand them out again, so no remembered binding
    // may outlive them.
    forgetBoundTexture();
    glDeleteTextures(2, names);
}

TEST_F(SmallWidgetsTest, SelectorLongPressOnceOrEveryFrame)
{
    for (bool once : {true, false}) {
        SCOPED_TRACE(once ? "once" : "every frame");
        Recorder r;
        UIImageSelector s(&r, 400, 300, 100, 40);
        s.longPressEnabled = 1;
        s.longPressOnce = once;
        setWidgetTimeForTests(0);
        s.onTouchDown(0, 400, 300);
        // The press is at 0, and the long press falls due between 0.70 and 0.76. It is noticed
        // while drawing, so the last three frames report in the repeating mode and the first of
        // them alone in the other.
        for (double t : {0.70, 0.76, 0.80, 1.00}) {
            setWidgetTimeForTests(t);
            s.draw();
        }
        EXPECT_EQ(r.count(EVENT_LONG_PRESS), once ? 1 : 3);
        s.onTouchUp(0, 400, 300);
        setWidgetTimeForTests(2.0);
        s.draw();
        EXPECT_EQ(r.count(EVENT_LONG_PRESS), once ? 1 : 3); // nothing once released
    }
}

TEST_F(SmallWidgetsTest, ClickRectFlashAndLongPress)
{
    UIClickRect c(&listener);
    c.rect.set(100, 100, 200, 130);
    c.longPressEnabled = 1;
    setWidgetTimeForTests(10);
    EXPECT_TRUE(c.onTouchDown(0, 150, 110));
    EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
    EXPECT_FLOAT_EQ(c.flashValue, 4.0f);
    frameDelta = 0.05f;
    c.draw();
    EXPECT_FLOAT_EQ(c.flashValue, 2.0f);
    // The press was at 10: 1.125 s is still too short and 1.2 s is enough. The two later frames
    // must not report again, although the rectangle is still held.
    for (double t : {11.0, 11.125, 11.2, 12.5, 13.0}) {
        setWidgetTimeForTests(t);
        c.draw();
        EXPECT_EQ(listener.count(EVENT_LONG_PRESS), t < 11.2 ? 0 : 1) << t;
    }
    EXPECT_FLOAT_EQ(c.flashValue, UIClickRect::FLASH_REST);
    c.enabled = 0;
    EXPECT_EQ(c.hitTest(0, 150, 110), nullptr);
}

TEST_F(SmallWidgetsTest, ClickRectBoundFlagHysteresis)
{
    // The values are fed in one after another, and the direction from the previous one decides.
    // Rising, 0.95 is not enough and 0.99 sets the flag. Falling, 0.92 after 0.95 sets it, 0.05
    // clears it and 0.3 changes nothing. A first value has no direction, so it leaves the flag
    // alone even at 0.995 or 0.005. A report goes out when the flag changes.
    struct Case {
        const char* why;
        bool start;
        std::vector<float> values;
        bool end;
        int reports;
    } cases[] = {
        {"rising clear stays clear", false, {0.2f, 0.5f, 0.95f}, false, 0},
        {"0.99 turns it on", false, {0.2f, 0.5f, 0.95f, 0.99f}, true, 1},
        {"a fall at 0.9 or more turns it on", false, {0.2f, 0.5f, 0.95f, 0.92f}, true, 1},
        {"a set flag falls off at 0.1 after turning", true, {0.8f, 0.05f}, false, 1},
        {"a set flag stays above 0.1", true, {0.8f, 0.3f}, true, 0},
        {"a first call never flips a clear flag", false, {0.995f}, false, 0},
        {"a first call never flips a set flag", true, {0.005f}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Recorder r;
        bool flag = c.start;
        UIClickRect rect(&r);
        // The rectangle works on the caller's variable through this pointer, so the flag is
        // declared first and outlives it.
        rect.boundFlag = &flag;
        EXPECT_EQ(rect.getValueKind(), 2);
        for (float v : c.values)
            rect.setValue(v);
        EXPECT_EQ(flag, c.end);
        EXPECT_EQ(rect.getValue(), c.end ? 1.0f : 0.0f);
        EXPECT_EQ(r.count(EVENT_CHANGED), c.reports);
    }
}

TEST_F(SmallWidgetsTest, ClickRectPressTogglesBoundFlag)
{
    bool flag = false;
    UIClickRect rect(&listener);
    rect.rect.set(0, 0, 10, 10);
    rect.boundFlag = &flag;
    rect.onTouchDown(0, 5, 5);
    EXPECT_TRUE(flag);
    rect.onTouchDown(0, 5, 5);
    EXPECT_FALSE(flag);
}

TEST_F(SmallWidgetsTest, LatchReportsOnlyAtTheEnd)
{
    UILatch latch(&listener);
    latch.setGeometry(400, 325.4f, 176, 13.6f, 18.4f);
    // The travel is the width of 176 less 18.4 at either end, from 330.4 to 469.6. So 466.8 is
    // 136.4 / 139.2 = 0.98, which is not the end and reports nothing; 100 is held at 0. The report
    // comes from the move that reaches 1, and any release takes the latch back to 0.
    struct Case {
        float x;
        float value;
        bool reports;
    } cases[] = {{469.6f, 1.0f, true}, {466.8f, 0.98f, false}, {330.4f, 0, false}, {100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        listener.reports.clear();
        latch.onTouchDown(0, 331, 325);
        EXPECT_TRUE(listener.reports.empty()); // a press alone never reports
        latch.onTouchMove(0, c.x, 325);
        EXPECT_NEAR(latch.getValue(), c.value, 1e-3);
        EXPECT_EQ(listener.count(EVENT_CHANGED), c.reports ? 1 : 0);
        latch.onTouchUp(0, c.x, 325);
        EXPECT_EQ(latch.getValue(), 0);
    }
    // The highlight goes through 0, 1 and 2 and has started again at 0 by 0.8.
    EXPECT_EQ(UILatch::highlightedChevron(0.1), 0);
    EXPECT_EQ(UILatch::highlightedChevron(0.3), 1);
    EXPECT_EQ(UILatch::highlightedChevron(0.6), 2);
    EXPECT_EQ(UILatch::highlightedChevron(0.8), 0);
}

TEST_F(SmallWidgetsTest, ScrollbarValueFromPress)
{
    UIVerticalScrollbar bar(&listener);
    bar.rect.set(500, 100, 520, 300);
    bar.trackWidth = 10;
    struct Case {
        // The value comes from where the press lands. The ends of the bar lie outside the travel,
        // so 100 and 110 both give 0 and 295 already gives 1.
        float y, value;
    } cases[] = {{110, 0}, {200, 0.5f}, {295, 1}, {100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        bar.onTouchDown(0, 510, c.y);
        EXPECT_FLOAT_EQ(bar.getValue(), c.value);
        bar.onTouchUp(0, 510, c.y);
    }
    EXPECT_EQ(listener.count(EVENT_CHANGED), 4);
    bar.onTouchDown(0, 600, 200); // outside: accepted and ignored
    EXPECT_EQ(listener.count(EVENT_CHANGED), 4);
    bar.setValue(3);
    EXPECT_EQ(bar.getValue(), 1);
    // A bar 20 units high leaves nothing to divide the press by; the value goes from 1 to 0
    // instead of becoming NaN.
    bar.rect.set(500, 100, 520, 120); // no travel left
    bar.onTouchDown(0, 510, 110);
    EXPECT_EQ(bar.getValue(), 0);
}

TEST_F(SmallWidgetsTest, DoubleTap)
{
    // dt is the time between the presses and dx the distance. Both must be under their limits, the
    // pointer must be the same, and exactly 5 units is already too far. A dt of 0 is refused, so
    // one press checked twice is not a double tap.
    struct Case {
        const char* why;
        double dt;
        int pointer;
        float dx;
        bool isDouble;
    } cases[] = {
        {"0.2 s, 3 units", 0.2, 0, 3, true},   {"0.4 s apart", 0.4, 0, 3, false},
        {"another pointer", 0.2, 1, 3, false}, {"exactly the tolerance", 0.2, 0, 5, false},
        {"the same instant", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DoubleTapDetector d;
        setWidgetTimeForTests(5);
        EXPECT_FALSE(d.check(0, 100, 100)); // the first press ever
        setWidgetTimeForTests(5 + c.dt);
        EXPECT_EQ(d.check(c.pointer, 100 + c.dx, 100), c.isDouble);
    }
    DoubleTapDetector fresh;
    // A detector that started out with a press at time 0 and position 0, 0 would take this one for
    // the second, as 0.1 s and no distance are within the limits.
    setWidgetTimeForTests(0.1);
    EXPECT_FALSE(fresh.check(0, 0, 0)); // early in the program, at the origin
}

TEST_F(SmallWidgetsTest, DoubleTapCountsWhenThePressesHappenedNotWhenTheyAreHandled)
{
    // Each press: when it happened (the event's time; < 0: none, a press the program makes) and
    // when it is handled (the widgets' clock).
    struct Press {
        double happened, handled;
    };
    // The gap between the happened times decides: 5.0 and 5.2 are a pair although handled 0.9 s
    // apart, while 5.0 and 5.5 are not, even when handled in the same pass. Without an event time
    // the handled times take their place, so 5.2 is a pair and 5.4 is not.
    struct Case {
        const char* why;
        Press first, second;
        bool isDouble;
    } cases[] = {
        {"a quick pair, the second handled 0.9 s late", {5.0, 5.0}, {5.2, 5.9}, true},
        {"a quick pair, both handled a second late", {5.0, 6.0}, {5.2, 6.5}, true},
        {"a slow pair handled 10 ms apart", {5.0, 5.6}, {5.5, 5.61}, false},
        {"a slow pair handled in the same pass", {5.0, 5.6}, {5.5, 5.6}, false},
        {"one instant, handled apart", {5.0, 5.0}, {5.0, 5.1}, false},
        {"presses without an event time", {-1, 5.0}, {-1, 5.2}, true},
        {"slow presses without an event time", {-1, 5.0}, {-1, 5.4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DoubleTapDetector d;
        bool answers[2] = {};
        const Press presses[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            setWidgetTimeForTests(presses[i].handled);
            if (presses[i].happened < 0) {
                answers[i] = d.check(0, 100, 100);
            } else {
                // The event time holds while this object lives, so the check has to run inside the
                // same block.
                const WidgetEventTimeScope eventTime(presses[i].happened);
                answers[i] = d.check(0, 100, 100);
            }
        }
        EXPECT_FALSE(answers[0]);
        EXPECT_EQ(answers[1], c.isDouble);
    }
}

TEST_F(SmallWidgetsTest, EventTimeScopesNestAndEndBackOnTheWidgetClock)
{
    setWidgetTimeForTests(7);
    {
        const WidgetEventTimeScope outer(3);
        {
            const WidgetEventTimeScope inner(4);
            EXPECT_EQ(widgetEventTime(), 4);
        }
        // Ending the inner scope brings back the outer time, not the clock; with both gone, the
        // clock's 7 shows again.
        EXPECT_EQ(widgetEventTime(), 3);
    }
    EXPECT_EQ(widgetEventTime(), 7);
}

TEST_F(SmallWidgetsTest, ToolbarSwallowsAndTextBoxIsNeverHit)
{
    UIToolbar bar(&listener);
    bar.rect.set(0, 0, 800, 40);
    bar.visible = 0;
    // The toolbar is hit although it is not visible, with its lower edge at 40 still inside.
    // Events that reach it end there: onEvent returns true and the listener hears nothing.
    EXPECT_EQ(bar.hitTest(0, 400, 40), &bar);
    EXPECT_EQ(bar.hitTest(0, 400, 41), nullptr);
    EXPECT_TRUE(bar.onEvent(&bar, EVENT_CHANGED, 0));
    EXPECT_TRUE(listener.reports.empty());
    UITextBox box(&listener);
    box.rect.set(0, 0, 100, 20);
    box.setText(std::string(300, 'a').c_str());
    EXPECT_EQ(box.text.size(), 255u);
    EXPECT_EQ(box.hitTest(0, 50, 10), nullptr);
}

TEST_F(SmallWidgetsTest, DialogCloseButtonIsAnImageButton)
{
    struct Plain : UIDialog {
        using UIDialog::UIDialog;
    } dialog(&listener);
    ASSERT_NE(dialog.closeButton, nullptr);
    // Stops the test here if there are no children, since the next line reads the first one.
    ASSERT_FALSE(dialog.children.empty());
    EXPECT_EQ(dialog.children[0], dialog.closeButton);
    EXPECT_EQ(dialog.closeButton->cx, 775);
    EXPECT_EQ(dialog.closeButton->cy, 25);
    EXPECT_EQ(dialog.closeButton->halfWidth, 21);
    EXPECT_EQ(dialog.closeButton->stateCount, 1);
    EXPECT_FLOAT_EQ(dialog.closeButton->u1, 0.875f);
    EXPECT_FLOAT_EQ(dialog.closeButton->frameHeight, 0.25f);
    dialog.draw();
    const RgbaColor tint = UIDialog::closeButtonTint();
    EXPECT_EQ(dialog.closeButton->tint.a, tint.a);
    // The button lies on the dialog and must win over it, or a press on it would go to the dialog
    // itself.
    EXPECT_EQ(dialog.hitTest(0, 775, 25), dialog.closeButton);
}

} // namespace
