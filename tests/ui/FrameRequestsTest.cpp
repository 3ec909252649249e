// What keeps the frame loop drawing: the latest deadline asked for wins, from any thread, and
// each toolkit control that moves by itself asks for frames while it moves and stops when it
// rests.
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FixedWidgetTime.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/FrameRequests.h"
#include "ui/TextFieldEditing.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UILatch.h"
#include "ui/UINumericEdit.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyList.h"
#include "ui/UISoftKB.h"

using namespace widget_test;

namespace {

// Checks two separate kinds of request kept by the frame loop: a deadline up to which frames are
// drawn without pause, where the latest wins, and a single frame due at some moment, where the
// earliest wins. The tests fix the widget clock, clear the requests, ask directly or draw a
// control, and then read back what was asked. Requests and clock are shared by the whole process,
// so they are cleared before each measurement and a real clock is put back where a test replaced
// it by hand.
TEST(FrameRequestsTest, TheLatestDeadlineWinsAndNothingIsAskedByANonPositiveTime)
{
    clearFrameRequests();
    setWidgetTimeForTests(100);
    EXPECT_FALSE(framesRequestedAt(100));
    requestFrames(0.5);
    requestFrames(0.2); // an earlier deadline does not shorten the later one
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 100.5);
    EXPECT_TRUE(framesRequestedAt(100.49));
    // The deadline itself is outside the span: 100.49 still gets frames, 100.5 does not.
    EXPECT_FALSE(framesRequestedAt(100.5));
    requestFrames(0);
    requestFrames(-3);
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 100.5);
    // At 100 the next frame falls before the standing deadline of 100.5 and leaves it alone. At
    // 101 that deadline has passed, so the same call sets a new one.
    requestNextFrame();
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 100.5);
    setWidgetTimeForTests(101);
    requestNextFrame();
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 101 + NEXT_FRAME_SECONDS);
    clearFrameRequests();
    EXPECT_FALSE(framesRequestedAt(0));
    useRealWidgetTime();
}

TEST(FrameRequestsTest, AFrameAskedForLaterIsTheEarliestAskedAndAnyDrawServesIt)
{
    clearFrameRequests();
    setWidgetTimeForTests(50);
    EXPECT_LT(frameDueAt(), 0) << "none asked";
    requestFrameAfter(0.1);
    requestFrameAfter(0.3); // a later one does not put the earlier off
    EXPECT_DOUBLE_EQ(frameDueAt(), 50.1);
    requestFrameAfter(0.02);
    EXPECT_DOUBLE_EQ(frameDueAt(), 50.02);
    // A negative delay counts as none: the frame is due at 50, the present time, and not at 49.
    requestFrameAfter(-1); // at once: the next pass
    EXPECT_DOUBLE_EQ(frameDueAt(), 50);
    EXPECT_FALSE(framesRequestedAt(50)) << "one frame, not frames";
    takeFrameDue();
    EXPECT_LT(frameDueAt(), 0) << "the pass that drew served it";
    // Asked for again so that clearing is seen to drop a single due frame as well as the deadline.
    requestFrameAfter(0.1);
    clearFrameRequests();
    EXPECT_LT(frameDueAt(), 0);
    useRealWidgetTime();
}

TEST(FrameRequestsTest, WorkerThreadsAskingAtOnceLeaveTheLatestDeadline)
{
    clearFrameRequests();
    setWidgetTimeForTests(10);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([t] {
            // Worker t asks for 8.000 + t/1000 seconds first and rises in steps of 0.008, so the
            // eight sequences interleave without a repeated value. The largest is i = 1000, t = 7:
            // (8000 + 7) / 1000 = 8.007. An update lost between threads could leave a smaller
            // deadline.
            for (int i = 1; i <= 1000; ++i)
                requestFrames(double(i * 8 + t) / 1000);
        });
    // All workers must have finished before the deadline is read, or the largest request might
    // still be on its way.
    for (std::thread& w : workers)
        w.join();
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 10 + 8007.0 / 1000);
    clearFrameRequests();
    useRealWidgetTime();
}

class ControlFramesTest : public WidgetTest { };

// Progress stays at one half, so the job never reaches its end while the dialog is drawn.
struct Job : ProgressMonitorable {
    float getProgress() override { return 0.5f; }
    void cancel() override { }
};

