// The precision slider of the mast panel and the range slider, at u = 1.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/ui/WidgetTestSupport.h"
#include "ui/UIMinMaxSlider.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"

using namespace widget_test;

namespace {

void expectNear(float actual, float expected) { EXPECT_NEAR(actual, expected, 1e-3); }

class SlidersTest : public WidgetTest {
protected:
    // The mast panel's angle slider: 0..90 from bottom to top, step 0.25, track at (400, 300).
    void SetUp() override
    {
        WidgetTest::SetUp();
        slider.rangeBottom = 0;
        slider.rangeTop = 90;
        slider.step = 0.25f;
        // Centre, width and height: the track runs from y = 400 at the bottom, value 0, up to y =
        // 200, value 90. The positions in the tests below follow from this.
        slider.setGeometry(400, 300, 20, 200);
    }
    UIPrecisionSlider slider {&listener};
};

TEST_F(SlidersTest, PrecisionDragSnapsToTheStep)
{
    EXPECT_FLOAT_EQ(slider.knobY, 400); // 0 at the bottom
    slider.onTouchDown(0, 400, 390);
    slider.onTouchMove(0, 400, 299.8f); // fraction 0.501: 45.09
    EXPECT_FLOAT_EQ(slider.getValue(), 45.0f);
    slider.draw();
    EXPECT_FLOAT_EQ(slider.knobY, 300);
    slider.onTouchUp(0, 400, 299.8f);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 2);
}

TEST_F(SlidersTest, SnapToStep)
{
    // Halves go away from zero: -0.125 / 0.25 is -0.5 and becomes -1 step, 0.375 / 0.25 is 1.5 and
    // becomes 2 steps. 0.124 is just under half a step and falls to 0. A step of 0 means no
    // snapping and must not be divided by.
    struct Case {
        float step, x, snapped;
    } cases[] = {{0.25f, -0.125f, -0.25f}, {0.25f, 0.375f, 0.5f}, {0.25f, 0.124f, 0},
                 {0.25f, 0.125f, 0.25f},   {0, 0.3333f, 0.3333f}, {0.25f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " step " << c.step);
        slider.step = c.step;
        EXPECT_FLOAT_EQ(slider.snapToStep(c.x), c.snapped);
    }
}

TEST_F(SlidersTest, FineModeAddsAnOffset)
{
    slider.setValue(45);
    slider.fineBottom = -0.05f;
    slider.fineTop = 0.05f;
    // In fine mode the whole track covers just fineBottom to fineTop, and the result is added to
    // the coarse 45: the lower end gives 44.95, the upper 45.05. The release moves the offset into
    // coarse without snapping; leaving fine mode then snaps 45.05 back to 45.
    slider.setFineMode(true);
    slider.onTouchDown(0, 400, 400);
    slider.onTouchMove(0, 400, 400);
    EXPECT_NEAR(slider.getValue(), 44.95f, 1e-4);
    slider.onTouchMove(0, 400, 200);
    EXPECT_NEAR(slider.getValue(), 45.05f, 1e-4);
    slider.onTouchUp(0, 400, 200);
    EXPECT_NEAR(slider.coarse, 45.05f, 1e-4); // folded in, not snapped
    EXPECT_EQ(slider.offset, 0);
    slider.setFineMode(false);
    EXPECT_FLOAT_EQ(slider.getValue(), 45.0f);
}

