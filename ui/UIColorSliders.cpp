/*
 * Turns a press on a horizontal track into a number, once for a bare hue bar and once for a
 * clarity row with a number field. beginTrackDrag decides whether a press starts a drag;
 * onTouchMove then sets the value at the pressed spot and at each later position until
 * endTrackDrag. Clarity sends pointer and field input alike through setClamped. drawAt places the
 * tracks that the touch handlers measure against, so it has to run first.
 */
#include "ui/UIColorSliders.h"

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/SliderRowParts.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr RgbaColor WHITE = {1, 1, 1, 1};

void drawStripTrack(const UIRect& track, const AtlasPixelRect& strip, const RgbaColor& tint)
{
    const AtlasUV uv = atlasUv(strip);
    drawTintedQuad(track, 0, uv.v1, 1, uv.v2, tint);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    // The frame comes after the strip so that its lines stay on top.
    drawRectFrame2D(track.x1, track.y1, track.x2, track.y2, o.r, o.g, o.b, o.a);
}

// The clarity strip's tint: THEME_CLOSE_TINT_BRIGHT_PANEL on a bright panel (largest channel of
// THEME_PANEL above 0.5), else THEME_CLOSE_TINT_DARK_PANEL, as the close button of the dialogs.
const RgbaColor& clarityTint()
{
    const RgbaColor& panel = themePalette[THEME_PANEL];
    // One strong channel is enough: (0.1, 0.1, 0.6) counts as bright, while (0.5, 0.5, 0.5) does
    // not.
    const bool bright = std::max({panel.r, panel.g, panel.b}) > 0.5f;
    return themePalette[bright ? THEME_CLOSE_TINT_BRIGHT_PANEL : THEME_CLOSE_TINT_DARK_PANEL];
}

} // namespace

// ---- hue ----

UIControl* UIHueSlider::hitTest(int, float x, float y) { return visible && rowRect.contains(x, y) ? this : nullptr; }

bool UIHueSlider::onTouchDown(int p, float x, float y)
{
    // A press beside the track still answers true, which keeps the pointer captured, but it leaves
    // the hue alone.
    return beginTrackDrag(*this, trackRect, x, y) ? onTouchMove(p, x, y) : true;
}

bool UIHueSlider::onTouchMove(int, float x, float)
{
    if (!dragging)
        return true;
    // Nothing is clamped here, so the range rests on the fraction from trackFraction. A quarter of
    // the way along gives 90, and the right end gives the full 360.
    hue = trackFraction(trackRect, x) * 360;
    if (report)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

bool UIHueSlider::onTouchUp(int, float, float)
{
    endTrackDrag(*this);
    return true;
}

float UIHueSlider::getHeight() { return uiRowUnit; }

float UIHueSlider::knobX() const { return doubleBarKnobX(trackRect.x1, trackRect.x2, hue / 360); }

void UIHueSlider::drawAt(float x, float y, float width)
{
    const float d = uiRowUnit;
    // Both rectangles are set even when the row is hidden, ahead of the visibility test.
    rowRect.set(x, y, x + width, y + d);
    trackRect.set(x + 0.2f * d, y, x + width - 0.2f * d, y + d);
    if (!visible)
        return;
    bindAtlas();
    drawStripTrack(trackRect, ATLAS_HUE_STRIP, WHITE);
    drawDoubleBarKnob(knobX(), trackRect.y1, trackRect.y2);
}

// ---- clarity ----

UIClaritySlider::UIClaritySlider(UIControl* listener) : UIStackableControl(listener), field(new UINumericEdit(this))
{
    label = "Clarity";
}

UIClaritySlider::~UIClaritySlider() { delete field; }

void UIClaritySlider::setClamped(float v)
{
    // NaN keeps the old value and reports nothing. Without this test it would come out of the min
    // and max below as minimum.
    if (std::isnan(v))
        return;
    // Should minimum lie above maximum, the result is minimum, a case in which std::clamp is
    // undefined.
    value = std::max(minimum, std::min(v, maximum));
    if (report)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

bool UIClaritySlider::onEvent(UIControl* sender, UIEventCode code, int64_t v)
{
    if (sender == field && code == EVENT_CHANGED) {
        // The field may still show what was typed, such as 1.7 in a range of 0 to 1; the next
        // visible draw puts the held value, 1, back into it.
        setClamped(field->getValue());
        return true;
    }
    return UIControl::onEvent(sender, code, v);
}

UIControl* UIClaritySlider::hitTest(int p, float x, float y) { return hitRowOrField(this, rowRect, field, p, x, y); }

bool UIClaritySlider::onTouchDown(int p, float x, float y)
{
    return beginTrackDrag(*this, trackRect, x, y) ? onTouchMove(p, x, y) : true;
}

bool UIClaritySlider::onTouchMove(int, float x, float)
{
    // With a range of 0.2 to 1, the middle of the track gives 0.2 + 0.5 * 0.8 = 0.6.
    if (dragging)
        setClamped(minimum + trackFraction(trackRect, x) * (maximum - minimum));
    return true;
}

bool UIClaritySlider::onTouchUp(int, float, float)
{
    endTrackDrag(*this);
    return true;
}

float UIClaritySlider::getHeight() { return 2 * uiRowUnit; }

float UIClaritySlider::knobX() const
{
    const float span = maximum - minimum;
    // The inverse of the mapping in onTouchMove: 0.6 in a range of 0.2 to 1 gives 0.5. The test on
    // span avoids dividing by zero.
    return doubleBarKnobX(trackRect.x1, trackRect.x2, span != 0 ? (value - minimum) / span : 0.0f);
}

void UIClaritySlider::drawAt(float x, float y, float width)
{
    const float d = uiRowUnit, f = 0.2f * d, s = uiMediumTextSize;
    placeSliderWithField(rowRect, trackRect, field->rect, x, y, width, d);
    if (!visible)
        return;
    field->textSize = uiSmallTextSize;
    // Refilled on each visible draw, so the number follows a drag without onTouchMove touching the
    // field.
    field->setValue(value);
    bindAtlas();
    setFontColour(themePalette[THEME_LABEL]);
    drawText(x + f, y + 0.66f * d - s / 2, s, label, 0);
    resetFontColour();
    drawStripTrack(trackRect, ATLAS_CLARITY_STRIP, clarityTint());
    drawDoubleBarKnob(knobX(), trackRect.y1, trackRect.y2);
    field->draw();
    bindAtlas();
}
