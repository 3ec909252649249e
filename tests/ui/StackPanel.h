#pragma once
// A panel for the row tests: the input root that hit-tests its rows in order and hears nothing.
#include <vector>

#include "ui/UIStackableControl.h"

namespace widget_test {

class StackPanel : public UIControl {
public:
    UIControl* hitTest(int p, float x, float y) override
    {
        for (UIStackableControl* row : rows)
            if (UIControl* hit = row->hitTest(p, x, y))
                return hit;
        return nullptr;
    }
    // Stacks the rows from (x, y) down, as option panels do.
    void drawAt(float x, float y, float width)
    {
        for (UIStackableControl* row : rows) {
            row->drawAt(x, y, width);
            y += row->getHeight();
        }
    }
    void draw() override { drawAt(left, top, width); }

    std::vector<UIStackableControl*> rows;
    float left = 10, top = 100, width = 300;
};

} // namespace widget_test