TEST_F(SlidersTest, Wheel)
{
    // A notch of -1 moves towards rangeTop, so on the reversed range it lowers the value. It is
    // worth one step, or 0.025 without a step, or 0.01 in fine mode whatever the step. The wheel
    // area reaches 12 units either side of the centre line and down to the track's end at 400,
    // both edges included.
    struct Case {
        const char* why;
        float bottom, top, step;
        bool fine;
        float start, x, y;
        float after;
    } cases[] = {
        {"no step", 0, 90, 0, false, 45, 400, 300, 45.025f},
        {"step", 0, 90, 0.25f, false, 45, 400, 300, 45.25f},
        {"fine", 0, 90, 0.25f, true, 45, 400, 300, 45.01f},
        {"a range that runs downwards", 90, 0, 0.25f, false, 45, 400, 300, 44.75f},
        {"clamped at the top", 0, 90, 0.25f, false, 90, 400, 300, 90},
        {"at the edge of the wheel area", 0, 90, 0.25f, false, 45, 412, 400, 45.25f},
        {"beside the track", 0, 90, 0.25f, false, 45, 412.5f, 300, 45},
        {"below the track", 0, 90, 0.25f, false, 45, 400, 401, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        slider.rangeBottom = c.bottom;
        slider.rangeTop = c.top;
        slider.step = c.step;
        slider.setFineMode(c.fine);
        slider.setValue(c.start);
        slider.onWheel(-1, c.x, c.y);
        EXPECT_NEAR(slider.getValue(), c.after, 1e-4);
    }
}

TEST_F(SlidersTest, DoubleTapResetsToTheDefault)
{
    slider.defaultValue = 30;
    slider.setValue(60);
    listener.reports.clear();
    setWidgetTimeForTests(1.0);
    slider.onTouchDown(0, 400, 300);
    slider.onTouchUp(0, 400, 300);
    setWidgetTimeForTests(1.2);
    // 0.2 s later and 3 and 2 units away is still near enough for a double tap. This press resets
    // the value and must not start a drag as well, or the next move would overwrite the default.
    slider.onTouchDown(0, 403, 302);
    EXPECT_FLOAT_EQ(slider.getValue(), 30);
    EXPECT_FALSE(slider.dragging);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 2); // the release, then the reset
}

TEST_F(SlidersTest, PrecisionHitAreaAndEmptyRanges)
{
    // The area is 10 units to the side and 5 past the track's end, with the limits themselves
    // outside.
    EXPECT_EQ(slider.hitTest(0, 409.9f, 404.9f), &slider);
    EXPECT_EQ(slider.hitTest(0, 410, 300), nullptr);
    EXPECT_EQ(slider.hitTest(0, 400, 405), nullptr);
    slider.visible = 0;
    EXPECT_EQ(slider.hitTest(0, 400, 300), nullptr);
    slider.visible = 1;

    slider.rangeTop = 0; // b = a
    slider.setValue(0);
    // With both ends equal, the knob's fraction has no span to divide by; the knob rests at the
    // bottom. The same must hold for the fine range below.
    slider.draw();
    EXPECT_FLOAT_EQ(slider.knobY, 400);
    slider.fineBottom = slider.fineTop = 0.05f; // h = g
    slider.setFineMode(true);
    slider.draw();
    EXPECT_FLOAT_EQ(slider.knobY, 400);
    EXPECT_TRUE(std::isfinite(slider.getValue()));
}

} // namespace

