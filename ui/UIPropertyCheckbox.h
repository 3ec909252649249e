#pragma once
// A check box row of an option panel, or a radio button when it belongs to a group.
//
//   press, no group          the mark toggles; EVENT_CHANGED
//   press, unchecked radio   every member of the group is cleared, this one checked; EVENT_CHANGED
//   press, checked radio     nothing, no report
// The panel owns the group; a row takes itself out of it when deleted.
#include <cstdint>
#include <vector>

#include "ui/ThemePalette.h"
#include "ui/UIStackableControl.h"

class UIPropertyCheckbox;

// The rows of one radio group, in the order they were made.
using PropertyRadioGroup = std::vector<UIPropertyCheckbox*>;

constexpr int PROPERTY_CHECKBOX_LABEL_LIMIT = 34;

class UIPropertyCheckbox : public UIStackableControl {
public:
    // Joins the group when there is one; the label is copied.
    UIPropertyCheckbox(UIControl* listener, PropertyRadioGroup* radioGroup, const char* label);
    ~UIPropertyCheckbox() override;

    // Copies at most 34 characters; null clears the label.
    void setLabel(const char* text) override;
    // Visible and inside the row.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    void draw() override { }

    // 1.6 row units.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    uint8_t checked = 0;
    // The palette entry of the label.
    int32_t colourIndex = THEME_LABEL;
    PropertyRadioGroup* radioGroup = nullptr; // not owned
    char labelText[PROPERTY_CHECKBOX_LABEL_LIMIT + 1] = {};
    // Where the last drawAt put the box and the mark (canvas units).
    UIRect boxRect, markRect;
};
