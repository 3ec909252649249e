// Scenes of the sliders: the precision slider of the mast panel and the range slider.
#include <memory>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/UIMetrics.h"
#include "ui/UIMinMaxSlider.h"
#include "ui/UIPrecisionSlider.h"

namespace {

// Three sliders over 0..90: coarse at 0 with step 0.25 on the track at (400, 300), one with a tick
// every 15, one in fine mode (-0.05..0.05) at 45.
class PrecisionScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        place(slider, 0.25f, 400, 0);
        place(ticked, 15, 600, 30);
        ticked.showTicks = 1;
        place(fine, 0, 200, 45);
        fine.fineBottom = -0.05f;
        fine.fineTop = 0.05f;
        fine.setFineMode(true);
        root.addChild(&slider);
        root.addChild(&ticked);
        root.addChild(&fine);
        return &root;
    }

private:
    // 0..90 from bottom to top, the track 20 by 200 centred at (x, 300).
    static void place(UIPrecisionSlider& s, float step, float x, float value)
    {
        s.rangeBottom = 0;
        s.rangeTop = 90;
        s.step = step;
        s.setGeometry(x, 300, 20, 200);
        s.setValue(value);
    }
    Printer printer {[this](UIControl* sender, UIEventCode code) {
        const char* name = sender == &slider ? "precision" : sender == &ticked ? "ticked" : "fine";
        say("%s %s %.2f", name, eventName(code), double(static_cast<UIPrecisionSlider*>(sender)->getValue()));
    }};
    UIControlCollection root;
    UIPrecisionSlider slider {&printer}, ticked {&printer}, fine {&printer};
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
    Printer printer {[this](UIControl* sender, UIEventCode code) {
        const auto* s = static_cast<UIMinMaxSlider*>(sender);
        say("%s %s %.0f %.0f", s == &horizontal ? "crown" : "pavilion", eventName(code), double(s->low),
            double(s->high));
    }};
    RangeRoot root;
    UIMinMaxSlider horizontal {&printer, "Crown"}, vertical {&printer, "Pavilion"};
};

const SceneRegistration range("range", "range sliders, horizontal and vertical",
                              [] { return std::make_unique<RangeScene>(); });

} // namespace