namespace {

class RangeSliderTest : public WidgetTest {
protected:
    UIMinMaxSlider slider {&listener, "Crown"};
};

TEST_F(RangeSliderTest, HorizontalLayout)
{
    // The defaults checked here are a range of 50 to 200 with low 80 and high 120. On the track of
    // 312 units the low knob is at 144 + 30 / 150 * 312 = 206.4 and the high one at 144 + 70 / 150
    // * 312 = 289.6.
    slider.drawAt(100, 50, 400);
    expectNear(slider.trackRect.x1, 144);
    expectNear(slider.trackRect.x2, 456);
    expectNear(slider.lowKnob, 206.4f);
    expectNear(slider.highKnob, 289.6f);
    expectNear(slider.lowField->rect.x2, 140);
    expectNear(slider.highField->rect.x1, 460);
    EXPECT_STREQ(slider.lowField->shownText, "80%");
    EXPECT_STREQ(slider.highField->shownText, "120%");
}

TEST_F(RangeSliderTest, PressCapturesTheNearerKnob)
{
    slider.minimum = 0;
    slider.maximum = 100;
    slider.low = 25;
    slider.high = 75;
    slider.drawAt(100, 50, 400); // knobs at 222 and 378
    setInputRoot(&slider);
    press(300, 80); // midway: the high knob
    EXPECT_FLOAT_EQ(slider.high, 50);
    EXPECT_FLOAT_EQ(slider.low, 25);
    move(100, 80); // the high knob stops one above the low one
    EXPECT_FLOAT_EQ(slider.high, 26);
    release(100, 80);
    // The press alone sets low to 6 / 312 of the range, about 1.9; the move to the track's end
    // then asks for 100 and is stopped by high, still 26.
    press(150, 80); // the low knob, nearer
    move(456, 80);
    EXPECT_FLOAT_EQ(slider.low, 25); // stops at high - 1
    release(456, 80);
}

TEST_F(RangeSliderTest, TwoPointersDragBothKnobs)
{
    slider.minimum = 0;
    slider.maximum = 100;
    slider.low = 25;
    slider.high = 75;
    slider.drawAt(100, 50, 400);
    setInputRoot(&slider);
    // Each pointer lands on a knob and keeps it, so the two drags run at the same time without
    // swapping knobs.
    press(222, 80, 0);
    press(378, 80, 1);
    move(144 + 0.1f * 312, 80, 0);
    move(144 + 0.9f * 312, 80, 1);
    EXPECT_NEAR(slider.low, 10, 1e-3);
    EXPECT_NEAR(slider.high, 90, 1e-3);
    release(0, 80, 0);
    release(0, 80, 1);
}

TEST_F(RangeSliderTest, FieldsAreHeldWithinTheInvariant)
{
    // The cases run in order on one slider: high stays at 200 after the first, which is why 250
    // typed as low ends at 199, one below it.
    struct Case {
        bool highField;
        float typed, low, high;
    } cases[] = {{true, 300, 80, 200}, {false, 10, 50, 200}, {false, 250, 199, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UINumericEdit* field = c.highField ? slider.highField : slider.lowField;
        field->value = c.typed;
        slider.onEvent(field, EVENT_CHANGED, 0);
        EXPECT_FLOAT_EQ(slider.low, c.low);
        EXPECT_FLOAT_EQ(slider.high, c.high);
    }
}

TEST_F(RangeSliderTest, TypedValuesAreHeldWhenEditingEnds)
{
    slider.drawAt(100, 50, 400);
    setInputRoot(&slider);
    struct Case {
        UINumericEdit* field;
        const char* typed;
        float low, high;
        const char* shown;
    } cases[] = {{slider.highField, "300", 80, 200, "200%"}, {slider.lowField, "10", 50, 200, "50%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        click(c.field->rect.cx, c.field->rect.cy);
        // On the way to 300 the field holds 3 and 30, both under the low value of 80, so the
        // limits are checked after Enter, not between the keys.
        for (const char* k = c.typed; *k; ++k)
            focusManager->keyPress(KeyCode(*k));
        focusManager->keyPress(KEY_ENTER);
        EXPECT_FALSE(c.field->editing);
        EXPECT_FLOAT_EQ(slider.low, c.low);
        EXPECT_FLOAT_EQ(slider.high, c.high);
        slider.drawAt(100, 50, 400);
        EXPECT_STREQ(c.field->shownText, c.shown);
    }
}

TEST_F(RangeSliderTest, VerticalAndEmptySpan)
{
    slider.vertical = 1;
    slider.drawAt(100, 50, 400); // track 100..140 by 98..426, values grow upwards
    expectNear(slider.trackRect.y1, 98);
    expectNear(slider.trackRect.y2, 426);
    expectNear(slider.lowKnob, 426 - 30.0f / 150 * 328);
    setInputRoot(&slider);
    press(120, 426);
    EXPECT_FLOAT_EQ(slider.low, 50);
    release(120, 426);

    slider.minimum = slider.maximum = 100;
    slider.low = 100;
    slider.high = 100;
    slider.drawAt(100, 50, 400);
    expectNear(slider.lowKnob, 426); // the low end, not a division by zero
    // With no span, the gap of one between low and high can't be kept either; a press anywhere on
    // the track must leave both at 100.
    press(120, 200);
    EXPECT_FLOAT_EQ(slider.low, 100);
    EXPECT_FLOAT_EQ(slider.high, 100);
    release(120, 200);
}

} // namespace
