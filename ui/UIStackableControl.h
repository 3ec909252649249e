#pragma once
// A row that a panel stacks vertically (property-list rows, colour rows, sliders): the panel asks
// its height and has it lay itself out and draw at a place.
#include "ui/UIControl.h"
#include "ui/UIRect.h"

class UIStackableControl : public UIControl {
public:
    explicit UIStackableControl(UIControl* listener = nullptr) : UIControl(listener) { }
    ~UIStackableControl() override = default;

    // Row height in canvas units.
    virtual float getHeight() = 0;
    // Lays the row out at (x, y) with the width and draws it; rowRect keeps the layout.
    virtual void drawAt(float x, float y, float width) = 0;

    uint8_t dragging = 0;
    UIRect rowRect;
};
