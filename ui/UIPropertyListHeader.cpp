/*
 * Draws a section header as a filled band with one line of text; the row rectangle is recorded
 * before the visibility test, so a hidden header still has one.
 */
#include "ui/UIPropertyListHeader.h"

#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

float UIPropertyListHeader::getHeight() { return 2.5f * uiMediumTextSize; }

void UIPropertyListHeader::drawAt(float x, float y, float width)
{
    const float h = getHeight(), s = uiMediumTextSize;
    rowRect.set(x, y, x + width, y + h);
    if (!visible)
        return;
    bindAtlas();
    fillRect(rowRect, themePalette[THEME_HEADER]);
    setFontColour(themePalette[THEME_LABEL]);
    drawText(x + 5, y + h / 2 - s / 2 + 1, s, text.c_str(), 0);
    resetFontColour();
}
