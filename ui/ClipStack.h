#pragma once
// The scissor clip stack with which scrolled lists and panels clip their contents.
//
// A clipping draw pushes its rectangle before drawing its contents, and afterwards pops it
// (popClipRect, or removes the last entry and calls applyClipStack itself); pushes and pops pair
// within one draw. The scissor box is the intersection of every pushed rectangle. UI thread only.
#include <vector>

#include "ui/UIRect.h"

// A rectangle in window pixels, y up, with its centre.
struct ClipRect {
    float left, bottom, right, top;
    float cx, cy;
};

extern std::vector<ClipRect> clipStack;

// The canvas rectangle in window pixels for a client area of windowWidth x windowHeight pixels
// showing a canvas CANVAS_WIDTH units wide and canvasHeight units high.
ClipRect canvasToWindowClip(const UIRect& rect, int windowWidth, int windowHeight, float canvasHeight);

// Converts the canvas rectangle to window pixels (with clientWidth, clientHeight, virtualHeight),
// pushes it and applies the stack.
void pushClipRect(const UIRect& rect);

// Removes the last rectangle (none: nothing) and applies the stack.
void popClipRect();

// Clips to a rectangle for the life of the scope: pushClipRect when made, popClipRect when it
// ends, by an early return as much as at the end of the draw.
class ClipScope {
public:
    explicit ClipScope(const UIRect& rect) { pushClipRect(rect); }
    ~ClipScope() { popClipRect(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
};

// With an empty stack turns the scissor test off; otherwise scissors to the intersection of all
// rectangles. An empty intersection, or a rectangle of negative size, clips everything.
void applyClipStack();
