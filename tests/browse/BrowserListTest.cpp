// The browsers' scrolling list: its largest scroll, the glide, rows under points and the press,
// move and release rules, on a list of 46 rows in two columns (300 high, rows of 30).
#include <gtest/gtest.h>

#include "browse/BrowserList.h"
#include "ui/FrameRequests.h"
#include "ui/WidgetClock.h"

namespace {

constexpr int ROWS = 46;

class BrowserListTest : public ::testing::Test {
protected:
    // Ten whole lines of 30 fit in the height of 300. The last argument is the width of the scroll
    // strip, which puts the thumb's left edge at 410 - 20 = 390.
    void SetUp() override { list.setGeometry(UIRect(10, 20, 410, 320), 30, 2, 20); }
    BrowserList list;
    // press, move and release take the selection by reference: a press on a row stores that row,
    // and a drag that begins stores -1.
    int selection = -1;
};

TEST_F(BrowserListTest, WheelGlidesToTheLastLineAndNeverPast)
{
    EXPECT_FLOAT_EQ(list.columnWidth, 201);
    // 46 rows in two columns make 23 lines; ten of them show, so 13 lines of 30 remain to scroll.
    EXPECT_FLOAT_EQ(list.maxScroll(ROWS), 390);
    // One wheel step is five lines, so three ask for 450, which is held to 390. Each frame then
    // covers a quarter of what is left: 390 / 4 = 97.5, then 97.5 + 292.5 / 4 = 170.625.
    list.wheel(3);
    const float expected[] = {97.5f, 170.625f, 225.46875f};
    for (float s : expected) {
        list.advance(ROWS);
        EXPECT_FLOAT_EQ(list.shownPosition, s);
    }
    for (int frame = 0; frame < 200; ++frame) {
        list.advance(ROWS);
        ASSERT_LE(list.shownPosition, 390.0f);
    }
    EXPECT_NEAR(list.shownPosition, 390, 1e-3);
    list.wheel(-10);
    for (int frame = 0; frame < 200; ++frame) {
        list.advance(ROWS);
        ASSERT_GE(list.shownPosition, 0.0f);
    }
}

TEST_F(BrowserListTest, TheGlideAsksForFramesUntilItArrives)
{
    setWidgetTimeForTests(50);
    list.wheel(3);
    int framesAsked = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // Clearing before each step makes the check below see only what this one advance asked for
        // at the pinned time.
        clearFrameRequests();
        list.advance(ROWS);
        if (!framesRequestedAt(50))
            break;
        ++framesAsked;
    }
    // 390 units glide in by a quarter a frame: within a hundredth of a unit after 37 frames.
    EXPECT_EQ(framesAsked, 36);
    // Quarter steps alone would still be about 0.009 short here. The exact comparison holds
    // because the last step lands on the target itself.
    EXPECT_EQ(list.shownPosition, 390) << "an arrived list rests on its position";
    clearFrameRequests();
    list.advance(ROWS);
    EXPECT_FALSE(framesRequestedAt(50)) << "at rest";
    useRealWidgetTime();
}

TEST_F(BrowserListTest, ThumbFollowsTheShownPositionAndSitsAtTheTopWhenAllFits)
{
    list.advance(4);
    EXPECT_FLOAT_EQ(list.maxScroll(4), 0);
    EXPECT_FLOAT_EQ(list.thumb.y1, 20);
    EXPECT_FLOAT_EQ(list.thumb.x1, 390);
    list.wheel(10);
    for (int frame = 0; frame < 200; ++frame)
        list.advance(ROWS);
    EXPECT_NEAR(list.thumb.y2, 320, 1e-3);
    // The thumb is 20 high, so its centre travels from 30 to 310. Halfway, at 170, gives half of
    // 390.
    list.scrollToThumb(20 + 10 + 140, ROWS); // the strip's middle
    EXPECT_FLOAT_EQ(list.scrollPosition, 195);
}

TEST_F(BrowserListTest, RowAtCountsColumnsThenLines)
{
    const float cw = list.columnWidth;
    EXPECT_EQ(list.rowAt(10 + 1.5f * cw, 20 + 2.5f * 30, ROWS), 5);
    EXPECT_EQ(list.rowAt(10 + 0.5f * cw, 20 + 0.5f * 30, ROWS), 0);
    EXPECT_EQ(list.rowAt(9, 30, ROWS), -1);
    EXPECT_EQ(list.rowAt(100, 321, ROWS), -1);
    EXPECT_EQ(list.rowAt(10 + 1.5f * cw, 20 + 2.5f * 30, 5), -1); // past the last row
    list.wheel(1);
    for (int frame = 0; frame < 200; ++frame)
        list.advance(ROWS);
    EXPECT_EQ(list.rowAt(15, 21, ROWS), 10); // scrolled by five lines
    EXPECT_NEAR(list.rowRect(10).y1, 20, 1e-3);
}

