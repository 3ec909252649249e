// A scene of the small widgets: buttons with captions, a three-state selector, a latch, a text box
// and a scrollbar.
#include <memory>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/AtlasLayout.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UIMetrics.h"
#include "ui/UITextBox.h"
#include "ui/UIVerticalScrollbar.h"

namespace {

// Holds the widgets by value and hands out only pointers to them, so the scene object has to stay
// alive for as long as the root returned by build() is in use.
class WidgetsScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        ok.tint = themePalette[THEME_DIALOG_BUTTON];
        ok.setCaption("Apply", uiTextSize, themePalette[THEME_DIALOG_BUTTON_CAPTION]);
        ok.label = "apply";
        frame.setImage(ATLAS_BUTTON_FRAME);
        frame.cornerW = frame.cornerH = ATLAS_FRAME_CORNER;
        frame.tint = themePalette[THEME_ACCENT_FIRST];
        frame.setCaption("Framed", uiTextSize, themePalette[THEME_DIALOG_BUTTON_CAPTION]);
        frame.label = "framed";
        states.stateCount = 3;
        states.setCaption("States", uiMediumTextSize, themePalette[THEME_TEXT]);
        states.tint = themePalette[THEME_ACCENT_FIRST + 1];
        states.label = "states";
        dimmed.disabledAlpha = 0.3f;
        dimmed.tint = themePalette[THEME_DIALOG_BUTTON];
        dimmed.setCaption("Disabled", uiTextSize, themePalette[THEME_DIALOG_BUTTON_CAPTION]);
        dimmed.setEnabled(false);
        latch.setGeometry(400, 400, 300, 15, 18);
        latch.knobColour = {0.7f, 0, 0, 1};
        latch.label = "latch";
        box.rect.set(100, 480, 500, 510);
        box.setText("Text box, left aligned");
        box.textSize = uiTextSize;
        box.textColour = themePalette[THEME_TEXT];
        box.backgroundColour = themePalette[THEME_FIELD];
        // Two corners, not a position and a size: the bar is 20 wide and 400 tall, around a track
        // of 12.
        bar.rect.set(700, 100, 720, 500);
        bar.trackWidth = 12;
        bar.label = "scrollbar";
        // The element type is spelled out because the braces mix pointers to four widget classes,
        // from which no common type could be deduced.
        for (UIControl* c : std::initializer_list<UIControl*> {&ok, &frame, &states, &dimmed, &latch, &box, &bar})
            backdrop.addChild(c);
        return &backdrop;
    }

private:
    // Declared first because the widgets below take its address when they are constructed; it is
    // also destroyed after them.
    Backdrop backdrop;
    UIImageSelector ok {&backdrop, 200, 100, 120, 34}, frame {&backdrop, 200, 160, 160, 40},
        states {&backdrop, 200, 220, 120, 34}, dimmed {&backdrop, 200, 280, 120, 34};
    UILatch latch {&backdrop};
    UITextBox box {&backdrop};
    UIVerticalScrollbar bar {&backdrop};
};

// Its constructor runs during static initialization, so the scene is registered without a call
// from elsewhere; the widgets are built only when the factory is called.
const SceneRegistration widgets("widgets", "buttons, selector, latch, text box and scrollbar",
                                [] { return std::make_unique<WidgetsScene>(); });

} // namespace
