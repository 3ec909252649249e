/*
 * Keeps one colour both as red, green and blue and as hue, saturation and value, and lets a
 * pointer or three number fields change one channel at a time. Pointer moves and field reports
 * pass through setChannel, except a typed hue, which goes straight to updateFromHsv; both ways end
 * in reportChange. drawAt has to run before touches make sense, because layout fills the
 * rectangles that the hit test and the drags read. Each visible draw also refills the fields from
 * the current channels.
 */
#include "ui/UIColorPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// Hue 360 is the same colour as hue 0, so the right end of the bar stops just short of it: 360 * 1
// is held at 359.9.
constexpr float MAX_HUE = 359.9f;
constexpr RgbaColor WHITE = {1, 1, 1, 1};
constexpr RgbaColor CHANNEL_TINTS[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
const char* const HSV_LETTERS[3] = {"H", "S", "L"};
const char* const RGB_LETTERS[3] = {"R", "G", "B"};

// NaN is tested first because it fails both comparisons in std::clamp and would come out
// unchanged.
float clamp01(float t) { return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f); }

// Only the strip's rows come from the atlas lookup; across, the quad takes the full texture width
// from 0 to 1.
void drawStrip(const UIRect& r, const AtlasPixelRect& strip, const RgbaColor& tint)
{
    const AtlasUV uv = atlasUv(strip);
    drawTintedQuad(r, 0, uv.v1, 1, uv.v2, tint);
}

} // namespace

UIColorPicker::UIColorPicker(UIControl* listener, const char* text) : UIStackableControl(listener)
{
    label = text;
    for (UINumericEdit*& field : fields)
        field = new UINumericEdit(this);
    // The hue format is set once here, as drawAt rewrites only the formats of fields 1 and 2. Red
    // is shown in whole numbers too, so field 0 suits both modes.
    std::snprintf(fields[0]->format, sizeof fields[0]->format, "%s", "%.0f");
}

UIColorPicker::~UIColorPicker()
{
    for (UINumericEdit* field : fields)
        delete field;
}

void UIColorPicker::setColor(const RgbaColor& c)
{
    colour = colourCopy = c;
    rgbToHsv(colour, &hue, &saturation, &value);
    // pureHue is the fill under the saturation strip, so it has to follow every change of hue made
    // outside updateFromHsv.
    hsvToRgb(pureHue, hue, 1, 1);
}

