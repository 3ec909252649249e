/*
 * Keeps a low and a high value apart while knobs and number fields change them. Each drawAt lays
 * out the rectangles and knob positions, and touches are then measured against that last layout.
 * Drags and field reports both go through setLow or setHigh and end in reportChange; the knobs and
 * fields pick up the resulting values at the next drawAt.
 */
#include "ui/UIMinMaxSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/WidgetDrawing.h"

namespace {

// Guards the capture arrays, which have one entry for each pointer below UI_POINTER_LIMIT.
bool validPointer(int p) { return p >= 0 && p < UI_POINTER_LIMIT; }

UINumericEdit* makePercentField(UIControl* owner)
{
    auto* field = new UINumericEdit(owner);
    // Copied through "%s" so that the percent signs arrive unchanged and the copy stays within the
    // buffer. The field then shows 80 as "80%".
    std::snprintf(field->format, sizeof field->format, "%s", "%.0f%%");
    return field;
}

} // namespace

// The label's pointer is stored, not its characters, so the text must outlive the slider.
UIMinMaxSlider::UIMinMaxSlider(UIControl* listener, const char* text)
    : UIControl(listener), lowField(makePercentField(this)), highField(makePercentField(this))
{
    label = text;
}

UIMinMaxSlider::~UIMinMaxSlider()
{
    delete lowField;
    delete highField;
}

void UIMinMaxSlider::reportChange()
{
    // With report at 0 the values still change, but silently. The base class's onEvent is named
    // outright so that the slider's own override is not entered again.
    if (report)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

// When the span is too short for the invariant, the low value keeps the minimum and the high
// value the maximum.
void UIMinMaxSlider::setLow(float value)
{
    // A NaN would slip through the comparisons below and throw low to the minimum.
    if (std::isnan(value))
        return;
    // With high at 120 and the default limits, 130 becomes 119 and 30 becomes 50.
    low = std::max(minimum, std::min(value, high - 1));
}

void UIMinMaxSlider::setHigh(float value)
{
    if (std::isnan(value))
        return;
    high = std::min(maximum, std::max(value, low + 1));
}

bool UIMinMaxSlider::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code == EVENT_CHANGED && (sender == lowField || sender == highField)) {
        // The field reports while the user types, and its value is 0 when the text is empty.
        // Typing 120 into the high field with low at 80 gives 81 after "1" and after "12", then
        // 120.
        if (sender == lowField)
            setLow(lowField->getValue());
        else
            setHigh(highField->getValue());
        reportChange();
        return true;
    }
    return UIControl::onEvent(sender, code, value);
}

UIControl* UIMinMaxSlider::hitTest(int pointer, float x, float y)
{
    if (!visible || !rowRect.contains(x, y))
        return nullptr;
    // The row also covers both fields, so they must be asked before the slider claims the point.
    if (UIControl* hit = lowField->hitTest(pointer, x, y))
        return hit;
    if (UIControl* hit = highField->hitTest(pointer, x, y))
        return hit;
    return this;
}

bool UIMinMaxSlider::onTouchDown(int p, float x, float y)
{
    // A press on the label or in a gap is still taken, but captures no knob.
    if (!validPointer(p) || !trackRect.contains(x, y))
        return true;
    const float along = vertical ? y : x;
    if (std::fabs(along - lowKnob) < std::fabs(along - highKnob))
        lowCaptured[p] = 1;
    else
        highCaptured[p] = 1;
    pressed = 1;
    return onTouchMove(p, x, y);
}

bool UIMinMaxSlider::onTouchMove(int p, float x, float y)
{
    if (!validPointer(p) || (!lowCaptured[p] && !highCaptured[p]))
        return true;
    // For a track from 100 to 400, a press at 200 gives a third, and with the default limits 50 +
    // 150 / 3 = 100. A track of no length gives the minimum, and the clamp holds a drag beyond an
    // end at that end's limit.
    float fraction = 0;
    if (vertical && trackRect.height() > 0)
        fraction = (trackRect.y2 - y) / trackRect.height();
    else if (!vertical && trackRect.width() > 0)
        fraction = (x - trackRect.x1) / trackRect.width();
    const float value = minimum + (maximum - minimum) * std::clamp(fraction, 0.0f, 1.0f);
    if (lowCaptured[p])
        setLow(value);
    if (highCaptured[p])
        setHigh(value);
    reportChange();
    return true;
}

