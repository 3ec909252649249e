#pragma once
// The base of every dialog and tool that floats in a window over the screen it covers (the
// message and progress dialogs, the file operations, the gear, edge meetpoint, notes, preferences
// and cutting assistant dialogs, the tilt sweep and its animation, the yield calculator, the light
// path viewer; the full-canvas browsers build on UIBrowserDialog instead): a UIDialog that owns its
// window (DialogWindow), its hit test and its title-bar drag, so that a new one only lays out and
// draws its contents.
//
// The shared look, drawn by frame.drawFrame: the covered root first, a full-canvas shade, the
// body, the title bar of height uiTextSize + 3 x uiMargin, the outline; the dialog then draws its
// title in the title bar and places the close button at the window's top right. The window is
// centred on the canvas when made, dragged by its title bar and kept inside the canvas while it
// is not dragged; it keeps its place between showings.
//
//   press on a child         the child's (the hit test finds the children first)
//   press in the title bar   the drag starts
//   press on the body        the dialog's onBodyTouchDown when it takes body presses
//                            (takesBodyPresses), else it hits nothing
//   press elsewhere          hits nothing: the covered screen stays out of reach
//   move                     while dragged, the window follows the pointer (it may leave the
//                            canvas); otherwise onBodyTouchMove
//   release                  a drag ends and the window snaps back inside the canvas; otherwise
//                            onBodyTouchUp
//
// A subclass lays out on every draw: layoutWindow(width, height) (or frame.layout and its own
// rectangle), then its controls from frame.window and frame.titleBar; it draws
// frame.drawFrame(coveredRoot), its contents and UIDialog::draw for the children. UI thread only.
#include "ui/DialogWindow.h"
#include "ui/UIDialog.h"

class UIWindowedDialog : public UIDialog {
public:
    explicit UIWindowedDialog(UIControl* listener) : UIDialog(listener) { }

    // The children first, then the dialog itself on its title bar, and on its body when it takes
    // body presses; nothing elsewhere.
    UIControl* hitTest(int pointer, float x, float y) override;
    // Every press is the dialog's (it is modal); one in the title bar starts the drag, any other
    // goes to onBodyTouchDown.
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;

    DialogWindow frame;

protected:
    // The body's own input (a list, a 3-D view): presses on the window that no child and not the
    // title bar took. Without it the body hits nothing.
    virtual bool takesBodyPresses() const { return false; }
    virtual void onBodyTouchDown(int pointer, float x, float y) { }
    virtual void onBodyTouchMove(int pointer, float x, float y) { }
    virtual void onBodyTouchUp(int pointer, float x, float y) { }

    // The window of width x height canvas units about its centre (frame.layout), the dialog's
    // rectangle made the window's, and the close button placed.
    void layoutWindow(float width, float height);
    // The close button in the window's top right corner (ui/CloseButtonPlace.h).
    void placeCloseButton();
};
