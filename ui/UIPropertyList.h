#pragma once
// The drop-down row of an option panel: a label above a box showing the selected entry; a press
// on the box opens the drop-down window with every entry, one row unit each.
//
// Drop-down window (modal while open; every press reaches it):
//   press on the scroll strip    (scrollable only; the right-most row unit + 4) the thumb follows
//                                the pointer
//   press elsewhere inside       the row under it becomes the selection at once
//   move more than half a row    the list follows the pointer (list drag)
//   release after a list drag    the drag is kept in the scroll offset; the window stays open
//   release on a row             the row is selected; the window closes; EVENT_CHANGED
//   press outside                the window closes; EVENT_CHANGED (even when nothing changed)
//   wheel inside                 scrolls by whole rows, held within the list
// EVENT_CHANGED comes from the list (sender), after the window has closed.
#include <cstdint>
#include <vector>

#include "ui/ThemePalette.h"
#include "ui/UIDialog.h"
#include "ui/UIStackableControl.h"

constexpr int PROPERTY_LIST_TEXT_LIMIT = 31;

struct PropertyListEntry {
    char text[PROPERTY_LIST_TEXT_LIMIT + 1] = {};
    int32_t colourIndex = 0;
    // When set, the entry's text is drawn in palette[colourIndex].
    uint8_t ownColour = 0;
};

class UIPropertyList;

class UIPropertyListPopup : public UIDialog {
public:
    explicit UIPropertyListPopup(UIPropertyList* owner);

    // Places the window for the box (canvas units) and the entry count, then opens it.
    void showFor(const UIRect& box);
    // The window rect and the scrollable flag for a box top e, a box from x1 to x2 and n entries
    // of one row unit each, on the current canvas.
    void place(float x1, float x2, float boxTop, int entryCount);

    // The largest scroll offset: max(n - height / f, 0) x f.
    float maxOffset() const;
    // The entry under canvas y with the displayed offset; -1 when none is there.
    int rowAt(float y) const;

    UIControl* hitTest(int, float, float) override { return this; }
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    void draw() override;

    uint8_t scrollable = 0;
    uint8_t listDragging = 0;
    uint8_t thumbDragging = 0;
    // A press that began inside the window (only those may drag the list).
    uint8_t pressedInside = 0;
    float pressY = 0;
    // Units of list scrolled above the window's top.
    float scrollOffset = 0;
    float dragDelta = 0;
    float displayedOffset = 0;
    float smoothing = 0.75f;
    UIPropertyList* owner;

private:
    bool onScrollStrip(float x) const;
    void scrollThumbTo(float y);
    void finishAndReport();
    void drawRows() const;
    void drawScrollStrip() const;
};

class UIPropertyList : public UIStackableControl {
public:
    UIPropertyList(UIControl* listener, const char* label);
    ~UIPropertyList() override;

    // Appends an entry (text cut to 31 characters, no own colour).
    void addEntry(const char* text);
    void setLabel(const char* text) override;

    // The drop-down window's EVENT_CLOSED stays here.
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Visible and inside the box.
    UIControl* hitTest(int pointer, float x, float y) override;
    // Opens the drop-down window.
    bool onTouchDown(int pointer, float x, float y) override;
    void draw() override { }

    // 2 row units.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    // EVENT_CHANGED to the listener, from this list.
    void reportSelection();

    char labelText[PROPERTY_LIST_TEXT_LIMIT + 1] = {};
    int32_t selectedIndex = 0;
    int32_t colourIndex = THEME_LABEL;
    std::vector<PropertyListEntry> entries;
    UIPropertyListPopup* popup = nullptr; // owned
    // Where the last drawAt put the box (canvas units).
    UIRect boxRect;
};
