// The colour picker, the hue bar and the clarity slider, at u = 1 (row unit 20).
#include <cmath>

#include <gtest/gtest.h>

#include "tests/ui/StackPanel.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/UIColorPicker.h"
#include "ui/UIColorSliders.h"
#include "ui/UINumericEdit.h"

using namespace widget_test;

namespace {

// Alpha is not compared; the tolerance absorbs rounding in the conversion between HSV and RGB.
void expectColour(const RgbaColor& c, float r, float g, float b)
{
    EXPECT_NEAR(c.r, r, 1e-5);
    EXPECT_NEAR(c.g, g, 1e-5);
    EXPECT_NEAR(c.b, b, 1e-5);
}

// Fixture with the picker as the only row of a panel at the origin. Clicks are aimed at rectangles
// that are laid out by a draw, so SetUp draws once, and tests that swap the rows have to draw
// again.
class ColorControlsTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here.
        if (IsSkipped())
            return;
        setInputRoot(&panel);
        panel.rows = {&picker};
        panel.left = panel.top = 0;
        picker.setColor({1, 0.5f, 0, 1});
        panel.draw();
    }
    // The click gives the field the focus, and the keys then go to whatever holds it. The typed
    // text takes the place of the old number: 51 typed over 255 must give 0.2, which is 51 / 255.
    void typeInto(UINumericEdit* field, const char* text)
    {
        click(field->rect.cx, field->rect.cy);
        for (const char* p = text; *p; ++p)
            focusManager->keyPress(KeyCode(*p));
    }
    const char* fieldText(int i) { return picker.fields[i]->getText(); }
    StackPanel panel;
    UIColorPicker picker {&listener, "Stone colour"};
};

TEST_F(ColorControlsTest, SetColorShowsHsvThenRgb)
{
    // Red is the maximum, blue the minimum and green half way between: 60 * 0.5 = 30 degrees.
    EXPECT_FLOAT_EQ(picker.hue, 30);
    EXPECT_FLOAT_EQ(picker.saturation, 1);
    EXPECT_FLOAT_EQ(picker.value, 1);
    EXPECT_STREQ(fieldText(0), "30");
    EXPECT_STREQ(fieldText(1), "1.00");
    EXPECT_STREQ(fieldText(2), "1.00");
    EXPECT_EQ(listener.count(EVENT_CHANGED), 0);
    click(10, 50); // the mode column
    EXPECT_EQ(picker.rgbMode, 1);
    panel.draw();
    EXPECT_STREQ(fieldText(0), "255");
    EXPECT_STREQ(fieldText(1), "128"); // 127.5
    EXPECT_STREQ(fieldText(2), "0");
}

TEST_F(ColorControlsTest, Layout)
{
    // Four rows of 20: a title row and one for each bar. The mode column spans the three bar rows,
    // which is why a click at (10, 50) hits it.
    EXPECT_FLOAT_EQ(picker.getHeight(), 80);
    EXPECT_FLOAT_EQ(picker.modeRect.x1, 3);
    EXPECT_FLOAT_EQ(picker.modeRect.x2, 21);
    EXPECT_FLOAT_EQ(picker.modeRect.y1, 20);
    EXPECT_FLOAT_EQ(picker.modeRect.y2, 80);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const UIRect& bar = picker.barRects[i];
        EXPECT_FLOAT_EQ(bar.x1, 24);
        EXPECT_FLOAT_EQ(bar.x2, 256);
        EXPECT_FLOAT_EQ(bar.y1, 20.0f * float(i + 1));
        EXPECT_FLOAT_EQ(picker.fields[i]->rect.x1, 260);
        EXPECT_FLOAT_EQ(picker.fields[i]->rect.x2, 296);
        EXPECT_FLOAT_EQ(picker.fields[i]->rect.y1, bar.y1);
    }
}

TEST_F(ColorControlsTest, HueBarDrag)
{
    press(140, 30);
    // The bar runs from 24 to 256, so 140 is its middle: 116 / 232 * 360 = 180.
    EXPECT_FLOAT_EQ(picker.hue, 180);
    expectColour(picker.colour, 0, 1, 1);
    expectColour(picker.pureHue, 0, 1, 1);
    EXPECT_FLOAT_EQ(picker.knobX(0), 140);
    move(256, 30);
    // Held just below 360, which would be the same red as 0.
    EXPECT_FLOAT_EQ(picker.hue, 359.9f);
    move(400, 70); // the drag stays with the hue bar
    EXPECT_FLOAT_EQ(picker.hue, 359.9f);
    EXPECT_FLOAT_EQ(picker.value, 1);
    release(400, 70);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 3);
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back().sender, &picker);
}

