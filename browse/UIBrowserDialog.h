#pragma once
// The base of the full-canvas browsers (the design file browser, the recents, DataVue): the frame
// over the whole canvas, the scrolling list's input and the buttons every browser ends with, so
// that a browser holds only its rows, its header and what its own controls do.
//
// The frame, drawn on every frame: layout(), the panel's colour over the canvas, the rows
// (drawRow for each one shown, under `lock`), the header (drawHeader), the list's scrollbar and
// edges, the title at the top left, the children, then the rectangles of scripted runs
// (addTestRects). A frame is asked for while rowsLoading().
//
//   press on a child      the child's (the hit test finds the children first)
//   press on the list     BrowserList's rules (browse/BrowserList.h) over the listRowCount()
//                         rows and the selection among them, then onListPress; a double press
//                         closes with openChosen set when doublePressOpens()
//   move                  onListMove, then the list's rules
//   release               endListPress; when it says the press was the list's, the selection the
//                         list's rules leave, and onSelectionTapped after a tap on a row
//   press on the list a tap entered (a folder), within the double-press time of that tap's
//                         press: the second half of a double click on what is already entered;
//                         it, its moves and its release are taken and do nothing
//   wheel                 the list scrolls
//   press elsewhere       hits nothing: the covered screen stays out of reach
//   "Open"                (while enabled: selectionOpens()) closes with openChosen set;
//                         "Cancel" and the close button close without it
//
// UI thread only; `lock` guards the rows a browser's loading thread fills in.
#include <string>

#include "browse/BrowserList.h"
#include "core/model/Mutex.h"
#include "ui/UIDialog.h"

class UIClickRect;
class UIImageSelector;

class UIBrowserDialog : public UIDialog {
public:
    // Makes "[parent]", "Open" and "Cancel"; the browser adds them among its children in its
    // own order.
    explicit UIBrowserDialog(UIControl* listener);
    ~UIBrowserDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // The children first; else the dialog itself inside the list rectangle (edges included).
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    void draw() override;

    // The layout of the current canvas (every draw and show lays out again): the dialog over the
    // whole canvas, the close button at its top right, "Open" and "Cancel" at its bottom right,
    // "Open" enabled as selectionOpens() says. A browser places its list and its own controls,
    // then calls this.
    virtual void layout();

    std::string title; // at most 63 characters; set by the owner
    bool openChosen = false;
    BrowserList list;
    Mutex lock;

    // Owned.
    UIClickRect* parentButton = nullptr;
    UIImageSelector* openButton = nullptr;
    UIImageSelector* cancelButton = nullptr;

protected:
    // The rows the list holds in its order (those drawn) and the selection among them, -1 none.
    virtual int listRowCount() = 0;
    virtual int listSelection() const = 0;
    virtual void setListSelection(int row) = 0;
    // Whether "Open" opens the selection.
    virtual bool selectionOpens() const = 0;
    // Whether rows are still coming in from the browser's thread.
    virtual bool rowsLoading() const = 0;
    // Row `row` of the list at its shown place (not clipped), under `lock`, the atlas bound.
    virtual void drawRow(int row, const UIRect& place) = 0;

    // Pointer hooks of the table above.
    virtual void onListPress(BrowserList::Press press) { }
    virtual bool doublePressOpens() const { return true; }
    virtual void onListMove(float x, float y) { }
    virtual bool endListPress() { return true; }
    // Whether the tap entered another list (a folder); that list calls listReplaced.
    virtual bool onSelectionTapped() { return false; }

    // A browser that enters lists calls this each time it lists its rows anew (another folder, or
    // the same one again).
    void listReplaced() { ++listing_; }

    // Each row shown, clipped to the list.
    virtual void drawRows();
    // The band above the list (THEME_HEADER) with the "[parent]" icon and label (THEME_LABEL) on
    // its button, then headerText() after it, cut at its front to the band's end.
    virtual void drawHeader();
    virtual std::string headerText() const { return std::string(); }
    // "Parent", "Open", "Cancel", "Close" and "Row<i>" of each row shown.
    virtual void addTestRects();

    // "Open" enabled (its caption in THEME_BUTTON_CAPTION) while selectionOpens(), else disabled
    // (THEME_BUTTON_CAPTION_OFF).
    void updateOpenButton();

private:
    int listing_ = 0;         // listings so far
    int enteredListing_ = -1; // the listing the last entering tap made
    // When that tap's press happened (widgetEventTime's clock).
    double enteringPressTime_ = 0;
    bool pressIgnored_ = false; // the press under way is a double click's second half
};
