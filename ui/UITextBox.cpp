/*
 * Fills a rectangle with one colour, then draws one line of text in it, centred vertically.
 */
#include "ui/UITextBox.h"

#include "ui/BitmapFont.h"
#include "ui/WidgetDrawing.h"

void UITextBox::setText(const char* value)
{
    text.assign(value ? value : "");
    if (text.size() > TEXT_BOX_TEXT_LIMIT)
        text.resize(TEXT_BOX_TEXT_LIMIT);
}

void UITextBox::draw()
{
    if (!visible)
        return;
    fillRect(rect, backgroundColour);
    setFontColour(textColour);
    // Left-aligned text starts half a text size in from the edge.
    const float x = alignment == 1 ? rect.cx : rect.x1 + textSize / 2;
    drawText(x, rect.cy - textSize / 2, textSize, text.c_str(), alignment == 1 ? 1 : 0);
    resetFontColour();
}
