// The rows of the option panels: check box and radio rows, the drop-down list and its window, the
// slider with its field, header and spacer. At u = 1 (1024 x 768, virtualHeight 600, row unit 20)
// unless a test says otherwise.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "tests/ui/StackPanel.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TestRects.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertyListHeader.h"
#include "ui/UIPropertySlider.h"

using namespace widget_test;

namespace {

// x2 and y2 are the right and bottom edges, not a width and a height.
void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
    EXPECT_FLOAT_EQ(r.x2, x2);
    EXPECT_FLOAT_EQ(r.y2, y2);
}

// The panel is the input root, so presses sent through click, press and move reach the rows put
// into panel.rows. It is also what a drop-down hands the input back to when it closes.
class PropertyRowsTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp ends that function alone, so this one has to ask before it uses
        // what the base would have prepared.
        if (IsSkipped())
            return;
        setInputRoot(&panel);
    }
    // A list of n entries "entry 0" ... whose box top lies at e.
    std::unique_ptr<UIPropertyList> makeList(int n, float e)
    {
        auto list = std::make_unique<UIPropertyList>(&listener, "Material");
        for (int i = 0; i < n; ++i)
            list->addEntry(("entry " + std::to_string(i)).c_str());
        // The row is a label one row unit high with the box under it, hence the start at e -
        // uiRowUnit. The unit is read here, so a test that changes the client size must do so
        // first.
        list->drawAt(10, e - uiRowUnit, 300);
        return list;
    }
    static void drawFrames(UIControl& c, int frames)
    {
        for (int i = 0; i < frames; ++i)
            c.draw();
    }
    StackPanel panel;
};

TEST_F(PropertyRowsTest, RadioGroupChecksOneAndReportsChanges)
{
    // Declared ahead of the rows so that it is destroyed after them: a row takes itself out of its
    // group when it goes.
    PropertyRadioGroup group;
    UIPropertyCheckbox a(&listener, &group, "Dark"), b(&listener, &group, "Light"), c(&listener, &group, "System");
    UIPropertyCheckbox alone(&listener, nullptr, "Show the girdle");
    a.checked = 1;
    panel.rows = {&a, &b, &c, &alone};
    panel.draw();
    const float second = b.rowRect.cy;
    click(100, second);
    // The weights 1, 2 and 4 give each combination its own sum, so 2 means that b is checked and
    // a, set by hand above, was cleared.
    EXPECT_EQ(a.checked + b.checked * 2 + c.checked * 4, 2);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
    // Pressing the checked row again neither clears it nor reports, so clicking does not empty a
    // group.
    click(100, second);
    EXPECT_EQ(b.checked, 1);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
    click(100, alone.rowRect.cy);
    EXPECT_EQ(alone.checked, 1);
    click(100, alone.rowRect.cy);
    EXPECT_EQ(alone.checked, 0);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 3);
    ASSERT_EQ(listener.reports.size(), 3u);
    EXPECT_EQ(listener.reports.back().sender, &alone);
}

TEST_F(PropertyRowsTest, DeletedRadioRowLeavesItsGroup)
{
    PropertyRadioGroup group;
    UIPropertyCheckbox a(&listener, &group, "A");
    {
        UIPropertyCheckbox b(&listener, &group, "B");
        EXPECT_EQ(group.size(), 2u);
    }
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0], &a);
}

TEST_F(PropertyRowsTest, CheckboxLayoutAndLabel)
{
    UIPropertyCheckbox box(&listener, nullptr, "A label much longer than thirty-four characters");
    EXPECT_STREQ(box.label, "A label much longer than thirty-fo");
    box.colourIndex = 18;
    themePalette[18] = {1, 0, 0, 1};
    box.checked = 1;
    uiFont->pageWidth = uiFont->pageHeight = 64; // glyphs now draw, as solid quads without a page
    box.drawAt(10, 100, 300);
    expectRect(box.rowRect, 10, 100, 310, 132);
    expectRect(box.boxRect, 14, 110, 30, 126);
    expectRect(box.markRect, 16, 112, 28, 124);
    // The test font's first glyph is a solid quad from the label's left edge (the GL context is
    // one unit a pixel).
    const testing_support::Rgba8 inLabel = gl->pixel(39, 115), beforeLabel = gl->pixel(36, 115);
    // Full red at x = 39 but not at x = 36: the label starts between the two, to the right of the
    // box, which ends at 30.
    EXPECT_EQ(inLabel.r, 255);
    EXPECT_EQ(inLabel.g, 0);
    EXPECT_NE(beforeLabel.r, 255);
}

