#pragma once
// The window of the windowed dialogs (message, progress and the tool dialogs of the screens): a
// centred window with a title bar, dragged by the title bar and kept inside the canvas while it
// is not dragged. The position is kept between showings, so a dragged dialog reappears where it
// was left.
//
// Look: the covered root drawn first, a full-canvas shade (palette entry 37), the body (40), the
// title bar of height uiTextSize + 3 x uiMargin (38), the outline (16); the title (39) is drawn by
// the dialog, as its place differs.
//
//   press in title bar   drag starts
//   move                 the centre follows the pointer's movement (it may leave the canvas)
//   release              drag ends; the window snaps back inside the canvas
#include <cstdint>

#include "ui/UIControlCollection.h"
#include "ui/UIRect.h"

struct DialogWindow {
    // Centred on the canvas width at (400, virtualHeight / 2) as it is when the dialog is made.
    DialogWindow();

    // Lays out the window at the centre with the half sizes (the centre held inside the canvas
    // unless a drag is on), and its title bar.
    void layout(float halfWidth, float halfHeight);
    // Holds the centre inside the canvas for the last half sizes.
    void keepInside();

    // True (and the drag starts) when the point lies in the title bar.
    bool beginDrag(float x, float y);
    // Shifts the centre by the movement since the last position; nothing unless dragging.
    void dragTo(float x, float y);
    // Ends a drag and snaps the window inside the canvas.
    void endDrag();

    // The hit test of the dialog that owns the window: the dialog's children first, then the
    // dialog itself on the title bar (to be dragged), nothing elsewhere.
    UIControl* hitDialog(UIControlCollection& dialog, int pointer, float x, float y) const;

    // The covered root, the shade, the body, the title bar and the outline; binds the atlas.
    void drawFrame(UIControl* coveredRoot) const;

    float centreX = 400, centreY = 0;
    float halfWidth = 0, halfHeight = 0;
    UIRect window, titleBar;
    uint8_t dragging = 0;
    float lastDragX = 0, lastDragY = 0;
};
