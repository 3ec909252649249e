/*
 * Shows a column of rows over the covered screen and closes on the first press, with selected
 * holding the chosen row's index or -1. Each row has a click rectangle whose report comes back to
 * onEvent, which stores the choice and closes. The rectangles serve hit testing, hover and test
 * labels, while drawItem computes the same row positions from x, y and rowHeight, so layout and
 * drawItem must agree. Sizes derive from uiMargin, uiTextSize and the font.
 */
#include "ui/UIMenu.h"

#include <algorithm>

#include "core/draw/Draw2D.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

// No close button is needed, as a press outside the rows closes the menu.
UIMenu::UIMenu(UIControl* listener) : UIDialog(listener) { closeButton->visible = 0; }

UIMenu::~UIMenu()
{
    // The menu owns the rectangles made in addItem. Items are copied into the vector together with
    // their pointer, so the deletion belongs here and not in the item.
    for (MenuItem& item : items)
        delete item.rect;
}

void UIMenu::addItem(const char* text, int id)
{
    MenuItem item;
    item.id = id;
    item.text.assign(text ? text : "");
    if (item.text.size() > MENU_ITEM_TEXT_LIMIT)
        item.text.resize(MENU_ITEM_TEXT_LIMIT);
    item.rect = new UIClickRect(this);
    item.rect->flashStart = 4.0f;
    addChild(item.rect);
    items.push_back(item);
}

void UIMenu::showAt(float left, float top)
{
    x = left;
    y = top;
    selected = -1;
    hovered = -1;
    layout();
    show();
}

float UIMenu::rowHeight() const { return 2 * uiMargin + uiTextSize; }

// One checked item indents the text of all rows, which keeps the captions aligned. With a margin
// of 10 and text size 20 a row is 40 high and the column 30 wide; with nothing checked it is 0.
float UIMenu::checkColumn() const
{
    const bool anyChecked = std::any_of(items.begin(), items.end(), [](const MenuItem& i) { return i.checked; });
    return anyChecked ? uiMargin + rowHeight() / 2 : 0;
}

float UIMenu::backgroundWidth() const
{
    float widest = 0;
    if (uiFont)
        for (const MenuItem& item : items)
            widest = std::max(widest, uiFont->measureText(item.text.c_str(), uiTextSize));
    // A widest text of 100 with margin 10 and a check column of 30 gives 100 + 20 + 30 + 20 = 170.
    return widest + 2 * uiMargin + checkColumn() + 2 * uiMargin;
}

void UIMenu::layout()
{
    const float d = rowHeight(), width = backgroundWidth();
    // Neighbouring rows share an edge: with y 100 and a row height of 40, row 2 spans 180 to 220.
    // Where two rows match a point, the loops over items take the upper one.
    for (size_t i = 0; i < items.size(); ++i)
        items[i].rect->rect.set(x, y + float(i) * d, x + width, y + float(i + 1) * d);
}

bool UIMenu::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (sender == items[i].rect && code == EVENT_CHANGED) {
            // Stored before close(), so that a listener told of the closing finds the choice in
            // place.
            selected = int32_t(i);
            close();
            return true;
        }
    }
    return UIDialog::onEvent(sender, code, value);
}

bool UIMenu::onTouchDown(int p, float px, float py)
{
    for (MenuItem& item : items) {
        if (item.rect->hitTest(p, px, py)) {
            // The rectangle reports at once, which selects the item and closes the menu.
            item.rect->onTouchDown(p, px, py);
            return true;
        }
    }
    // A press outside the rows cancels, which the listener sees as -1.
    selected = -1;
    close();
    return true;
}

void UIMenu::onHoverMove(float px, float py)
{
    hovered = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].rect->rect.contains(px, py)) {
            hovered = int32_t(i);
            break;
        }
}

void UIMenu::onHoverLeave(float, float) { hovered = -1; }

void UIMenu::drawItem(int i, float width)
{
    const MenuItem& item = items[size_t(i)];
    const float d = rowHeight(), m = uiMargin;
    const float top = y + float(i) * d, centre = top + d / 2;
    if (i == hovered)
        fillRect(x, top, x + width, top + d, themePalette[THEME_ACCENT_ALPHA30]);
    if (item.checked) {
        const AtlasUV check = atlasUv(ATLAS_CHECK_MARK);
        const RgbaColor& c = themePalette[THEME_TEXT];
        // The mark is a square of half the row height. It ends where the check column ends, one
        // margin before the text.
        drawTexturedQuad(x + m, centre - d / 4, x + m + d / 2, centre + d / 4, check.u1, check.v1, check.u2, check.v2,
                         c.r, c.g, c.b, c.a);
    }
    // Row 0 gets no line, since the frame around the menu already draws its top edge.
    if (i > 0)
        drawLine2D(x, top, x + width, top, 0, 0, 0, 1);
    setFontColour(themePalette[item.enabled ? THEME_TEXT : THEME_TEXT_DISABLED]);
    drawText(x + checkColumn() + m, centre - uiTextSize / 2, uiTextSize, item.text.c_str(), 0);
}

void UIMenu::draw()
{
    // Repeated in each draw, so the rectangles follow changes to the items, font, margin or text
    // size while the menu is open.
    layout();
    bindAtlas();
    if (coveredRoot)
        coveredRoot->draw();
    // Bound again because the covered root's drawing may have left another texture bound.
    bindAtlas();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_DIALOG_SHADE]);
    const float width = backgroundWidth(), height = float(items.size()) * rowHeight();
    fillRect(x, y, x + width, y + height, themePalette[THEME_FIELD]);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(x, y, x + width, y + height, o.r, o.g, o.b, o.a);
    for (int i = 0; i < int(items.size()); ++i)
        drawItem(i, width);
    // drawItem leaves its last font colour set, so it is reset before the dialog's own drawing.
    resetFontColour();
    UIDialog::draw();
    addTestRects();
}

void UIMenu::addTestRects() const
{
    if (!testRectsEnabled())
        return;
    // By the row's number, not its caption: a script picks "the tenth row" wherever the window's
    // size and the UI scale put it, and the label stays one row of the label table whatever the
    // menu holds.
    for (size_t i = 0; i < items.size(); ++i) {
        const UIRect& r = items[i].rect->rect;
        addTestRect(r.x1, r.y1, r.x2, r.y2, "Menu row " + std::to_string(i));
    }
}
