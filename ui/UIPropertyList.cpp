/*
 * Draws a labelled row with its chosen entry and, on a press, opens a drop-down window to scroll
 * and pick from. The row owns the entries, selectedIndex and the popup; the popup reads the
 * entries and writes selectedIndex through owner. A pick or a press outside closes the popup and
 * then reports through the row. Scrolling rests on three numbers: scrollOffset is the settled
 * position, dragDelta the unfinished drag, and displayedOffset, which eases towards their sum, is
 * what gets drawn and hit.
 */
#include "ui/UIPropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/Draw2D.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float END_LINE_THICKNESS = 3;
// The scroll strip is one row unit and this much wider.
constexpr float STRIP_EXTRA = 4;
constexpr float SCROLL_ARRIVED = 0.01f; // canvas units

void copyCut(char* out, const char* text)
{
    // out must hold PROPERTY_LIST_TEXT_LIMIT + 1 bytes; longer text is cut and null gives an empty
    // string.
    const size_t n = text ? std::min(std::strlen(text), size_t(PROPERTY_LIST_TEXT_LIMIT)) : 0;
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
}

} // namespace

// ---- the drop-down window ----

UIPropertyListPopup::UIPropertyListPopup(UIPropertyList* list) : UIDialog(list), owner(list)
{
    if (closeButton)
        closeButton->visible = 0;
}

// e is the top of the row's box, which is one row unit tall. With f 20, 10 entries and a canvas
// 600 high, e = 300 opens downwards over 300 .. 500, while e = 500 opens upwards over 320 .. 520,
// its last row on the box. Where neither way fits, the window takes the side with more room up to
// the canvas edge and scrolls.
void UIPropertyListPopup::place(float x1, float x2, float e, int n)
{
    const float f = uiRowUnit, listHeight = float(n) * f;
    scrollable = 0;
    if (e + listHeight < virtualHeight) {
        rect.set(x1, e, x2, e + listHeight);
    } else if (e > virtualHeight - e) {
        // The lower half: upwards, ending at the box's bottom.
        if (e - listHeight < 0) {
            rect.set(x1, 0, x2, e + f);
            scrollable = 1;
        } else {
            rect.set(x1, e - listHeight + f, x2, e + f);
        }
    } else {
        rect.set(x1, e, x2, virtualHeight);
        scrollable = 1;
    }
}

void UIPropertyListPopup::showFor(const UIRect& box)
{
    // Placing comes before the clamp because maxOffset reads the window's height.
    place(box.x1, box.x2, box.y1, int(owner->entries.size()));
    // The list may have changed since the last opening: keep the offset within it.
    scrollOffset = std::clamp(scrollOffset, 0.0f, maxOffset());
    // The list opens at its position at once, without easing, and with no drag left from the last
    // opening.
    displayedOffset = scrollOffset;
    dragDelta = 0;
    listDragging = thumbDragging = pressedInside = 0;
    show();
}

float UIPropertyListPopup::maxOffset() const
{
    const float f = uiRowUnit;
    if (f <= 0)
        return 0;
    // The rows that do not fit, in canvas units: 30 rows of 20 in a window 400 high leave 10 rows,
    // so 200. A list that fits gives 0.
    return std::max(float(owner->entries.size()) - rect.height() / f, 0.0f) * f;
}

int UIPropertyListPopup::rowAt(float y) const
{
    const float f = uiRowUnit;
    if (f <= 0)
        return -1;
    // Measured with the displayed offset, so the row found is the one seen under the pointer even
    // while the list eases. With f 20, offset 30 and y 45 below the top, 75 / 20 gives row 3.
    const float along = (y - rect.y1 + displayedOffset) / f;
    // Tested before the cast, which cuts towards zero and would turn -0.5 into row 0.
    if (along < 0)
        return -1;
    const int row = int(along);
    return row < int(owner->entries.size()) ? row : -1;
}

bool UIPropertyListPopup::onScrollStrip(float x) const
{
    return scrollable && x >= rect.x2 - (uiRowUnit + STRIP_EXTRA);
}

void UIPropertyListPopup::scrollThumbTo(float y)
{
    // The thumb is f tall, so its centre travels the height less f. In a window 400 high with f
    // 20, a press 200 below the top gives 190 / 380, half of maxOffset.
    const float f = uiRowUnit, travel = rect.height() - f;
    const float t = travel > 0 ? std::clamp((y - rect.y1 - f / 2) / travel, 0.0f, 1.0f) : 0.0f;
    scrollOffset = t * maxOffset();
}

