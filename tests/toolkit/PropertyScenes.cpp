// Scenes of the option-panel rows: every kind of property row stacked as a panel stacks them, and
// the colour rows (picker, hue bar, clarity slider).
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/ThemePalette.h"
#include "ui/UIColorPicker.h"
#include "ui/UIColorSliders.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertyListHeader.h"
#include "ui/UIPropertySlider.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float ROW_X = 10, ROW_WIDTH = 300;

// Rows stacked from a top over a panel background, as an option panel draws them.
class RowStack : public UIControl {
public:
    UIControl* hitTest(int p, float x, float y) override
    {
        for (UIStackableControl* row : rows)
            if (UIControl* hit = row->hitTest(p, x, y))
                return hit;
        return nullptr;
    }
    void draw() override
    {
        bindAtlas();
        fillRect(0, 0, ROW_X + ROW_WIDTH + 10, virtualHeight, themePalette[THEME_PANEL]);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->drawAt(places[i].x, places[i].y, ROW_WIDTH);
        if (afterDraw)
            afterDraw();
    }
    // Stacks the rows from (x, y) down.
    void stack(std::vector<UIStackableControl*> stacked, float x, float y)
    {
        for (UIStackableControl* row : stacked) {
            place(row, x, y);
            y += row->getHeight();
        }
    }
    void place(UIStackableControl* row, float x, float y)
    {
        rows.push_back(row);
        places.push_back({x, y});
    }

    struct Place {
        float x, y;
    };
    std::vector<UIStackableControl*> rows;
    std::vector<Place> places;
    std::function<void()> afterDraw;
};

// From (10, 100) down: a drop-down of 5, a check box, three radio rows ("Light" checked), a
// drop-down of 40, a slider 0..100 in integer mode at 42, a header and a spacer.
class PropertyRowsScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        for (const char* name : {"Glass", "Quartz", "Beryl", "Corundum", "Diamond"})
            shortList.addEntry(name);
        for (int i = 0; i < 40; ++i)
            longList.addEntry(("Material " + std::to_string(i + 1)).c_str());
        radios[1].checked = 1;
        slider.maximum = 100;
        slider.integerMode = 1;
        slider.reportOnSet = 0;
        slider.setValue(42);
        slider.reportOnSet = 1;
        spacer.height = 20;
        root.stack({&shortList, &check, &radios[0], &radios[1], &radios[2], &longList, &slider, &header, &spacer},
                   ROW_X, 100);
        return &root;
    }

private:
    Printer printer {[this](UIControl* sender, UIEventCode code) {
        if (sender == &shortList || sender == &longList)
            say("%s selection %d", sender == &shortList ? "short" : "long",
                static_cast<UIPropertyList*>(sender)->selectedIndex);
        else if (sender == &slider)
            say("slider %.3f", double(slider.getValue()));
        else
            say("check %s %d", sender->label, static_cast<UIPropertyCheckbox*>(sender)->checked);
    }};
    RowStack root;
    UIPropertyList shortList {&printer, "Material"};
    UIPropertyCheckbox check {&printer, nullptr, "Show the girdle"};
    PropertyRadioGroup group;
    UIPropertyCheckbox radios[3] = {
        {&printer, &group, "Dark"}, {&printer, &group, "Light"}, {&printer, &group, "System"}};
    UIPropertyList longList {&printer, "Lighting model"};
    UIPropertySlider slider {&printer, "Brightness"};
    UIPropertyListHeader header {"Render"};
    UIPropertyListSpacer spacer;
};

const SceneRegistration propertyRows("property-rows", "option-panel rows: drop-downs, check box, radios, slider",
                                     [] { return std::make_unique<PropertyRowsScene>(); });

// The picker at (0, 0) after setColor (1, 0.5, 0, 1), the hue bar at (10, 100) at hue 0 and the
// clarity slider on 50..100 at (10, 140), at 60. After the picker's mode flips, the fields' texts
// are printed once they have been drawn.
class ColourRowsScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        picker.setColor({1, 0.5f, 0, 1});
        hue.setValue(0);
        clarity.minimum = 50;
        clarity.maximum = 100;
        clarity.value = 60;
        root.place(&picker, 0, 0);
        root.place(&hue, ROW_X, 100);
        root.place(&clarity, ROW_X, 140);
        root.afterDraw = [this] {
            if (picker.rgbMode == shownMode)
                return;
            shownMode = picker.rgbMode;
            say("fields %s %s %s", picker.fields[0]->getText(), picker.fields[1]->getText(),
                picker.fields[2]->getText());
        };
        return &root;
    }

private:
    Printer printer {[this](UIControl* sender, UIEventCode) {
        if (sender == &picker)
            say("picker hue %.2f colour %.3f %.3f %.3f", double(picker.hue), double(picker.colour.r),
                double(picker.colour.g), double(picker.colour.b));
        else if (sender == &hue)
            say("hue slider %.2f", double(hue.getValue()));
        else
            say("clarity %.2f", double(clarity.value));
    }};
    RowStack root;
    UIColorPicker picker {&printer, "Stone colour"};
    UIHueSlider hue {&printer};
    UIClaritySlider clarity {&printer};
    uint8_t shownMode = 0;
};

const SceneRegistration colourRows("colour-rows", "colour picker, hue bar and clarity slider",
                                   [] { return std::make_unique<ColourRowsScene>(); });

} // namespace
