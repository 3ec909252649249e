/*
 * Turns presses into clicks and long-press reports and draws the button's image, overlay and
 * caption. The touch handlers record the press in held and pressTime; no timer runs, so draw
 * measures the press through reportLongPress, which keeps asking for frames meanwhile. state links
 * input to output: click and setValue change it, and drawImage picks the image frame from it.
 * alphaFactor, set by setEnabled, fades image, overlay and caption alike.
 */
#include "ui/UIImageSelector.h"

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/Texture.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr double LONG_PRESS_SECONDS = 0.75;

} // namespace

void UISelector::click()
{
    // With three states, 2 wraps to 0. With one state it stays 0, so a plain push button just
    // reports.
    state = state + 1 >= stateCount ? 0 : state + 1;
    UIControl::onEvent(this, EVENT_CHANGED, 0);
}

UIImageSelector::UIImageSelector(UIControl* listener, float centreX, float centreY, float width, float height)
    : UISelector(listener, 1)
{
    setGeometry(centreX, centreY, width, height);
}

void UIImageSelector::setGeometry(float centreX, float centreY, float width, float height)
{
    cx = centreX;
    cy = centreY;
    halfWidth = width / 2;
    halfHeight = height / 2;
}

void UIImageSelector::setImage(const AtlasPixelRect& region) { setImage(atlasUv(region)); }

void UIImageSelector::setImage(const AtlasUV& uv)
{
    u1 = uv.u1;
    u2 = uv.u2;
    baseV = uv.v1;
    frameHeight = uv.v2 - uv.v1;
}

UIControl* UIImageSelector::hitTest(int, float x, float y)
{
    if (!visible || !enabled)
        return nullptr;
    // The default scale of 1.1 lets an image with half width 50 take presses up to 55 units from
    // its centre.
    const bool inside = std::fabs(x - cx) <= halfWidth * hitScaleX && std::fabs(y - cy) <= halfHeight * hitScaleY;
    return inside ? this : nullptr;
}

bool UIImageSelector::onTouchDown(int, float, float)
{
    if (!visible)
        return true;
    // The press is recorded before click() runs the listener; if the listener ends the press, the
    // cleared flags then stay cleared.
    held = 1;
    pressed = 1;
    pressTime = widgetTime();
    if (!clickOnRelease)
        click();
    return true;
}

bool UIImageSelector::onTouchUp(int, float, float)
{
    held = 0;
    pressed = 0;
    longPressFired = 0;
    if (clickOnRelease)
        click();
    return true;
}

float UIImageSelector::getValue() { return float(state); }

void UIImageSelector::setValue(float value)
{
    // Compared as a double first so that a huge or NaN value cannot overflow the conversion.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(double(value), 0.0, double(stateCount - 1));
    // The fraction is cut off: with four states 2.9 gives 2, 7 gives 3 and -1 gives 0. stateCount
    // must stay at least 1, since std::clamp needs its lower bound not above its upper one.
    state = int(clamped);
    if (reportOnSet)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

void UIImageSelector::getRange(float& minValue, float& maxValue) const
{
    minValue = 0;
    maxValue = float(stateCount);
}

void UIImageSelector::setEnabled(bool on)
{
    enabled = on ? 1 : 0;
    // disabledAlpha is read here, so a later change to it shows after the next setEnabled(false).
    alphaFactor = on ? 1.0f : disabledAlpha;
}

void UIImageSelector::setCaption(const char* text, float size, const RgbaColor& colour)
{
    caption.assign(text ? text : "");
    if (caption.size() > IMAGE_SELECTOR_CAPTION_LIMIT)
        caption.resize(IMAGE_SELECTOR_CAPTION_LIMIT);
    captionSize = size;
    captionColour = colour;
}

void UIImageSelector::reportLongPress()
{
    // A held press is timed by the draws, a repeating one for as long as it is held.
    if (held && longPressEnabled && !(longPressOnce && longPressFired))
        requestNextFrame();
    if (!held || !longPressEnabled || widgetTime() - pressTime <= LONG_PRESS_SECONDS)
        return;
    if (longPressOnce && longPressFired)
        return;
    // Set before the report, so that a draw started by the listener does not report a
    // longPressOnce press twice. onTouchUp clears it for the next press.
    longPressFired = 1;
    UIControl::onEvent(this, EVENT_LONG_PRESS, 0);
}

void UIImageSelector::drawImage()
{
    const unsigned atlas = currentTexture();
    if (useOwnTexture)
        bindTexture(ownTexture);
    // Frames are stacked downwards in the texture: with the default baseV of 24/512 and
    // frameHeight of 12/512, state 1 covers 36/512 to 48/512.
    const float v1 = baseV + float(state) * frameHeight;
    const float v2 = v1 + frameHeight;
    const float a = tint.a * alphaFactor;
    const float x1 = cx - halfWidth, y1 = cy - halfHeight, x2 = cx + halfWidth, y2 = cy + halfHeight;
    // One corner size of 0 or more is enough for the nine-patch; the other, if still -1, counts as
    // 0.
    if (cornerW >= 0 || cornerH >= 0)
        drawNinePatch(x1, y1, x2, y2, u1, v1, u2, v2, tint.r, tint.g, tint.b, a, std::max(cornerW, 0.0f),
                      std::max(cornerH, 0.0f));
    else
        drawTexturedQuad(x1, y1, x2, y2, u1, v1, u2, v2, tint.r, tint.g, tint.b, a);
    if (overlay)
        drawTexturedQuad(overlayCx - overlayHalfWidth, overlayCy - overlayHalfHeight, overlayCx + overlayHalfWidth,
                         overlayCy + overlayHalfHeight, overlayUv.u1, overlayUv.v1, overlayUv.u2, overlayUv.v2,
                         overlayColour.r, overlayColour.g, overlayColour.b, overlayColour.a * alphaFactor);
    // Restored after the overlay, so the overlay is also taken from ownTexture when that is in
    // use.
    if (useOwnTexture)
        bindTexture(atlas);
}

void UIImageSelector::drawCaption()
{
    if (captionSize == 0 || caption.empty())
        return;
    setFontColour(withAlphaScaled(captionColour, alphaFactor));
    // A centred caption is shifted right by a twentieth of its size, 1 unit at size 20. A
    // left-aligned one starts at the image's left edge, without captionOffsetX.
    const float x = captionAlignment == 1 ? cx + 0.05f * captionSize + captionOffsetX : cx - halfWidth;
    const float y = cy - captionSize / 2 + captionOffsetY;
    drawText(x, y, captionSize, caption.c_str(), captionAlignment == 1 ? 1 : 0);
    resetFontColour();
}

void UIImageSelector::draw()
{
    if (!visible)
        return;
    UIControlCollection::draw();
    reportLongPress();
    drawImage();
    drawCaption();
}
