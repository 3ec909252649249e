/*
 * Runs a slider row whose value comes from a drag on the track or from the number field. Both
 * paths end in setValue, which clamps, derives shownValue and reports; knob and field show
 * shownValue, while getValue returns the uncut value. drawAt also does the layout, so touches are
 * tested against the rectangles of its last call.
 */
#include "ui/UIPropertySlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/SliderRowParts.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/WidgetDrawing.h"

namespace {

// The field shows as many decimals as the shown value keeps: none in integer mode, one for
// tenths, two for hundredths; two when the value is not cut.
void chooseFieldFormat(UINumericEdit& field, int32_t integerMode, float precision)
{
    // Precision 10 has logarithm 1; less 1e-4 and rounded up it is 1 again, giving "%.1f". The
    // subtraction keeps rounding noise just above a whole logarithm from adding a decimal.
    int decimals = 2;
    if (integerMode == 1)
        decimals = 0;
    else if (precision > 0 && std::isfinite(precision))
        decimals = std::clamp(int(std::ceil(std::log10(precision) - 1e-4f)), 0, 6);
    std::snprintf(field.format, sizeof field.format, "%%.%df", decimals);
}

} // namespace

UIPropertySlider::UIPropertySlider(UIControl* listener, const char* text)
    : UIStackableControl(listener), field(new UINumericEdit(this))
{
    label = text;
}

UIPropertySlider::~UIPropertySlider() { delete field; }

bool UIPropertySlider::onEvent(UIControl* sender, UIEventCode code, int64_t v)
{
    if (sender == field && code == EVENT_CHANGED) {
        setValue(field->getValue());
        return true;
    }
    return UIControl::onEvent(sender, code, v);
}

UIControl* UIPropertySlider::hitTest(int p, float x, float y) { return hitRowOrField(this, rowRect, field, p, x, y); }

bool UIPropertySlider::onTouchDown(int p, float x, float y)
{
    // A press on the track sets the value at once, without waiting for a move; a press elsewhere
    // is consumed without effect.
    return beginTrackDrag(*this, trackRect, x, y) ? onTouchMove(p, x, y) : true;
}

bool UIPropertySlider::onTouchMove(int, float x, float)
{
    if (!dragging)
        return true;
    setValue(minimum + (maximum - minimum) * trackFraction(trackRect, x));
    return true;
}

bool UIPropertySlider::onTouchUp(int, float, float)
{
    endTrackDrag(*this);
    return true;
}

void UIPropertySlider::setValue(float x)
{
    // The clamp below would turn NaN into minimum, so it is refused before it can overwrite the
    // value.
    if (std::isnan(x))
        return;
    value = std::max(minimum, std::min(x, maximum));
    // Integer mode goes first and shows 2.5 as 3. With precision 10, 0.37 is scaled to 3.7, cut to
    // 3 and shown as 0.3.
    if (integerMode == 1)
        shownValue = std::floor(value + 0.5f);
    else if (precision != 0)
        shownValue = std::trunc(precision * value) / precision;
    else
        shownValue = value;
    if (reportOnSet)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

float UIPropertySlider::getHeight() { return 2 * uiRowUnit; }

float UIPropertySlider::knobX() const
{
    const float span = maximum - minimum;
    // Cutting can put shownValue below minimum (0.25 shows as 0.2 at precision 10), so the clamp
    // keeps the knob on the track.
    const float t = span != 0 ? std::clamp((shownValue - minimum) / span, 0.0f, 1.0f) : 0.0f;
    return trackRect.x1 + 1 + t * (trackRect.width() - 2);
}

void UIPropertySlider::drawAt(float x, float y, float width)
{
    const float d = uiRowUnit, f = 0.2f * d;
    placeSliderWithField(rowRect, trackRect, field->rect, x, y, width, d);
    if (!visible)
        return;
    field->textSize = uiSmallTextSize;
    chooseFieldFormat(*field, integerMode, precision);
    field->setValue(shownValue);

    bindAtlas();
    if (label && *label) {
        const float s = uiMediumTextSize;
        setFontColour(themePalette[THEME_LABEL]);
        drawText(x + f, y + 0.66f * d - s / 2, s, label, 0);
        resetFontColour();
    }
    const UIRect& t = trackRect;
    fillRect(t.x1, t.cy - 0.1f * d, t.x2, t.cy + 0.1f * d, themePalette[THEME_SLIDER_BAR]);
    const float kx = knobX(), half = (f / 2 + 1) / 2;
    fillRect(kx - half, t.y1 + 1, kx + half, t.y2 - 1, themePalette[THEME_KNOB_FACE]);
    const RgbaColor& outline = themePalette[THEME_KNOB_OUTLINE];
    drawRectFrame2D(kx - half, t.y1 + 1, kx + half, t.y2 - 1, outline.r, outline.g, outline.b, outline.a);
    field->draw();
    bindAtlas();
}
