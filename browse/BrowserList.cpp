/*
 * Keeps the scroll state of a list in columns and turns presses, moves and releases into scrolling
 * and selection. Input changes only the scroll position and the drag offset; the per-frame advance
 * limits their sum, eases the shown position toward it and places the thumb. Hit tests and row
 * rectangles use the shown position, so a press finds the row seen under it. The geometry must be
 * set first, since all of this divides by its row height and column width.
 */
#include "browse/BrowserList.h"

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/WidgetDrawing.h"

namespace {

// The strip takes presses this far left of itself too.
constexpr float STRIP_GRACE = 4;
constexpr float SCROLL_ARRIVED = 0.01f; // canvas units

} // namespace

void drawBrowserLine(float x1, float y1, float x2, float y2)
{
    const RgbaColor& line = themePalette[THEME_BROWSER_LINE];
    drawLine2D(x1, y1, x2, y2, line.r, line.g, line.b, line.a);
}

void BrowserList::setGeometry(const UIRect& listRect, float rowHeightUnits, int columnCount, float scrollbarWidthUnits)
{
    rect = listRect;
    rowHeight = rowHeightUnits > 0 ? rowHeightUnits : 1;
    columns = std::max(1, columnCount);
    // The extra unit keeps the right edge inside the last column: for width 780 and 2 columns, 780
    // / 391 is below 2, so rowAt gives column 1.
    columnWidth = rect.width() / float(columns) + 1;
    scrollbarWidth = scrollbarWidthUnits;
}

float BrowserList::maxScroll(int rowCount) const
{
    // Rounded up to whole lines: 7 rows in 3 columns take (7 + 2) / 3 = 3 lines.
    const int lines = (std::max(0, rowCount) + columns - 1) / columns;
    if (oneLineBeyond) {
        // For height 300 and row height 40, 10 lines give k = int(2.5) = 2 and a scroll of 120; 5
        // lines give k = -2 and still one row, 40.
        const int k = int(float(lines) - rect.height() / rowHeight);
        return k < 0 ? rowHeight : float(k + 1) * rowHeight;
    }
    const int shown = int(rect.height() / rowHeight);
    return float(std::max(0, lines - shown)) * rowHeight;
}

void BrowserList::advance(int rowCount)
{
    const float top = maxScroll(rowCount);
    // The limit is applied through the drag offset alone: position 450 with a largest scroll of
    // 400 gets offset -50, and the sum is 400.
    dragOffset = std::min(std::max(scrollPosition + dragOffset, 0.0f), top) - scrollPosition;
    const float target = scrollPosition + dragOffset;
    // At smoothing 0.75 a distance of 100 becomes 75, then 56.25. It would approach without
    // arriving, so the snap below is what lets atRest compare for equality.
    shownPosition = target + (shownPosition - target) * smoothing;
    // The list eases to its scroll position frame by frame; a hundredth of a unit is arrived, and
    // an arrived list rests on its position (it asks for no more frames, so a later frame draws it
    // where the last eased one did).
    if (std::fabs(shownPosition - target) > SCROLL_ARRIVED)
        requestNextFrame();
    else
        shownPosition = target;
    const float travel = rect.height() - scrollbarWidth;
    // A list that cannot scroll keeps its thumb at the top, which also avoids dividing by zero.
    const float centre = rect.y1 + scrollbarWidth / 2 + (top > 0 ? shownPosition / top * travel : 0);
    thumb.set(rect.x2 - scrollbarWidth, centre - scrollbarWidth / 2, rect.x2, centre + scrollbarWidth / 2);
}

void BrowserList::addRestTestRect() const
{
    if (atRest())
        addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Browser List:still");
}

int BrowserList::rowAt(float x, float y, int rowCount) const
{
    if (!rect.contains(x, y))
        return -1;
    // The inverse of rowRect. With 2 columns, row height 50 and shown position 60, a point 45
    // below the top in the second column is on line int(105 / 50) = 2, row 1 + 2 * 2 = 5.
    const int row = int((x - rect.x1) / columnWidth) + columns * int((y - rect.y1 + shownPosition) / rowHeight);
    return row < rowCount ? row : -1;
}

