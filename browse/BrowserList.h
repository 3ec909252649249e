#pragma once
// The scrolling list the browsers share: rows of one height filling M columns left to right, then
// the next line; a scrollbar strip along the right edge; a scroll position that glides a quarter
// of the way to its target each frame. Canvas units, y down. UI thread only.
//
// Input (the owner passes its selection, -1 none, and the widget clock's seconds):
//   press on the strip       (x from x2 - sw - 4 to x2): a scrollbar drag, the thumb to y
//   press in the rectangle   a double press when it comes at most DOUBLE_PRESS_SECONDS after the
//                            last press and hits the selected row; the selection becomes the row
//                            under it
//   move                     scrollbar drag: the thumb follows; otherwise more than rh/2 above or
//                            below the press starts a list drag (selection cleared), D = press y - y
//   release                  after a list drag or outside the rectangle: P += D; else a tap: the
//                            selection becomes the row under the release point
//   wheel                    P += 150 per notch (clamped at the next frame)
#include "ui/UIRect.h"

// A rule line of the browsers (list edges, rows, bands) in entry THEME_BROWSER_LINE. The atlas is
// bound.
void drawBrowserLine(float x1, float y1, float x2, float y2);

class BrowserList {
public:
    enum class Press { NONE, SCROLLBAR, ROW, DOUBLE_PRESS };
    enum class Release { NONE, TAP };

    // Two presses this close (seconds, when they happened) are one double press.
    static constexpr double DOUBLE_PRESS_SECONDS = 0.33;

    // Rectangle, row height, column count (at least 1) and scrollbar width: the owner's layout.
    void setGeometry(const UIRect& listRect, float rowHeightUnits, int columnCount, float scrollbarWidthUnits);

    // The largest scroll: max(0, lines - int(height / rh)) x rh; with oneLineBeyond (the recents)
    // k = int(lines - height / rh) gives rh when negative, else (k + 1) x rh, so the list always
    // moves by at least one line.
    float maxScroll(int rowCount) const;
    // Each frame: holds P + D within [0, maxScroll] (by D), glides S toward it (S on it once within
    // a hundredth of a unit), places the thumb.
    void advance(int rowCount);
    // The shown position is on the scroll position: the frames from here on are alike until the
    // next input.
    bool atRest() const { return shownPosition == scrollPosition + dragOffset; }
    // At rest, the rectangle as "Browser List:still" for scripted runs (ui/TestRects.h).
    void addRestTestRect() const;
    // The row under the point, -1 outside the rectangle or past the last row.
    int rowAt(float x, float y, int rowCount) const;
    // Row i at the shown position (not clipped).
    UIRect rowRect(int i) const;
    // Whether row i overlaps the rectangle's height.
    bool rowShown(int i) const;
    // P from a pointer on the strip (the drag offset returns to 0, so the thumb lands there).
    void scrollToThumb(float y, int rowCount);

    Press press(float x, float y, double seconds, int rowCount, int& selection);
    void move(float x, float y, int rowCount, int& selection);
    Release release(float x, float y, int rowCount, int& selection);
    void wheel(int notches) { scrollPosition += 150.0f * float(notches); }
    // Drag flags off (a list rebuilt under a drag); the scroll position stays.
    void endDrags() { listDrag = scrollbarDrag = false; }

    // The strip (entry 13) and its thumb (entry 14), then the black lines at alpha 0.2 along the
    // edges and beside the strip. The atlas is bound.
    void drawScrollbarAndEdges() const;

    UIRect rect;
    float rowHeight = 1;
    int columns = 1;
    float columnWidth = 1;
    float scrollbarWidth = 0;
    float scrollPosition = 0; // P
    float dragOffset = 0;     // D
    float shownPosition = 0;  // S
    float smoothing = 0.75f;
    bool oneLineBeyond = false;
    float pressX = 0, pressY = 0;
    double lastPressTime = -1e9; // seconds of the widget clock
    bool listDrag = false;
    bool scrollbarDrag = false;
    UIRect thumb;
};
