/*
 * Keeps nested clip rectangles in window pixels and turns them into one GL scissor box. Pushing
 * converts from canvas units and stores the result, and both push and pop then recompute the box
 * from the whole stack, so a pop brings back the enclosing clip.
 */
#include "ui/ClipStack.h"

#include <GL/gl.h>
#include <algorithm>

#include "core/model/UiThread.h"
#include "ui/UIMetrics.h"

std::vector<ClipRect> clipStack;

ClipRect canvasToWindowClip(const UIRect& rect, int windowWidth, int windowHeight, float canvasHeight)
{
    const float w = float(windowWidth), h = float(windowHeight);
    ClipRect c;
    c.left = rect.x1 * w / CANVAS_WIDTH;
    c.right = rect.x2 * w / CANVAS_WIDTH;
    // Canvas y runs down and window y runs up: with both heights 600, y1 = 100 becomes top = 500.
    c.top = h - h * rect.y1 / canvasHeight;
    c.bottom = h - h * rect.y2 / canvasHeight;
    c.cx = (c.left + c.right) / 2;
    c.cy = (c.bottom + c.top) / 2;
    return c;
}

void pushClipRect(const UIRect& rect)
{
    ASSERT_UI_THREAD();
    clipStack.push_back(canvasToWindowClip(rect, clientWidth, clientHeight, virtualHeight));
    applyClipStack();
}

void popClipRect()
{
    ASSERT_UI_THREAD();
    if (!clipStack.empty())
        clipStack.pop_back();
    applyClipStack();
}

void applyClipStack()
{
    if (clipStack.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    float left = -1000000.0f, bottom = -1000000.0f, right = 1000000.0f, top = 1000000.0f;
    for (const ClipRect& c : clipStack) {
        left = std::max(left, c.left);
        bottom = std::max(bottom, c.bottom);
        right = std::min(right, c.right);
        top = std::min(top, c.top);
    }
    // GL refuses a negative scissor size and would keep the previous box: clamp it to empty.
    const GLint x = GLint(left), y = GLint(bottom);
    // Measured from the truncated x, not from left: 10.7 to 20.5 gives x = 10 and width 10, ending
    // at pixel 20.
    const GLsizei width = GLsizei(std::max(0.0f, right - float(x)));
    const GLsizei height = GLsizei(std::max(0.0f, top - float(y)));
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}
