/*
 * Keeps one check box or radio row: its mark, its label and the rectangles of its last placing.
 * drawAt sets rowRect and hitTest reads it, so a row can be hit only where it was last placed.
 * Rows of a radio group share a vector of plain pointers, through which a press clears the other
 * marks.
 */
#include "ui/UIPropertyCheckbox.h"

#include <algorithm>
#include <cstring>

#include "core/draw/Draw2D.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

UIPropertyCheckbox::UIPropertyCheckbox(UIControl* listener, PropertyRadioGroup* group, const char* text)
    : UIStackableControl(listener), radioGroup(group)
{
    setLabel(text);
    if (radioGroup)
        radioGroup->push_back(this);
}

UIPropertyCheckbox::~UIPropertyCheckbox()
{
    // The group must still exist here, so it has to outlive its rows. The remaining rows keep
    // their order.
    if (radioGroup)
        radioGroup->erase(std::remove(radioGroup->begin(), radioGroup->end(), this), radioGroup->end());
}

void UIPropertyCheckbox::setLabel(const char* text)
{
    // The limit leaves the last byte of labelText for the terminator. Null copies nothing, with ""
    // as source because memcpy must not be given a null pointer.
    const size_t n = text ? std::min(std::strlen(text), size_t(PROPERTY_CHECKBOX_LABEL_LIMIT)) : 0;
    std::memcpy(labelText, text ? text : "", n);
    labelText[n] = 0;
    label = labelText;
}

UIControl* UIPropertyCheckbox::hitTest(int, float x, float y)
{
    return visible && rowRect.contains(x, y) ? this : nullptr;
}

bool UIPropertyCheckbox::onTouchDown(int p, float x, float y)
{
    UIControl::onTouchDown(p, x, y);
    if (radioGroup) {
        if (checked)
            return true;
        // The loop clears this row too, so its own mark is set after it.
        for (UIPropertyCheckbox* member : *radioGroup)
            member->checked = 0;
        checked = 1;
    } else {
        checked = !checked;
    }
    UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

float UIPropertyCheckbox::getHeight() { return 1.6f * uiRowUnit; }

void UIPropertyCheckbox::drawAt(float x, float y, float width)
{
    const float f = uiRowUnit, m = uiMargin;
    // The rectangles are set even for a hidden row, so they are current when it becomes visible.
    // With a row unit of 20 the box is 16 wide and the mark 12, inset by 2 on each side.
    rowRect.set(x, y, x + width, y + 1.6f * f);
    boxRect.set(x + m, y + 0.5f * f, x + m + 0.8f * f, y + 1.3f * f);
    markRect.set(x + m + 0.1f * f, y + 0.6f * f, x + m + 0.7f * f, y + 1.2f * f);
    if (!visible)
        return;
    bindAtlas();
    fillRect(boxRect, themePalette[THEME_PANEL]);
    const RgbaColor& o = themePalette[THEME_HEADER];
    drawRectFrame2D(boxRect.x1, boxRect.y1, boxRect.x2, boxRect.y2, o.r, o.g, o.b, o.a);
    if (checked) {
        const AtlasUV mark = atlasUv(ATLAS_CHECK_MARK);
        const RgbaColor& c = themePalette[THEME_ACCENT_ALPHA75];
        drawTexturedQuad(markRect.x1, markRect.y1, markRect.x2, markRect.y2, mark.u1, mark.v1, mark.u2, mark.v2, c.r,
                         c.g, c.b, c.a);
    }
    const float s = uiMediumTextSize;
    setFontColour(themePalette[colourIndex]);
    drawText(x + f + 2 * m, y + 0.9f * f - s / 2, s, labelText, 0);
    resetFontColour();
}
