#pragma once
// The passive rows of an option panel: a section header, and a spacer of the panel's height.
#include <string>

#include "ui/UIStackableControl.h"

class UIPropertyListHeader : public UIStackableControl {
public:
    explicit UIPropertyListHeader(const char* text) : text(text ? text : "") { }

    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
    // 2.5 medium text sizes.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    std::string text;
};

class UIPropertyListSpacer : public UIStackableControl {
public:
    explicit UIPropertyListSpacer(float height = 0) : height(height) { }

    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
    float getHeight() override { return height; }
    // Only remembers the row.
    void drawAt(float x, float y, float width) override { rowRect.set(x, y, x + width, y + height); }

    // Canvas units; set by the panel.
    float height;
};