TEST_F(PropertyRowsTest, RowHeights)
{
    UIPropertyCheckbox box(&listener, nullptr, "x");
    UIPropertyList list(&listener, "x");
    UIPropertySlider slider(&listener, "x");
    UIPropertyListHeader header("Lighting");
    UIPropertyListSpacer spacer(7);
    EXPECT_FLOAT_EQ(box.getHeight(), 32);
    EXPECT_FLOAT_EQ(list.getHeight(), 40);
    EXPECT_FLOAT_EQ(slider.getHeight(), 40); // before the first layout too
    EXPECT_FLOAT_EQ(header.getHeight(), 37.5f);
    EXPECT_FLOAT_EQ(spacer.getHeight(), 7);
    EXPECT_EQ(header.hitTest(0, 0, 0), nullptr);
}

TEST_F(PropertyRowsTest, DropDownPlacement)
{
    // Here the window can reach down to y = 450 and a row is 12.8 high. Five entries need 64 and
    // fit below 300. Fifteen need 192 and would end at 492, so they go up from the box's bottom at
    // 312.8. Forty need 512 and fit neither way: the window takes the larger side, 390 units down
    // from 60 or 412.8 up from 400, and scrolls. In the first of these, 512 - 390 leaves the 122
    // checked below.
    ASSERT_TRUE(setClientSize(1600, 900));
    ASSERT_FLOAT_EQ(uiRowUnit, 12.8f);
    struct Case {
        int entries;
        float boxTop, top, bottom;
        bool scrollable;
    } cases[] = {
        {5, 300, 300, 364, false},
        {15, 300, 120.8f, 312.8f, false}, // upwards, ending at the box's bottom
        {40, 60, 60, 450, true},
        {40, 400, 0, 412.8f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries at " << c.boxTop);
        auto list = makeList(c.entries, c.boxTop);
        ASSERT_FLOAT_EQ(list->boxRect.y1, c.boxTop);
        EXPECT_TRUE(list->hitTest(0, 100, c.boxTop + 1));
        EXPECT_FALSE(list->hitTest(0, 100, c.boxTop - 1)); // the label is not the box
        list->onTouchDown(0, 100, c.boxTop + 1);
        UIPropertyListPopup& w = *list->popup;
        EXPECT_TRUE(w.open);
        // While open, the window is the input root and takes the presses ahead of the panel;
        // close() puts the panel back.
        EXPECT_EQ(inputManager->inputRoot, &w);
        EXPECT_NEAR(w.rect.y1, c.top, 1e-3);
        EXPECT_NEAR(w.rect.y2, c.bottom, 1e-3);
        EXPECT_FLOAT_EQ(w.rect.x1, list->boxRect.x1);
        EXPECT_FLOAT_EQ(w.rect.x2, list->boxRect.x2);
        EXPECT_EQ(w.scrollable != 0, c.scrollable);
        if (c.entries == 40 && c.boxTop == 60) {
            EXPECT_NEAR(w.maxOffset(), 122, 1e-3);
        }
        w.close();
        EXPECT_EQ(inputManager->inputRoot, &panel);
    }
}

TEST_F(PropertyRowsTest, DropDownDragsContinueAndHoldAtTheEnd)
{
    ASSERT_TRUE(setClientSize(1600, 900));
    auto list = makeList(40, 60);
    list->onTouchDown(0, 100, 61);
    UIPropertyListPopup& w = *list->popup;
    press(100, 300);
    // Moving the pointer up by 50 in two steps scrolls the list on by 50. This counts as a drag,
    // so its release neither picks a row nor closes the window.
    move(100, 280);
    move(100, 250);
    EXPECT_EQ(w.listDragging, 1);
    release(100, 250);
    EXPECT_FLOAT_EQ(w.scrollOffset, 50);
    EXPECT_TRUE(w.open);
    press(100, 300);
    move(100, 200);
    w.draw();
    // The second drag goes on from 50 and asks for 150, but the list ends at 122. During a drag
    // the position is scrollOffset plus dragDelta; after the release it is in scrollOffset.
    EXPECT_NEAR(w.scrollOffset + w.dragDelta, 122, 1e-3);
    release(100, 200);
    EXPECT_NEAR(w.scrollOffset, 122, 1e-3);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 0);
    // A pressed row counts from the displayed offset.
    drawFrames(w, 40);
    EXPECT_NEAR(w.displayedOffset, 122, 1e-3);
    EXPECT_EQ(w.displayedOffset, w.scrollOffset + w.dragDelta) << "an arrived list rests on its position";
    // The pointer is 32 units into the window; with the offset that makes 154 / 12.8 = 12.03, row
    // 12. Half a unit short of the end it would be 11.99 and row 11, so the easing has to finish
    // first. The press marks the row, the release closes the window.
    press(100, 92);
    EXPECT_EQ(list->selectedIndex, int((92 - 60 + w.displayedOffset) / 12.8f));
    EXPECT_EQ(list->selectedIndex, 12);
    release(100, 92);
    EXPECT_FALSE(w.open);
}

