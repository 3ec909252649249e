/*
 * Builds one of two screens of option rows by name and prints what their controls report. Each
 * scene owns its controls as members and passes itself to those that report, so their changes
 * arrive in its onEvent. The panel scene fills rows, which the base class uses for both
 * hit-testing and drawing. The colour scene leaves rows empty and places its three controls
 * itself, so its hitTest and draw must name the same controls.
 */
#include "tests/toolkit/ToolkitScenes.h"

#include <cstdio>
#include <vector>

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

// Rows stacked from a top, over a panel background; reports are printed.
class StackScene : public UIControl {
public:
    UIControl* hitTest(int p, float x, float y) override
    {
        for (UIStackableControl* row : rows)
            if (UIControl* hit = row->hitTest(p, x, y))
                return hit;
        return nullptr;
    }
    // Heights are asked for on every draw, so a row that grows or shrinks moves the rows below it
    // in the same pass.
    void drawRows(float x, float y, float width)
    {
        for (UIStackableControl* row : rows) {
            row->drawAt(x, y, width);
            y += row->getHeight();
        }
    }
    void drawBackground()
    {
        bindAtlas();
        // The right edge is 10 + 300 + 10 = 320, which leaves the rows a margin of 10 on both
        // sides.
        fillRect(0, 0, ROW_X + ROW_WIDTH + 10, virtualHeight, themePalette[1]);
    }

    std::vector<UIStackableControl*> rows;
};

class PanelScene : public StackScene {
public:
    PanelScene()
    {
        for (const char* name : {"Glass", "Quartz", "Beryl", "Corundum", "Diamond"})
            shortList.addEntry(name);
        for (int i = 0; i < 40; ++i)
            longList.addEntry(("Material " + std::to_string(i + 1)).c_str());
        radios[1].checked = 1;
        slider.maximum = 100;
        slider.integerMode = 1;
        // Reporting is switched off while the starting value goes in and back on afterwards, so
        // later changes are reported.
        slider.reportOnSet = 0;
        slider.setValue(42);
        slider.reportOnSet = 1;
        spacer.height = 20;
        // These are plain pointers to this object's own members, so the scene must stay where it
        // was built; a copy's rows would still point at the original's controls.
        rows = {&shortList, &check, &radios[0], &radios[1], &radios[2], &longList, &slider, &header, &spacer};
    }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        if (code != EVENT_CHANGED)
            return true;
        // Senders other than the two lists and the slider are cast unchecked to a check box, so a
        // new kind of reporting row needs its own branch before the last.
        if (sender == &shortList || sender == &longList)
            std::printf("%s selection %d\n", sender == &shortList ? "short" : "long",
                        static_cast<UIPropertyList*>(sender)->selectedIndex);
        else if (sender == &slider)
            std::printf("slider %.3f\n", slider.getValue());
        else
            std::printf("check %s %d\n", static_cast<UIPropertyCheckbox*>(sender)->label,
                        static_cast<UIPropertyCheckbox*>(sender)->checked);
        return true;
    }
    void draw() override
    {
        drawBackground();
        drawRows(ROW_X, 100, ROW_WIDTH);
    }

    UIPropertyList shortList{this, "Material"};
    UIPropertyCheckbox check{this, nullptr, "Show the girdle"};
    // Declared before the radios, so it is constructed before they take its address and destroyed
    // after them.
    PropertyRadioGroup group;
    UIPropertyCheckbox radios[3] = {{this, &group, "Dark"}, {this, &group, "Light"}, {this, &group, "System"}};
    UIPropertyList longList{this, "Lighting model"};
    UIPropertySlider slider{this, "Brightness"};
    UIPropertyListHeader header{"Render"};
    UIPropertyListSpacer spacer;
};

class ColourScene : public StackScene {
public:
    ColourScene()
    {
        picker.setColor({1, 0.5f, 0, 1});
        hue.setValue(0);
        clarity.minimum = 50;
        clarity.maximum = 100;
        clarity.value = 60;
    }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        if (code != EVENT_CHANGED)
            return true;
        if (sender == &picker)
            std::printf("picker hue %.2f colour %.3f %.3f %.3f\n", picker.hue, picker.colour.r, picker.colour.g,
                        picker.colour.b);
        else if (sender == &hue)
            std::printf("hue slider %.2f\n", hue.getValue());
        else if (sender == &clarity)
            std::printf("clarity %.2f\n", clarity.value);
        return true;
    }
    bool onTouchDown(int, float, float) override { return true; }
    UIControl* hitTest(int p, float x, float y) override
    {
        if (UIControl* hit = picker.hitTest(p, x, y))
            return hit;
        if (UIControl* hit = hue.hitTest(p, x, y))
            return hit;
        return clarity.hitTest(p, x, y);
    }
    void draw() override
    {
        // Read before the picker draws and compared afterwards, so the texts are printed after a
        // draw that began in the new mode. With shownMode starting at 0, a picker in mode 0 prints
        // nothing until its mode changes.
        const uint8_t mode = picker.rgbMode;
        drawBackground();
        picker.drawAt(0, 0, ROW_WIDTH);
        hue.drawAt(ROW_X, 100, ROW_WIDTH);
        clarity.drawAt(ROW_X, 140, ROW_WIDTH);
        // After the mode flips, what the fields show once drawn.
        if (mode != shownMode) {
            shownMode = mode;
            std::printf("fields %s %s %s\n", picker.fields[0]->getText(), picker.fields[1]->getText(),
                        picker.fields[2]->getText());
        }
    }

    UIColorPicker picker{this, "Stone colour"};
    UIHueSlider hue{this};
    UIClaritySlider clarity{this};
    uint8_t shownMode = 0;
};

} // namespace

// Names match exactly, including case; any other name gives a null pointer, which the caller must
// check for.
std::unique_ptr<UIControl> makeToolkitScene(const std::string& name)
{
    if (name == "panel")
        return std::make_unique<PanelScene>();
    if (name == "colour")
        return std::make_unique<ColourScene>();
    return nullptr;
}