UIRect BrowserList::rowRect(int i) const
{
    const float x = rect.x1 + float(i % columns) * columnWidth;
    const float y = rect.y1 + float(i / columns) * rowHeight - shownPosition;
    return UIRect(x, y, x + columnWidth, y + rowHeight);
}

bool BrowserList::rowShown(int i) const
{
    const UIRect row = rowRect(i);
    return row.y2 >= rect.y1 && row.y1 <= rect.y2;
}

void BrowserList::scrollToThumb(float y, int rowCount)
{
    const float travel = rect.height() - scrollbarWidth;
    // The inverse of the thumb placement in advance. The result may lie outside the range when the
    // pointer does; the next advance limits it.
    scrollPosition = travel > 0 ? (y - rect.y1 - scrollbarWidth / 2) / travel * maxScroll(rowCount) : 0;
    dragOffset = 0;
}

BrowserList::Press BrowserList::press(float x, float y, double seconds, int rowCount, int& selection)
{
    // Tested before the rows because the strip lies inside the list rectangle.
    if (x >= rect.x2 - scrollbarWidth - STRIP_GRACE && x <= rect.x2 && y >= rect.y1 && y <= rect.y2) {
        scrollbarDrag = true;
        scrollToThumb(y, rowCount);
        return Press::SCROLLBAR;
    }
    if (!rect.contains(x, y))
        return Press::NONE;
    pressX = x;
    pressY = y;
    listDrag = false;
    const int row = rowAt(x, y, rowCount);
    // Compared before the selection changes. A list drag clears the selection, so a quick press
    // after one is not a double press.
    const bool twice = seconds - lastPressTime <= DOUBLE_PRESS_SECONDS && selection >= 0 && row == selection;
    lastPressTime = seconds;
    selection = row;
    return twice ? Press::DOUBLE_PRESS : Press::ROW;
}

void BrowserList::move(float x, float y, int rowCount, int& selection)
{
    if (scrollbarDrag) {
        scrollToThumb(y, rowCount);
        return;
    }
    // Half a row of movement separates a drag from a tap. Once begun, the drag goes on even if the
    // pointer returns to where it started.
    if (!listDrag && (y > pressY + rowHeight / 2 || y < pressY - rowHeight / 2)) {
        listDrag = true;
        selection = -1;
    }
    if (listDrag)
        dragOffset = pressY - y;
}

BrowserList::Release BrowserList::release(float x, float y, int rowCount, int& selection)
{
    if (scrollbarDrag) {
        scrollbarDrag = false;
        return Release::NONE;
    }
    if (listDrag || !rect.contains(x, y)) {
        // Moving the offset into the position leaves their sum unchanged, so the list does not
        // jump when the drag ends.
        scrollPosition += dragOffset;
        dragOffset = 0;
        listDrag = false;
        return Release::NONE;
    }
    // A tap below the last row is still a TAP, with the selection at -1.
    selection = rowAt(x, y, rowCount);
    return Release::TAP;
}

void BrowserList::drawScrollbarAndEdges() const
{
    fillRect(rect.x2 - scrollbarWidth, rect.y1, rect.x2, rect.y2, themePalette[THEME_SCROLL_TRACK]);
    fillRect(thumb, themePalette[THEME_SCROLL_THUMB]);
    const float stripX = rect.x2 - scrollbarWidth;
    const float lines[5][4] = {{rect.x1, rect.y1, rect.x2, rect.y1},
                               {rect.x1, rect.y2, rect.x2, rect.y2},
                               {rect.x1, rect.y1, rect.x1, rect.y2},
                               {rect.x2, rect.y1, rect.x2, rect.y2},
                               {stripX, rect.y1, stripX, rect.y2}};
    for (const auto& l : lines)
        drawBrowserLine(l[0], l[1], l[2], l[3]);
}
