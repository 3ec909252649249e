// Scenes of the sliders: the precision slider of the mast panel and the range slider.
#include <memory>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/UIMinMaxSlider.h"
#include "ui/UIMetrics.h"
#include "ui/UIPrecisionSlider.h"

namespace {

// 0..90 from bottom to top, step 0.25, at 0, track at (400, 300), 20 by 200, ticks every 15.
class PrecisionScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        slider.rangeBottom = 0;
        slider.rangeTop = 90;
        slider.step = 0.25f;
        slider.showTicks = 0;
        slider.setGeometry(400, 300, 20, 200);
        slider.setValue(0);
        ticked.rangeBottom = 0;
        ticked.rangeTop = 90;
        ticked.step = 15;
        ticked.showTicks = 1;
        ticked.setGeometry(600, 300, 20, 200);
        ticked.setValue(30);
        fine.rangeBottom = 0;
        fine.rangeTop = 90;
        fine.fineBottom = -0.05f;
        fine.fineTop = 0.05f;
        fine.setGeometry(200, 300, 20, 200);
        fine.setValue(45);
        fine.setFineMode(true);
        root.addChild(&slider);
        root.addChild(&ticked);
        root.addChild(&fine);
        return &root;
    }

private:
    Printer printer{[this](UIControl* sender, UIEventCode code) {
        const char* name = sender == &slider ? "precision" : sender == &ticked ? "ticked" : "fine";
        say("%s %s %.2f", name, eventName(code), double(static_cast<UIPrecisionSlider*>(sender)->getValue()));
    }};
    UIControlCollection root;
    UIPrecisionSlider slider{&printer}, ticked{&printer}, fine{&printer};
};

const SceneRegistration precision("precision", "precision sliders: coarse at 0, ticked, fine",
                                  [] { return std::make_unique<PrecisionScene>(); });

// The range slider drawn by its owner every frame, horizontal and vertical.
class RangeRoot : public UIControlCollection {
public:
    void draw() override
    {
        horizontal->drawAt(100, 150, 500);
        vertical->drawAt(680, 100, 400);
    }
    UIMinMaxSlider* horizontal = nullptr;
    UIMinMaxSlider* vertical = nullptr;
};

class RangeScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        vertical.vertical = 1;
        root.horizontal = &horizontal;
        root.vertical = &vertical;
        root.addChild(&horizontal);
        root.addChild(&vertical);
        return &root;
    }

private:
    Printer printer{[this](UIControl* sender, UIEventCode code) {
        const auto* s = static_cast<UIMinMaxSlider*>(sender);
        say("%s %s %.0f %.0f", s == &horizontal ? "crown" : "pavilion", eventName(code), double(s->low),
            double(s->high));
    }};
    RangeRoot root;
    UIMinMaxSlider horizontal{&printer, "Crown"}, vertical{&printer, "Pavilion"};
};

const SceneRegistration range("range", "range sliders, horizontal and vertical",
                              [] { return std::make_unique<RangeScene>(); });

} // namespace