TEST_F(PropertyRowsTest, DropDownThumbAndWheelStayWithinTheList)
{
    ASSERT_TRUE(setClientSize(1600, 900));
    auto list = makeList(40, 60);
    list->onTouchDown(0, 100, 61);
    UIPropertyListPopup& w = *list->popup;
    for (int i = 0; i < 5; ++i)
        inputManager->dispatchWheel(-1, 100, 200);
    EXPECT_FLOAT_EQ(w.scrollOffset, 0);
    inputManager->dispatchWheel(1, 100, 200);
    EXPECT_FLOAT_EQ(w.scrollOffset, 12.8f);
    for (int i = 0; i < 20; ++i)
        inputManager->dispatchWheel(1, 100, 200);
    EXPECT_NEAR(w.scrollOffset, 122, 1e-3);
    inputManager->dispatchWheel(-1, 100, 30); // outside: nothing
    EXPECT_NEAR(w.scrollOffset, 122, 1e-3);
    // The thumb: its strip is the right-most 12.8 + 4 units.
    const float stripX = w.rect.x2 - 10;
    // A press on the strip brings the list to the pointer at once: the offset drops from 122 to 0
    // without a move.
    press(stripX, 60);
    EXPECT_EQ(w.thumbDragging, 1);
    EXPECT_FLOAT_EQ(w.scrollOffset, 0);
    move(stripX, (60 + 450) / 2.0f);
    EXPECT_NEAR(w.scrollOffset, 61, 1e-3);
    // One unit above the window's end already gives the full offset, so the thumb's travel is
    // shorter than the window and positions beyond it are held.
    move(stripX, 449);
    EXPECT_NEAR(w.scrollOffset, 122, 1e-3);
    release(stripX, 449);
    EXPECT_TRUE(w.open);
    EXPECT_EQ(list->selectedIndex, 0);
}

// Scripted runs pick an entry only once the window has eased to its scroll ("Drop-Down
// List:still").
TEST_F(PropertyRowsTest, DropDownReportsItsRestOnlyOnceItsScrollHasArrived)
{
    ASSERT_TRUE(setClientSize(1600, 900));
    testing_support::TempDir folder;
    testing_support::ScopedEnv rects(TEST_RECTS_ENV_NAME, folder.file("rects").c_str());
    auto list = makeList(40, 60);
    list->onTouchDown(0, 100, 61);
    UIPropertyListPopup& w = *list->popup;
    const auto drawnStill = [&] {
        w.draw();
        flushTestRects(); // as the frame pass does after each draw
        return lastTestRectsText().find(" Drop-Down List:still\n") != std::string::npos;
    };
    EXPECT_TRUE(drawnStill()) << "opened at its place";
    for (int i = 0; i < 5; ++i)
        inputManager->dispatchWheel(1, 100, 200);
    // Each call of drawnStill is one frame. The label must be missing for as long as the two
    // offsets differ, and the limit of 200 ends the loop should the list fail to settle.
    int frames = 0;
    for (; !drawnStill() && frames < 200; ++frames)
        ASSERT_NE(w.displayedOffset, w.scrollOffset + w.dragDelta)
            << "no label while it eases (frame " << frames << ")";
    EXPECT_GT(frames, 5) << "64 units by three quarters a frame";
    EXPECT_LT(frames, 200) << "arrived";
    EXPECT_TRUE(drawnStill()) << "a frame after the arrival is at rest too";
    w.close();
}

TEST_F(PropertyRowsTest, DropDownPicksOnReleaseAndClosesOnAPressOutside)
{
    auto list = makeList(5, 120);
    panel.rows = {list.get()};
    // The order matters: the pass that presses outside expects the selection 2 left by the first
    // pass.
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "outside" : "row 2");
        listener.reports.clear();
        click(100, 130); // the box: opens; the release belongs to the opening
        UIPropertyListPopup& w = *list->popup;
        ASSERT_TRUE(w.open);
        EXPECT_EQ(listener.count(EVENT_CHANGED), 0);
        click(100, outside ? 500 : 120 + 2.5f * 20);
        EXPECT_FALSE(w.open);
        EXPECT_EQ(inputManager->inputRoot, &panel);
        EXPECT_EQ(list->selectedIndex, 2);
        // A press outside reports once as well, though the selection has not changed.
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_EQ(listener.reports[0].sender, list.get());
    }
}

