#pragma once
// The drop-down menu (the main view's menus, the index wheel's mode menu): rows of items under a
// position, modal while open. The pick happens at the press, not at the release.
//
//   press on an item       the item's click rectangle reports; the item is selected and the
//                          menu closes (EVENT_CLOSED to the listener, which reads `selected`)
//   press anywhere else    closes with `selected` -1
//   hover                  the row under the pointer is highlighted
// Whether an item can be pressed is its click rectangle's own enabled flag; the item's enabled
// flag only dims it.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIClickRect.h"
#include "ui/UIDialog.h"

struct MenuItem {
    int32_t id = 0;
    std::string text;            // at most 31 characters
    UIClickRect* rect = nullptr; // owned by the menu
    uint8_t enabled = 1;
    uint8_t checked = 0;
};

constexpr size_t MENU_ITEM_TEXT_LIMIT = 31;

class UIMenu : public UIDialog {
public:
    explicit UIMenu(UIControl* listener);
    ~UIMenu() override;

    // Appends an enabled, unchecked item; the text is cut to 31 characters.
    void addItem(const char* text, int id);
    // Places the top-left corner, clears the selection and opens over the current input root.
    void showAt(float x, float y);

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
    // The menu itself for every point, so that every press reaches it.
    UIControl* hitTest(int, float, float) override { return this; }
    bool onTouchDown(int pointer, float x, float y) override;
    void onHoverMove(float x, float y) override;
    void onHoverLeave(float x, float y) override;
    void draw() override;

    // Row height, width of the menu's background and the check column for the current items.
    float rowHeight() const;
    float backgroundWidth() const;
    // Sets every item's rectangle to its row.
    void layout();

    std::vector<MenuItem> items;
    float x = 0, y = 0;
    int32_t selected = -1;
    int32_t hovered = -1;

private:
    float checkColumn() const;
    void drawItem(int i, float width);
    // For scripted runs: "Menu row <i>" over each row's click rectangle (ui/TestRects.h).
    void addTestRects() const;
};
