#pragma once
// "Preferences" (Edit > "Preferences..."): the sheet layout, the theme and its accent tint, the
// decimals of shown and printed angles, whether Open uses the system's dialog, and the designs
// home folder. The theme and tint apply at once, the precision at once in the instruction list and
// the mast panel; everything is written to the settings when the dialog closes, the home folder
// the moment it is picked. Built once by the main screen while it starts: its constructor applies
// the stored theme and reads the input-mode settings.
//
//   press in the title bar    drags the window (see UIWindowedDialog)
//   theme list                applyTheme, the render panel's background to the panel colour
//   tint slider               applyTheme with the new hue (while dragged, the screen is not dimmed)
//   "1" "2" "3"               the precision, given to both views; the main view lays out again
//   "Restore defaults"        Modern, Dark, hue 60, precision 2; HOME_FOLDER removed at once
//   "..."                     the folder picker; a folder that fits is HOME_FOLDER at once
//   close button              writes the seven settings, then closes
// UI thread only.
#include <string>

#include "platform/FileDialog.h"
#include "ui/UIWindowedDialog.h"

class FileDialogWindow;
struct ScreenViews;
class UIHueSlider;
class UIImageSelector;
class UIPropertyCheckbox;
class UIPropertyList;
class UIPropertySlider;

constexpr const char* PREFERENCES_TITLE = "Preferences";
constexpr const char* DEFAULT_FOLDER_TEXT = "<LPZ default>";

class UIPreferencesDialog : public UIWindowedDialog {
public:
    // A new angle precision goes to the list and the mast panel of `views`, a new theme's
    // background to its render panel (all built after the dialog: read when chosen).
    UIPreferencesDialog(UIControl* listener, const ScreenViews& views);
    ~UIPreferencesDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;
    // Fills the controls from the settings, then opens (showing it again only refreshes it).
    void show() override;
    // Writes PRINT_LAYOUT, THEME, THEME_HL_HUE, INSTRUCTION_ANGLE_PRECISION, USE_VIRTUAL_KEYBOARDS,
    // USE_SYSTEM_OPEN_DIALOG and UI_SCALE in that order, then closes.
    void close() override;
    void restoreDefaults();

    // The window and every control for the canvas (the centre held inside it unless dragged).
    void layout();
    // The row lines of the six rows (canvas y).
    float rowLine(int row) const;

    UIPropertyList* layoutList = nullptr;
    UIPropertyList* themeList = nullptr;
    UIHueSlider* tintSlider = nullptr;
    UIImageSelector* precisionButtons[3] = {};
    UIImageSelector* restoreButton = nullptr;
    UIPropertyCheckbox* systemDialogCheckbox = nullptr;
    UIPropertySlider* scaleSlider = nullptr; // never shown
    UIImageSelector* folderButton = nullptr;
    int chosenPrecision = 2;   // 1..3
    std::string designsFolder; // empty: the default
    UIRect folderBox;
    float splitX = 0, controlWidth = 0;

private:
    void choosePrecision(int precision);
    void applyChosenTheme(bool newBackground);
    void pickFolder();
    void folderPicked();
    void drawRows();
    void writeTestRects() const;

    FileDialog folderDialog_;
    FileDialogWindow* folderWindow_ = nullptr;
    const ScreenViews& views_;
};