TEST_F(PropertyRowsTest, DeletingAListClosesItsOpenDropDown)
{
    auto list = makeList(5, 120);
    list->onTouchDown(0, 100, 130);
    ASSERT_EQ(inputManager->inputRoot, list->popup);
    // The list has to close its window as it goes, or the input root would stay a window whose
    // list is gone. Unlike a press outside, this reports nothing.
    list.reset();
    EXPECT_EQ(inputManager->inputRoot, &panel);
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(PropertyRowsTest, ListEntriesAndLabelAreCut)
{
    UIPropertyList list(&listener, "0123456789012345678901234567890123456789");
    list.addEntry("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(std::string(list.label).size(), 31u);
    EXPECT_STREQ(list.entries[0].text, "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(list.entries[0].ownColour, 0);
    list.selectedIndex = 7; // past the end: drawn without a text
    list.drawAt(10, 100, 300);
}

TEST_F(PropertyRowsTest, SliderShownValue)
{
    // value is what the slider keeps, shown what it displays. Integer mode rounds the display
    // alone, 41.5 to 42. A precision of 10 cuts down to tenths, so 0.37 gives 0.3 and not 0.4;
    // precision 0 leaves the number alone and prints two decimals. 150 and -3 are held to the
    // range.
    struct Case {
        int integerMode;
        float precision, set, value, shown;
        const char* text;
    } cases[] = {
        {1, 0, 41.5f, 41.5f, 42, "42"}, {0, 10, 0.37f, 0.37f, 0.3f, "0.3"},          {0, 0, 150, 100, 100, "100.00"},
        {0, 0, -3, 0, 0, "0.00"},       {0, 100, 12.345f, 12.345f, 12.34f, "12.34"},
    };
    UIPropertySlider slider(&listener, "Size");
    slider.maximum = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        slider.integerMode = c.integerMode;
        slider.precision = c.precision;
        listener.reports.clear();
        slider.setValue(c.set);
        EXPECT_FLOAT_EQ(slider.getValue(), c.value);
        EXPECT_FLOAT_EQ(slider.shownValue, c.shown);
        EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
        slider.drawAt(10, 100, 300);
        EXPECT_STREQ(slider.field->getText(), c.text);
    }
    slider.reportOnSet = 0;
    slider.setValue(NAN);
    // NaN compares false with both limits, so a plain clamp could let it through; the slider keeps
    // the last case's 12.345.
    EXPECT_FLOAT_EQ(slider.getValue(), 12.345f);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 1);
}

TEST_F(PropertyRowsTest, SliderLayoutDragAndField)
{
    UIPropertySlider slider(&listener, "Size");
    slider.maximum = 100;
    panel.rows = {&slider};
    panel.draw();
    expectRect(slider.trackRect, 14, 120, 266, 140);
    expectRect(slider.field->rect, 270, 120, 306, 140);
    press(140, 130);
    EXPECT_FLOAT_EQ(slider.getValue(), 50);
    move(-50, 130);
    EXPECT_FLOAT_EQ(slider.getValue(), 0);
    move(500, 300);
    EXPECT_FLOAT_EQ(slider.getValue(), 100);
    release(500, 300);
    EXPECT_EQ(slider.dragging, 0);
    slider.setValue(42);
    // The knob runs from 15 to 265, one unit inside the track at either end: 15 + 0.42 * 250 =
    // 120.
    EXPECT_FLOAT_EQ(slider.knobX(), 120);
    // Typing into the field sets the value, held within the range.
    click(288, 130);
    for (char ch : {'1', '5', '0'})
        focusManager->keyPress(KeyCode(ch));
    EXPECT_FLOAT_EQ(slider.getValue(), 100);
}

TEST_F(PropertyRowsTest, SliderWithAnEmptyRangeKeepsTheKnobLeft)
{
    UIPropertySlider slider(&listener, "Size");
    // With a span of 0 the knob's fraction would be 0 / 0. The knob has to stay at the left end of
    // its travel, x = 15, and a press in mid-track must leave the value at 5.
    slider.minimum = slider.maximum = 5;
    slider.setValue(9);
    slider.drawAt(10, 100, 300);
    EXPECT_FLOAT_EQ(slider.getValue(), 5);
    EXPECT_FLOAT_EQ(slider.knobX(), 15);
    slider.onTouchDown(0, 140, 130);
    EXPECT_FLOAT_EQ(slider.getValue(), 5);
    EXPECT_FALSE(std::isnan(slider.knobX()));
}

} // namespace