// Each control drawn once moving and once at rest, the requests cleared before each draw.
TEST_F(ControlFramesTest, AControlAsksForFramesWhileItMovesAndNotAtRest)
{
    UIClickRect clickRect(&listener);
    clickRect.rect.set(100, 100, 200, 130);
    clickRect.longPressEnabled = 1;
    UIImageSelector selector(&listener, 400, 300, 100, 40);
    selector.longPressEnabled = 1;
    UIEditCtrl field(&listener);
    field.rect.set(100, 50, 300, 80);
    field.textSize = 20;
    field.setText("abc");
    UILatch latch(&listener);
    UIPropertyList list(&listener, "x");
    UIPropertyListPopup& popup = *list.popup;
    Job job;
    UIProgressDialog progress(&listener, &job);

    // The closures hold the controls by reference, and resting undoes what moving did, so each
    // case leaves its control quiet before the next one starts.
    struct Case {
        const char* what;
        std::function<void()> moving, resting, draw;
    } cases[] = {
        {"a click rectangle's flash fading", [&] { clickRect.flashValue = 2; },
         [&] { clickRect.flashValue = UIClickRect::FLASH_REST; }, [&] { clickRect.draw(); }},
        {"a click rectangle held for its long press",
         [&] {
             // The flash is put back to rest after the press and again after the release, so that
             // the hold alone can be the reason for asking.
             clickRect.onTouchDown(0, 150, 110);
             clickRect.flashValue = UIClickRect::FLASH_REST;
         },
         [&] {
             clickRect.onTouchUp(0, 150, 110);
             clickRect.flashValue = UIClickRect::FLASH_REST;
         },
         [&] { clickRect.draw(); }},
        {"a selector held for its long press", [&] { selector.onTouchDown(0, 400, 300); },
         [&] { selector.onTouchUp(0, 400, 300); }, [&] { selector.draw(); }},
        {"a field's flash after a refused character", [&] { field.fullFlash = 0.5f; }, [&] { field.fullFlash = 0; },
         [&] { field.draw(); }},
        {"the latch's chevrons running", [&] { latch.visible = 1; }, [&] { latch.visible = 0; }, [&] { latch.draw(); }},
        {"a drop-down easing to its scroll position", [&] { popup.displayedOffset = 40; },
         [&] { popup.displayedOffset = 0; }, [&] { popup.draw(); }},
        {"a progress dialog following its job", [&] { progress.show(); }, [&] { progress.close(); },
         [&] {
             if (progress.open)
                 progress.draw();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.moving();
        // Cleared after the control is set moving: a request made by the press or by show itself
        // must not count, only one made by the draw.
        clearFrameRequests();
        // Set anew for each case so that whatever moves advances by the same hundredth of a
        // second.
        frameDelta = 0.01f;
        c.draw();
        EXPECT_TRUE(framesRequestedAt(widgetTime()));
        c.resting();
        clearFrameRequests();
        c.draw();
        EXPECT_FALSE(framesRequestedAt(widgetTime()));
    }
    clearFrameRequests();
}

// A caret blinks by the widget clock from its first showing and asks for the one frame of its
// next change, not for every frame.
TEST(CaretBlink, ShowsForItsOnTimeInEveryPeriodAndAsksForTheFrameOfItsNextChange)
{
    // The clock stands still between the settings below, so due times can be compared with exact
    // sums.
    testing_support::FixedWidgetTime clock(10);
    // A negative start means not shown yet. The start of the blinking is carried from case to case
    // in this variable, so the order of the cases matters.
    double since = -1;
    // With 0.1 s on in a period of 0.2 s, counted from 10: at 13.75 there have been 18 whole
    // periods and 0.15 s, which is in the off half, and the next change comes at 10 + 19 x 0.2 =
    // 13.8. At 5 the clock is before the start, so the blinking starts over there and next changes
    // at 5.1.
    const struct {
        const char* what;
        double now;
        bool shows;
        double dueAt;
    } cases[] = {
        {"first shown: on at once", 10, true, 10.1},    {"still on", 10.04, true, 10.1},
        {"off for the second half", 10.1, false, 10.2}, {"on again", 10.25, true, 10.3},
        {"many periods on", 13.75, false, 13.8},        {"the clock gone back before it: on from there", 5, true, 5.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setWidgetTimeForTests(c.now);
        clearFrameRequests();
        EXPECT_EQ(caretBlinkShows(since, 0.1, 0.2), c.shows);
        EXPECT_NEAR(frameDueAt(), c.dueAt, 1e-9);
        EXPECT_FALSE(framesRequestedAt(c.now)) << "no frames in between";
    }
    clearFrameRequests();
}

// Each control with a caret, typed in: one frame asked for at its first change (0.1 s for a
// field's, 0.5 s for the keyboard's), no frames in between; at rest, nothing.
TEST_F(ControlFramesTest, ACaretAsksForTheOneFrameOfItsNextChange)
{
    testing_support::FixedWidgetTime clock(20);
    UIEditCtrl field(&listener);
    field.rect.set(100, 50, 300, 80);
    field.textSize = 20;
    field.setText("abc");
    UINumericEdit number(&listener);
    number.rect.set(100, 100, 300, 130);
    UISoftKB keyboard;
    struct Case {
        const char* what;
        double firstChangeSeconds;
        std::function<void()> typing, resting, draw;
    } cases[] = {
        {"a text field", 0.1, [&] { field.editing = true; }, [&] { field.editing = false; }, [&] { field.draw(); }},
        {"a number field", 0.1, [&] { number.editing = true; }, [&] { number.editing = false; },
         [&] { number.draw(); }},
        {"the keyboard's full-screen face", 0.5,
         [&] {
             // Set before show, since this flag decides whether the keyboard opens with its
             // full-screen face or as the small dialog.
             useVirtualKeyboards = 1;
             keyboard.show();
         },
         [&] { keyboard.close(); },
         [&] {
             if (keyboard.open)
                 keyboard.draw();
         }},
        {"the keyboard's small dialog (its field)", 0.1,
         [&] {
             useVirtualKeyboards = 0;
             keyboard.show();
         },
         [&] { keyboard.close(); },
         [&] {
             if (keyboard.open)
                 keyboard.draw();
         }},
    };
    // The two keyboard cases change this global setting, so the value found here is put back after
    // the loop for the tests that follow.
    const int32_t savedVirtualKeyboards = useVirtualKeyboards;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.typing();
        // What typing or show asked for is dropped first; the due frame read below comes from the
        // draw alone.
        clearFrameRequests();
        c.draw();
        // The clock stands at 20, so a field's frame is due at 20.1 and the full-screen keyboard's
        // at 20.5.
        EXPECT_NEAR(frameDueAt(), clock.seconds() + c.firstChangeSeconds, 1e-9);
        EXPECT_FALSE(framesRequestedAt(clock.seconds()));
        c.resting();
        clearFrameRequests();
        c.draw();
        EXPECT_LT(frameDueAt(), 0);
        EXPECT_FALSE(framesRequestedAt(clock.seconds()));
    }
    useVirtualKeyboards = savedVirtualKeyboards;
    clearFrameRequests();
}

} // namespace