TEST_F(BrowserListTest, SecondPressWithinAThirdOfASecondOnTheSameRow)
{
    const struct {
        double gap;
        BrowserList::Press result;
    } cases[] = {{0.30, BrowserList::Press::DOUBLE_PRESS}, {0.34, BrowserList::Press::ROW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // Each case works on a copy, so the press remembered from one gap cannot pair with the
        // first press of the next.
        BrowserList l = list;
        int selected = -1;
        EXPECT_EQ(l.press(50, 40, 1.0, ROWS, selected), BrowserList::Press::ROW);
        EXPECT_EQ(l.release(50, 40, ROWS, selected), BrowserList::Release::TAP);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(l.press(50, 40, 1.0 + c.gap, ROWS, selected), c.result);
    }
    int selected = -1;
    list.press(50, 40, 1.0, ROWS, selected);
    list.release(50, 40, ROWS, selected);
    EXPECT_EQ(list.press(50, 70, 1.1, ROWS, selected), BrowserList::Press::ROW); // another row
}

TEST_F(BrowserListTest, VerticalDragScrollsAndClearsTheSelectionSidewaysKeepsTheTap)
{
    list.press(50, 200, 1.0, ROWS, selection);
    EXPECT_EQ(selection, 12);
    list.move(120, 214, ROWS, selection); // sideways, under half a row down
    EXPECT_FALSE(list.listDrag);
    EXPECT_EQ(list.release(120, 214, ROWS, selection), BrowserList::Release::TAP);
    EXPECT_EQ(selection, 12);

    list.press(50, 200, 2.0, ROWS, selection);
    // The press at 2.0 comes a full second after the first, so it is no double press.
    list.move(50, 184, ROWS, selection); // 16 up: over rh / 2
    EXPECT_TRUE(list.listDrag);
    EXPECT_EQ(selection, -1);
    list.move(50, 140, ROWS, selection);
    // The offset is measured from the press at 200, not from where the drag was recognised: 200 -
    // 140 = 60. Release adds it to scrollPosition and sets it back to zero.
    EXPECT_FLOAT_EQ(list.dragOffset, 60);
    EXPECT_EQ(list.release(50, 140, ROWS, selection), BrowserList::Release::NONE);
    EXPECT_FLOAT_EQ(list.scrollPosition, 60);
    EXPECT_FLOAT_EQ(list.dragOffset, 0);
}

TEST_F(BrowserListTest, StripPressDragsTheThumb)
{
    // The strip takes presses a little left of the thumb, whose edge is at 390.
    EXPECT_EQ(list.press(388, 20 + 10, 1.0, ROWS, selection), BrowserList::Press::SCROLLBAR);
    EXPECT_FLOAT_EQ(list.scrollPosition, 0);
    list.move(388, 320 - 10, ROWS, selection);
    EXPECT_FLOAT_EQ(list.scrollPosition, 390);
    EXPECT_EQ(list.release(388, 310, ROWS, selection), BrowserList::Release::NONE);
    EXPECT_FALSE(list.scrollbarDrag);
    EXPECT_EQ(list.press(500, 100, 1.0, ROWS, selection), BrowserList::Press::NONE);
}

} // namespace

TEST(BrowserListRecents, TheListAlwaysMovesByAtLeastOneLine)
{
    BrowserList list;
    list.oneLineBeyond = true;
    list.setGeometry(UIRect(8, 90, 792, 554), 70, 1, 20); // the recents at u = 1
    // Three rows fit easily in 464, yet oneLineBeyond still leaves one line of 70 to scroll.
    EXPECT_FLOAT_EQ(list.maxScroll(3), 70);
    list.setGeometry(UIRect(8, 90, 792, 615), 70, 1, 20); // V = 7.5 lines
    EXPECT_FLOAT_EQ(list.maxScroll(20), 13 * 70);
    EXPECT_FLOAT_EQ(list.maxScroll(7), 70); // k = int(-0.5) = 0: one line
}