void UIPropertyListPopup::finishAndReport()
{
    // Closed first, so that a listener that opens a dialog of its own keeps it.
    close();
    owner->reportSelection();
}

bool UIPropertyListPopup::onTouchDown(int, float x, float y)
{
    listDragging = thumbDragging = pressedInside = 0;
    // A press outside also reports, with whatever entry is selected by then.
    if (!rect.contains(x, y)) {
        finishAndReport();
        return false;
    }
    pressedInside = 1;
    pressY = y;
    if (onScrollStrip(x)) {
        thumbDragging = 1;
        scrollThumbTo(y);
        return true;
    }
    const int row = rowAt(y);
    // The press already moves the highlight; the report waits for a release on a row or a press
    // outside.
    if (row >= 0)
        owner->selectedIndex = row;
    return true;
}

bool UIPropertyListPopup::onTouchMove(int, float, float y)
{
    if (!pressedInside)
        return true;
    if (thumbDragging) {
        scrollThumbTo(y);
        return true;
    }
    // More than half a row of travel turns the press into a scroll, and it stays one even if the
    // pointer comes back, so its release picks nothing.
    if (!listDragging && std::abs(y - pressY) > uiRowUnit / 2)
        listDragging = 1;
    if (listDragging)
        dragDelta = pressY - y;
    return true;
}

bool UIPropertyListPopup::onTouchUp(int, float x, float y)
{
    // showFor clears pressedInside, so the release of the very press that opened the list cannot
    // pick an entry.
    const bool wasInside = pressedInside;
    pressedInside = 0;
    if (listDragging) {
        // Folds the drag into the settled position. The sum is clamped here because moves since
        // the last draw have not been held to the list's ends.
        scrollOffset = std::clamp(scrollOffset + dragDelta, 0.0f, maxOffset());
        dragDelta = 0;
        listDragging = 0;
        return true;
    }
    if (thumbDragging) {
        thumbDragging = 0;
        return true;
    }
    if (!wasInside || !rect.contains(x, y))
        return true;
    const int row = rowAt(y);
    if (row < 0)
        return true;
    owner->selectedIndex = row;
    finishAndReport();
    return true;
}

// Whole rows per notch; held within the list so that no dead zone builds up past either end.
void UIPropertyListPopup::onWheel(int notches, float x, float y)
{
    if (!open || !rect.contains(x, y))
        return;
    scrollOffset = std::clamp(scrollOffset + float(notches) * uiRowUnit, 0.0f, maxOffset());
}

void UIPropertyListPopup::drawRows() const
{
    const float f = uiRowUnit, s = uiMediumTextSize;
    const int n = int(owner->entries.size());
    for (int i = 0; i < n; ++i) {
        const float top = rect.y1 + float(i) * f - displayedOffset;
        // Rows wholly outside the window are skipped; those partly inside are drawn and cut by the
        // clip that draw has set.
        if (top + f < rect.y1 || top > rect.y2)
            continue;
        const PropertyListEntry& entry = owner->entries[size_t(i)];
        int textColour = entry.ownColour ? entry.colourIndex : THEME_TEXT;
        if (i == owner->selectedIndex) {
            fillRect(rect.x1, top, rect.x2, top + f, themePalette[THEME_ACCENT_ALPHA30]);
            textColour = THEME_CARET;
        }
        // An entry's own colour may be any number, so it is checked before it indexes the palette.
        if (textColour < 0 || textColour >= THEME_PALETTE_SIZE)
            textColour = THEME_TEXT;
        setFontColour(themePalette[textColour]);
        drawText(rect.x1 + 0.2f * f, top + f / 2 - s / 2, s, entry.text, 0);
    }
    resetFontColour();
    const float end = rect.y1 + float(n) * f - displayedOffset;
    // Marks the end of the list when the rows stop above the window's bottom edge.
    if (end < rect.y2)
        fillRect(rect.x1, end, rect.x2, end + END_LINE_THICKNESS, themePalette[THEME_LIST_END_LINE]);
}

void UIPropertyListPopup::drawScrollStrip() const
{
    const float f = uiRowUnit, stripLeft = rect.x2 - (f + STRIP_EXTRA);
    fillRect(stripLeft, rect.y1, rect.x2, rect.y2, themePalette[THEME_SCROLL_TRACK]);
    const float most = maxOffset();
    // The inverse of scrollThumbTo, but from the displayed offset, so that the thumb eases along
    // with the rows: 50 of 200 puts it a quarter of the way down.
    const float t = most > 0 ? std::clamp(displayedOffset / most, 0.0f, 1.0f) : 0.0f;
    const float cy = rect.y1 + f / 2 + t * (rect.height() - f);
    const float cx = (stripLeft + rect.x2) / 2;
    fillRect(cx - f / 2, cy - f / 2, cx + f / 2, cy + f / 2, themePalette[THEME_SCROLL_THUMB]);
}

