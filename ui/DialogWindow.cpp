#include "ui/DialogWindow.h"

#include <algorithm>

#include "core/draw/Draw2D.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float CANVAS_WIDTH = 800;

// The value held within [low, high]; a window larger than the canvas is centred instead.
float holdWithin(float value, float low, float high)
{
    return low <= high ? std::clamp(value, low, high) : (low + high) / 2;
}

} // namespace

DialogWindow::DialogWindow() : centreY(virtualHeight / 2) { }

void DialogWindow::keepInside()
{
    centreX = holdWithin(centreX, halfWidth, CANVAS_WIDTH - halfWidth);
    centreY = holdWithin(centreY, halfHeight, virtualHeight - halfHeight);
}

void DialogWindow::layout(float halfW, float halfH)
{
    halfWidth = halfW;
    halfHeight = halfH;
    if (!dragging)
        keepInside();
    window.set(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight);
    titleBar.set(window.x1, window.y1, window.x2, window.y1 + uiTextSize + 3 * uiMargin);
}

bool DialogWindow::beginDrag(float x, float y)
{
    if (!titleBar.contains(x, y))
        return false;
    dragging = 1;
    lastDragX = x;
    lastDragY = y;
    return true;
}

void DialogWindow::dragTo(float x, float y)
{
    if (!dragging)
        return;
    centreX += x - lastDragX;
    centreY += y - lastDragY;
    lastDragX = x;
    lastDragY = y;
}

void DialogWindow::endDrag()
{
    dragging = 0;
    keepInside();
}

void DialogWindow::drawFrame(UIControl* coveredRoot) const
{
    bindAtlas();
    if (coveredRoot)
        coveredRoot->draw();
    bindAtlas();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_DIALOG_SHADE]);
    fillRect(window, themePalette[THEME_DIALOG_BODY]);
    fillRect(titleBar, themePalette[THEME_DIALOG_TITLE_BAR]);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(window.x1, window.y1, window.x2, window.y2, o.r, o.g, o.b, o.a);
}

UIControl* DialogWindow::hitDialog(UIControlCollection& dialog, int pointer, float x, float y) const
{
    for (UIControl* child : dialog.children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return titleBar.contains(x, y) ? &dialog : nullptr;
}
