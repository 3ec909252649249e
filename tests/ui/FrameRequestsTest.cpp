// What keeps the frame loop drawing: the latest deadline asked for wins, from any thread, and
// each toolkit control that moves by itself asks for frames while it moves and stops when it
// rests.
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/WidgetTestSupport.h"
#include "ui/FrameRequests.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyList.h"

using namespace widget_test;

namespace {

TEST(FrameRequestsTest, TheLatestDeadlineWinsAndNothingIsAskedByANonPositiveTime)
{
    clearFrameRequests();
    setWidgetTimeForTests(100);
    EXPECT_FALSE(framesRequestedAt(100));
    requestFrames(0.5);
    requestFrames(0.2); // an earlier deadline does not shorten the later one
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 100.5);
    EXPECT_TRUE(framesRequestedAt(100.49));
    EXPECT_FALSE(framesRequestedAt(100.5));
    requestFrames(0);
    requestFrames(-3);
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 100.5);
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
    requestFrameAfter(-1); // at once: the next pass
    EXPECT_DOUBLE_EQ(frameDueAt(), 50);
    EXPECT_FALSE(framesRequestedAt(50)) << "one frame, not frames";
    takeFrameDue();
    EXPECT_LT(frameDueAt(), 0) << "the pass that drew served it";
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
            for (int i = 1; i <= 1000; ++i)
                requestFrames(double(i * 8 + t) / 1000);
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_DOUBLE_EQ(framesRequestedUntil(), 10 + 8007.0 / 1000);
    clearFrameRequests();
    useRealWidgetTime();
}

class ControlFramesTest : public WidgetTest { };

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

    struct Case {
        const char* what;
        std::function<void()> moving, resting, draw;
    } cases[] = {
        {"a click rectangle's flash fading", [&] { clickRect.flashValue = 2; },
         [&] { clickRect.flashValue = UIClickRect::FLASH_REST; }, [&] { clickRect.draw(); }},
        {"a click rectangle held for its long press",
         [&] {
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
        {"a field's caret blinking while typed in", [&] { field.editing = true; }, [&] { field.editing = false; },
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
        clearFrameRequests();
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

} // namespace