TEST_F(ColorControlsTest, RgbDragLeavesHsvUntilTheModeFlipsBack)
{
    picker.setColor({1, 0, 0, 1});
    click(10, 50);
    ASSERT_EQ(picker.rgbMode, 1);
    press(140, 50); // the green bar, half way
    release(140, 50);
    EXPECT_FLOAT_EQ(picker.colour.g, 0.5f);
    // The colour is now (1, 0.5, 0), yet the hue keeps the 0 of pure red until the click below
    // returns to HSV and it becomes 30.
    EXPECT_FLOAT_EQ(picker.hue, 0);
    EXPECT_GE(listener.count(EVENT_CHANGED), 1);
    click(10, 50);
    EXPECT_EQ(picker.rgbMode, 0);
    EXPECT_FLOAT_EQ(picker.hue, 30);
    expectColour(picker.pureHue, 1, 0.5f, 0);
}

TEST_F(ColorControlsTest, FieldsAreHeldWithinTheirRange)
{
    // Each case names its target through one pointer to member, channel in RGB mode or hsv in HSV
    // mode, and leaves the other null.
    struct Case {
        bool rgb;
        int field;
        const char* typed;
        float RgbaColor::*channel; // RGB mode
        float UIColorPicker::*hsv; // HSV mode
        float expected;
    } cases[] = {
        {true, 1, "300", &RgbaColor::g, nullptr, 1},
        {true, 0, "51", &RgbaColor::r, nullptr, 0.2f},
        {false, 1, "2", nullptr, &UIColorPicker::saturation, 1},
        {false, 0, "400", nullptr, &UIColorPicker::hue, 359.9f},
        {false, 0, "37", nullptr, &UIColorPicker::hue, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picker.setColor({1, 0.5f, 0, 1});
        picker.rgbMode = c.rgb;
        panel.draw();
        typeInto(picker.fields[c.field], c.typed);
        if (c.rgb)
            EXPECT_FLOAT_EQ(picker.colour.*c.channel, c.expected);
        else
            EXPECT_FLOAT_EQ(picker.*c.hsv, c.expected);
        focusManager->clearFocus();
    }
}

TEST_F(ColorControlsTest, HueSlider)
{
    UIHueSlider hue(&listener);
    EXPECT_FLOAT_EQ(hue.getHeight(), 20);
    panel.rows = {&hue};
    panel.left = 10;
    panel.top = 100;
    panel.draw();
    // The row runs from 10 to 310, with the track 4 in from either side.
    EXPECT_FLOAT_EQ(hue.trackRect.x1, 14);
    EXPECT_FLOAT_EQ(hue.trackRect.x2, 306);
    press(12, 110); // in the row, beside the track: nothing
    EXPECT_EQ(hue.dragging, 0);
    release(12, 110);
    press(160, 110);
    EXPECT_FLOAT_EQ(hue.getValue(), 180);
    EXPECT_FLOAT_EQ(hue.knobX(), 160);
    move(0, 110);
    EXPECT_FLOAT_EQ(hue.getValue(), 0);
    move(700, 110);
    // Unlike the hue bar of the picker, the slider reaches the full 360.
    EXPECT_FLOAT_EQ(hue.getValue(), 360);
    release(700, 110);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 3);
    hue.setValue(400); // as it is, without a report
    EXPECT_FLOAT_EQ(hue.getValue(), 400);
    // The value stays out of range, but the knob is held 1 inside the track's end at 306.
    EXPECT_FLOAT_EQ(hue.knobX(), 305);
    EXPECT_EQ(listener.count(EVENT_CHANGED), 3);
}

TEST_F(ColorControlsTest, ClaritySlider)
{
    UIClaritySlider clarity(&listener);
    clarity.minimum = 50;
    clarity.maximum = 100;
    clarity.value = 60;
    EXPECT_FLOAT_EQ(clarity.getHeight(), 40);
    EXPECT_STREQ(clarity.label, "Clarity");
    panel.rows = {&clarity};
    panel.left = 10;
    panel.top = 100;
    panel.draw();
    press(140, 130);
    // Half way along the track: 50 + 0.5 * (100 - 50) = 75.
    EXPECT_FLOAT_EQ(clarity.value, 75);
    EXPECT_FLOAT_EQ(clarity.knobX(), 140);
    move(-20, 130);
    EXPECT_FLOAT_EQ(clarity.value, 50);
    release(-20, 130);
    typeInto(clarity.field, "150");
    EXPECT_FLOAT_EQ(clarity.value, 100);
    // An empty range keeps the knob at the left end.
    clarity.minimum = clarity.maximum = 80;
    clarity.value = 80;
    // With maximum equal to minimum, the position within the range would be 0 / 0.
    EXPECT_FLOAT_EQ(clarity.knobX(), clarity.trackRect.x1 + 1);
}

} // namespace