void UIPropertyListPopup::draw()
{
    bindAtlas();
    if (coveredRoot)
        coveredRoot->draw();
    // Bound again, as drawing the covered controls may have left another texture bound.
    bindAtlas();
    fillRect(rect, themePalette[THEME_FIELD]);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(rect.x1, rect.y1, rect.x2, rect.y2, o.r, o.g, o.b, o.a);

    const float most = maxOffset();
    // Holds the drag to the list's ends: with scrollOffset 180 and a maximum of 200, a delta of 50
    // becomes 20.
    dragDelta = std::clamp(scrollOffset + dragDelta, 0.0f, most) - scrollOffset;
    // Covers the share `smoothing` of the remaining way each frame: at 0.25, a target of 100 is
    // approached as 0, 25, 43.75.
    displayedOffset += smoothing * (scrollOffset + dragDelta - displayedOffset);
    // The list eases to its scroll position frame by frame; a hundredth of a unit is arrived, and
    // an arrived list rests on its position (it asks for no more frames, so a later frame draws it
    // where the last eased one did).
    if (std::fabs(scrollOffset + dragDelta - displayedOffset) > SCROLL_ARRIVED)
        requestNextFrame();
    else
        displayedOffset = scrollOffset + dragDelta;
    // The exact comparison holds for an arrived list because the branch above assigns this same
    // sum.
    if (displayedOffset == scrollOffset + dragDelta)
        addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Drop-Down List:still");

    pushClipRect(rect);
    drawRows();
    if (scrollable)
        drawScrollStrip();
    popClipRect();
    UIDialog::draw();
}

// ---- the list row ----

UIPropertyList::UIPropertyList(UIControl* listener, const char* text)
    : UIStackableControl(listener), popup(new UIPropertyListPopup(this))
{
    setLabel(text);
}

UIPropertyList::~UIPropertyList()
{
    // Closed while the row still exists, since the popup has the row as its listener.
    popup->close();
    delete popup;
}

void UIPropertyList::addEntry(const char* text)
{
    PropertyListEntry entry;
    copyCut(entry.text, text);
    entries.push_back(entry);
}

void UIPropertyList::setLabel(const char* text)
{
    copyCut(labelText, text);
    label = labelText;
}

bool UIPropertyList::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // The popup's own events stop here, so the row's listener hears of a choice only through
    // reportSelection.
    if (sender == popup)
        return true;
    return UIControl::onEvent(sender, code, value);
}

// Only the box opens the list; the label above it does not react.
UIControl* UIPropertyList::hitTest(int, float x, float y) { return visible && boxRect.contains(x, y) ? this : nullptr; }

bool UIPropertyList::onTouchDown(int, float, float)
{
    popup->showFor(boxRect);
    return false;
}

void UIPropertyList::reportSelection() { UIControl::onEvent(this, EVENT_CHANGED, 0); }

float UIPropertyList::getHeight() { return 2 * uiRowUnit; }

void UIPropertyList::drawAt(float x, float y, float width)
{
    const float f = uiRowUnit;
    rowRect.set(x, y, x + width, y + 2 * f);
    // The box fills the lower of the two row units and is exactly one unit tall, which the popup's
    // upward placing relies on.
    boxRect.set(x + 0.2f * f, y + f, x + width - 0.2f * f, y + 2 * f);
    if (!visible)
        return;
    bindAtlas();
    const float ms = uiMediumTextSize, ss = uiSmallTextSize;
    setFontColour(themePalette[colourIndex]);
    drawText(x + 0.2f * f, y + 0.66f * f - ms / 2, ms, labelText, 0);
    fillRect(boxRect, themePalette[THEME_FIELD]);
    const AtlasUV arrow = atlasUv(ATLAS_DROP_DOWN);
    const RgbaColor& c = themePalette[THEME_TEXT];
    const float side = boxRect.height();
    drawTexturedQuad(boxRect.x2 - side, boxRect.y1, boxRect.x2, boxRect.y2, arrow.u1, arrow.v1, arrow.u2, arrow.v2, c.r,
                     c.g, c.b, c.a);
    // An index outside the entries leaves the box without text.
    if (selectedIndex >= 0 && selectedIndex < int(entries.size())) {
        setFontColour(c);
        drawText(x + 0.4f * f, boxRect.cy - ss / 2, ss, entries[size_t(selectedIndex)].text, 0);
    }
    resetFontColour();
}
