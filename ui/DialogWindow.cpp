/*
 * Places, drags and paints a dialog's window around a stored centre point. layout derives the
 * window and title bar rectangles from that centre, and beginDrag, dragTo and endDrag change only
 * the drag state and the centre, so a move shows after the next layout. Hit tests and drawFrame
 * use the rectangles of the last layout, which therefore has to run before them.
 */
#include "ui/DialogWindow.h"

#include <algorithm>

#include "core/draw/Draw2D.h"
#include "ui/ThemePalette.h"
#include "ui/UIControl.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

// The centre on one axis held within [half, extent - half]; a window larger than the extent is
// centred on it.
float clampedAxis(float c, float half, float extent)
{
    // Also keeps std::clamp's bounds in order. With extent 800 and half 100, a centre of 750 is
    // held at 700; with half 450 it becomes 400.
    if (2 * half >= extent)
        return extent / 2;
    return std::clamp(c, half, extent - half);
}

} // namespace

UIPoint clampedWindowCentre(UIPoint centre, float halfWidth, float halfHeight)
{
    return {clampedAxis(centre.x, halfWidth, CANVAS_WIDTH), clampedAxis(centre.y, halfHeight, virtualHeight)};
}

bool TitleBarDrag::begin(const UIRect& titleBar, float x, float y)
{
    if (!titleBar.contains(x, y))
        return false;
    dragging = 1;
    lastX = x;
    lastY = y;
    return true;
}

void TitleBarDrag::follow(float& centreX, float& centreY, float x, float y)
{
    if (!dragging)
        return;
    centreX += x - lastX;
    centreY += y - lastY;
    // Each call adds only the step since the previous one, so the grabbed point stays under the
    // pointer.
    lastX = x;
    lastY = y;
}

DialogWindow::DialogWindow() { centreOnCanvas(); }

void DialogWindow::centreOnCanvas()
{
    centreX = CANVAS_WIDTH / 2;
    centreY = virtualHeight / 2;
}

void DialogWindow::centreOnce()
{
    if (placed)
        return;
    centreOnCanvas();
    placed = true;
}

void DialogWindow::keepInside()
{
    const UIPoint held = clampedWindowCentre({centreX, centreY}, halfWidth, halfHeight);
    centreX = held.x;
    centreY = held.y;
}

void DialogWindow::layout(float halfW, float halfH)
{
    halfWidth = halfW;
    halfHeight = halfH;
    // Clamping during a drag would shift the centre while lastX and lastY went on following the
    // pointer, and the window would slip away from it.
    if (!drag.dragging)
        keepInside();
    window.set(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight);
    titleBar.set(window.x1, window.y1, window.x2, window.y1 + uiTextSize + 3 * uiMargin);
}

bool DialogWindow::beginDrag(float x, float y) { return drag.begin(titleBar, x, y); }

void DialogWindow::dragTo(float x, float y) { drag.follow(centreX, centreY, x, y); }

void DialogWindow::endDrag()
{
    drag.end();
    keepInside();
}

void DialogWindow::drawFrame(UIControl* coveredRoot, bool shadeBorderOnly) const
{
    bindAtlas();
    if (coveredRoot)
        coveredRoot->draw();
    // Bound again because drawing the covered root may leave another texture bound.
    bindAtlas();
    if (shadeBorderOnly)
        fillRect(window.x1 - 2, window.y1 - 2, window.x2 + 2, window.y2 + 2, themePalette[THEME_DIALOG_SHADE]);
    else
        fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_DIALOG_SHADE]);
    fillRect(window, themePalette[THEME_DIALOG_BODY]);
    fillRect(titleBar, themePalette[THEME_DIALOG_TITLE_BAR]);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(window.x1, window.y1, window.x2, window.y2, o.r, o.g, o.b, o.a);
}