bool UIMinMaxSlider::onTouchUp(int p, float, float)
{
    if (validPointer(p))
        lowCaptured[p] = highCaptured[p] = 0;
    pressed = 0;
    // Sent even when the pointer held no knob, so a listener can hear EVENT_CHANGED with both
    // values as they were.
    reportChange();
    return true;
}

float UIMinMaxSlider::knobPosition(float value) const
{
    const float span = maximum - minimum;
    const float fraction = span != 0 ? (value - minimum) / span : 0.0f;
    return vertical ? trackRect.y2 - fraction * trackRect.height() : trackRect.x1 + fraction * trackRect.width();
}

void UIMinMaxSlider::layout(float x, float y, float length)
{
    const float d = uiRowUnit, f = 0.2f * d;
    if (vertical) {
        // The space left above the high field is for the label; the low field ends exactly at y +
        // length.
        trackRect.set(x, y + 2 * d + 2 * f, x + 2 * d, y + length - d - f);
        lowField->rect.set(x, trackRect.y2 + f, x + 2 * d, trackRect.y2 + f + d);
        highField->rect.set(x, trackRect.y1 - d - f, x + 2 * d, trackRect.y1 - f);
        rowRect.set(x, y, x + 2 * d, y + length);
    } else {
        // With a row unit of 32 and length 400 from x = 0, the low field covers 0 to 64, the track
        // 70.4 to 329.6 and the high field 336 to 393.6.
        trackRect.set(x + 2 * d + f, y + d, x + length - 2 * d - f, y + 2 * d);
        lowField->rect.set(x, trackRect.y1, trackRect.x1 - f, trackRect.y2);
        highField->rect.set(trackRect.x2 + f, trackRect.y1, x + length - f, trackRect.y2);
        rowRect.set(x, y, x + length, y + 2 * d);
    }
    // Needs the track rectangle set above, and gives onTouchDown the positions it compares.
    lowKnob = knobPosition(low);
    highKnob = knobPosition(high);
}

void UIMinMaxSlider::drawTrack() const
{
    const float d = uiRowUnit;
    const UIRect& t = trackRect;
    if (vertical) {
        fillRect(t.cx - 0.1f * d, t.y1, t.cx + 0.1f * d, t.y2, themePalette[THEME_SLIDER_BAR]);
        // Vertical values grow upwards while y grows downwards, so the high knob is the top edge
        // of the range.
        fillRect(t.x1 + 5, highKnob, t.x2 - 5, lowKnob, themePalette[THEME_ACCENT_ALPHA30]);
        for (float knob : {lowKnob, highKnob}) {
            fillRect(t.x1 + 5, knob - 0.1f * d, t.x2 - 5, knob + 0.1f * d, themePalette[THEME_RANGE_KNOB_SHADOW]);
            fillRect(t.x1 + 5, knob - 0.05f * d, t.x2 - 5, knob + 0.05f * d, themePalette[THEME_RANGE_KNOB_FACE]);
        }
        return;
    }
    fillRect(t.x1, t.cy - 0.1f * d, t.x2, t.cy + 0.1f * d, themePalette[THEME_SLIDER_BAR]);
    fillRect(lowKnob, t.y1 + 2, highKnob, t.y2 - 2, themePalette[THEME_ACCENT_ALPHA30]);
    for (float knob : {lowKnob, highKnob}) {
        fillRect(knob - 0.1f * d, t.y1 + 2, knob + 0.1f * d, t.y2 - 2, themePalette[THEME_RANGE_KNOB_SHADOW]);
        fillRect(knob - 0.05f * d, t.y1 + 2, knob + 0.05f * d, t.y2 - 2, themePalette[THEME_RANGE_KNOB_FACE]);
    }
}

void UIMinMaxSlider::drawAt(float x, float y, float length)
{
    if (!visible)
        return;
    layout(x, y, length);
    lowField->textSize = highField->textSize = uiSmallTextSize;
    // Passed on every frame; a field being edited ignores it, so the user's typing is not
    // overwritten.
    lowField->setValue(low);
    highField->setValue(high);
    bindAtlas();
    if (label && *label) {
        setFontColour(themePalette[THEME_LABEL]);
        drawText(x, y + 0.66f * uiRowUnit - uiMediumTextSize / 2, uiMediumTextSize, label, 0);
        resetFontColour();
    }
    drawTrack();
    lowField->draw();
    highField->draw();
    bindAtlas();
}
