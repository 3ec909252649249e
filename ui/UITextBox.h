#pragma once
// A framed line of text: a filled rectangle with the text left-aligned or centred in it. Never hit.
#include <cstdint>
#include <string>

#include "ui/HsvColor.h"
#include "ui/UIControl.h"
#include "ui/UIRect.h"

class UITextBox : public UIControl {
public:
    explicit UITextBox(UIControl* listener = nullptr) : UIControl(listener) { }
    ~UITextBox() override = default;

    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override;

    // Copies at most 255 characters (null clears the text).
    void setText(const char* text);

    std::string text;
    float textSize = 12;
    int32_t alignment = 0; // 0 left, 1 centred
    RgbaColor textColour = {0, 0, 0, 1};
    RgbaColor backgroundColour = {1, 1, 1, 1};
    UIRect rect;
};

constexpr size_t TEXT_BOX_TEXT_LIMIT = 255;
