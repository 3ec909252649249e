#pragma once
// The window of the windowed dialogs (UIWindowedDialog): a centred window with a title bar,
// dragged by the title bar and kept inside the canvas while it is not dragged. The position is
// kept between showings, so a dragged dialog reappears where it was left.
//
// Look: the covered root drawn first, a full-canvas shade (THEME_DIALOG_SHADE), the body
// (THEME_DIALOG_BODY), the title bar of height uiTextSize + 3 x uiMargin (THEME_DIALOG_TITLE_BAR),
// the outline (THEME_OUTLINE); the title (THEME_DIALOG_TITLE_TEXT) is drawn by the dialog, as its
// place differs.
//
//   press in title bar   drag starts
//   move                 the centre follows the pointer's movement (it may leave the canvas)
//   release              drag ends; the window snaps back inside the canvas
#include <cstdint>

#include "ui/UIRect.h"

class UIControl;

// The centre of a window of the given half sizes held inside the canvas (CANVAS_WIDTH x
// virtualHeight); a window larger than the canvas is centred on it.
UIPoint clampedWindowCentre(UIPoint centre, float halfWidth, float halfHeight);

// A window moved by its title bar, in canvas units: the window's centre follows the pointer's
// movement from the press. The number pad and the on-screen keyboard use it for their own
// windows; DialogWindow for every windowed dialog.
struct TitleBarDrag {
    // True (and the drag starts at the point) when the point lies in the title bar.
    bool begin(const UIRect& titleBar, float x, float y);
    // Shifts the centre by the pointer's movement since the last position; nothing unless dragging.
    void follow(float& centreX, float& centreY, float x, float y);
    void end() { dragging = 0; }

    uint8_t dragging = 0;
    float lastX = 0, lastY = 0;
};

struct DialogWindow {
    // Centred on the canvas width at (CANVAS_WIDTH / 2, virtualHeight / 2) as it is when the
    // dialog is made.
    DialogWindow();

    // The centre put at the middle of the canvas as it is now.
    void centreOnCanvas();
    // The first call centres the window on the canvas as it is then (a dialog made before the
    // window had its size); later calls keep it where it was left.
    void centreOnce();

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

    // The covered root, the shade, the body, the title bar and the outline; binds the atlas.
    void drawFrame(UIControl* coveredRoot) const { drawFrame(coveredRoot, false); }
    // With shadeBorderOnly the covered screen is not dimmed: only a border 2 units wide around the
    // window is drawn in the shade (the preferences while the tint is dragged show its effect).
    void drawFrame(UIControl* coveredRoot, bool shadeBorderOnly) const;

    bool dragging() const { return drag.dragging != 0; }

    float centreX = 0, centreY = 0;
    float halfWidth = 0, halfHeight = 0;
    UIRect window, titleBar;
    TitleBarDrag drag;
    bool placed = false; // set by centreOnce
};