void UIColorPicker::reportChange()
{
    // The qualified call passes over this class's override, which handles reports from the fields,
    // and goes straight to the listener.
    if (report)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

void UIColorPicker::updateFromHsv()
{
    hsvToRgb(pureHue, hue, 1, 1);
    hsvToRgb(colour, hue, saturation, value);
    // An edit in HSV mode makes the colour opaque, while one in RGB mode keeps the alpha that
    // setColor stored.
    colour.a = 1;
    reportChange();
}

// t is the bar's fraction: hue / 360 (at most 359.9), saturation, value, or red, green, blue.
void UIColorPicker::setChannel(int bar, float t)
{
    t = clamp01(t);
    if (rgbMode) {
        float* channels[3] = {&colour.r, &colour.g, &colour.b};
        *channels[bar] = t;
        reportChange();
        return;
    }
    if (bar == 0)
        hue = std::min(360 * t, MAX_HUE);
    else if (bar == 1)
        saturation = t;
    else
        value = t;
    updateFromHsv();
}

bool UIColorPicker::onEvent(UIControl* sender, UIEventCode code, int64_t v)
{
    for (int i = 0; i < 3; ++i) {
        if (sender != fields[i] || code != EVENT_CHANGED)
            continue;
        const float typed = fields[i]->getValue();
        if (!rgbMode && i == 0) {
            // The hue is typed in degrees, so it skips setChannel, which expects a fraction.
            hue = std::isnan(typed) ? 0.0f : std::clamp(typed, 0.0f, MAX_HUE);
            updateFromHsv();
        } else {
            // In RGB mode a typed 51 becomes 51 / 255 = 0.2, and 300 becomes about 1.18, which
            // setChannel holds at 1. Saturation and value are typed as fractions already.
            setChannel(i, rgbMode ? typed / 255 : typed);
        }
        return true;
    }
    return UIControl::onEvent(sender, code, v);
}

UIControl* UIColorPicker::hitTest(int p, float x, float y)
{
    if (!visible || !rowRect.contains(x, y))
        return nullptr;
    for (UINumericEdit* field : fields)
        if (UIControl* hit = field->hitTest(p, x, y))
            return hit;
    return this;
}

bool UIColorPicker::onTouchDown(int p, float x, float y)
{
    UIControl::onTouchDown(p, x, y);
    if (modeRect.contains(x, y)) {
        rgbMode = !rgbMode;
        if (!rgbMode) {
            // Edits in RGB mode wrote only the colour. Without this step the next HSV edit would
            // rebuild the colour from the old hue, saturation and value and lose them.
            rgbToHsv(colour, &hue, &saturation, &value);
            hsvToRgb(pureHue, hue, 1, 1);
        }
    } else {
        for (int i = 0; i < 3; ++i)
            barDragging[i] = barRects[i].contains(x, y);
    }
    // Taken before onTouchMove, which already moves the channel to the pressed spot.
    colourCopy = colour;
    return onTouchMove(p, x, y);
}

bool UIColorPicker::onTouchMove(int, float x, float)
{
    for (int i = 0; i < 3; ++i) {
        // Only x is used once a bar is held, so the drag goes on when the pointer slides above or
        // below the bar.
        if (!barDragging[i])
            continue;
        setChannel(i, trackFraction(barRects[i], x));
    }
    return true;
}

bool UIColorPicker::onTouchUp(int p, float x, float y)
{
    for (uint8_t& d : barDragging)
        d = 0;
    return UIControl::onTouchUp(p, x, y);
}

// One row for the label and one for each bar, the same 4 units that layout gives rowRect.
float UIColorPicker::getHeight() { return 4 * uiRowUnit; }

float UIColorPicker::knobX(int bar) const
{
    float t;
    if (rgbMode)
        t = bar == 0 ? colour.r : bar == 1 ? colour.g : colour.b;
    else
        t = bar == 0 ? hue / 360 : bar == 1 ? saturation : value;
    return doubleBarKnobX(barRects[bar].x1, barRects[bar].x2, t);
}

// With a row unit of 20, x and y 0 and width 200, the bars run from 24 to 156 and the fields from
// 160 to 196, with tops at 20, 40 and 60.
void UIColorPicker::layout(float x, float y, float width)
{
    const float v = uiRowUnit;
    rowRect.set(x, y, x + width, y + 4 * v);
    modeRect.set(x + 0.2f * v - 1, y + v, x + v + 1, y + 4 * v);
    for (int i = 0; i < 3; ++i) {
        const float top = y + float(i + 1) * v;
        barRects[i].set(x + 1.2f * v, top, x + width - 2.2f * v, top + v);
        fields[i]->rect.set(barRects[i].x2 + 0.2f * v, top, x + width - 0.2f * v, top + v);
    }
}

void UIColorPicker::drawBars() const
{
    if (rgbMode) {
        for (int i = 0; i < 3; ++i)
            drawStrip(barRects[i], ATLAS_RAMP_STRIP, CHANNEL_TINTS[i]);
    } else {
        drawStrip(barRects[0], ATLAS_HUE_STRIP, WHITE);
        // The fill goes first so that the strip is drawn over the pure hue; the other way round
        // the fill would lie on top.
        fillRect(barRects[1], pureHue);
        drawStrip(barRects[1], ATLAS_SATURATION_STRIP, WHITE);
        drawStrip(barRects[2], ATLAS_RAMP_STRIP, WHITE);
    }
    for (int i = 0; i < 3; ++i)
        drawDoubleBarKnob(knobX(i), barRects[i].y1, barRects[i].y2);
    // The bars touch and share their left and right edges, so two lines and one frame outline all
    // three.
    const float left = barRects[0].x1, right = barRects[0].x2;
    drawLine2D(left, barRects[1].y1, right, barRects[1].y1, 0, 0, 0, 1);
    drawLine2D(left, barRects[2].y1, right, barRects[2].y1, 0, 0, 0, 1);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(left, barRects[0].y1, right, barRects[2].y2, o.r, o.g, o.b, o.a);
}

void UIColorPicker::drawAt(float x, float y, float width)
{
    // Done before the visibility test, so the rectangles follow the row even while it is hidden.
    layout(x, y, width);
    if (!visible)
        return;
    const float v = uiRowUnit, ms = uiMediumTextSize;
    const float shown[3] = {rgbMode ? colour.r * 255 : hue, rgbMode ? colour.g * 255 : saturation,
                            rgbMode ? colour.b * 255 : value};
    for (int i = 0; i < 3; ++i) {
        fields[i]->textSize = uiSmallTextSize;
        // The mode may have flipped since the last draw, so the format is renewed before the
        // value: 0.2 is shown as 51 for green and as 0.20 for saturation.
        if (i > 0)
            std::snprintf(fields[i]->format, sizeof fields[i]->format, "%s", rgbMode ? "%.0f" : "%.02f");
        fields[i]->setValue(shown[i]);
    }

    bindAtlas();
    if (label && *label) {
        setFontColour(themePalette[THEME_LABEL]);
        drawText(x + 0.2f * v, y + 0.66f * v - ms / 2, ms, label, 0);
    }
    fillRect(modeRect, themePalette[THEME_FIELD]);
    setFontColour(themePalette[THEME_TEXT]);
    // x + 0.6 * v is the middle of modeRect, which runs from 0.2 * v - 1 to v + 1.
    for (int i = 0; i < 3; ++i)
        drawText(x + 0.6f * v, barRects[i].cy - ms / 2, ms, (rgbMode ? RGB_LETTERS : HSV_LETTERS)[i], 1);
    resetFontColour();
    drawBars();
    for (UINumericEdit* field : fields)
        field->draw();
    // The fields have done their own drawing, so the atlas is bound again for what follows.
    bindAtlas();
}
