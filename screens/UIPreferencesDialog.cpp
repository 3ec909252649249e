/*
 * Builds the controls of the preferences window, fills them from the configuration and passes the
 * choices on to the theme, the views and the listener. The constructor applies the stored theme,
 * show() refreshes layout, tint, precision and folder, and onEvent() routes a change to the step
 * that applies it. The controls and chosenPrecision hold the choices until close() writes them.
 * Without an appConfig the dialog still works, on defaults and with nothing stored.
 */
#include "screens/UIPreferencesDialog.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "core/settings/ConfigFile.h"
#include "screens/InstructionsView.h"
#include "screens/MastView.h"
#include "screens/ScreenViews.h"
#include "ui/BitmapFont.h"
#include "ui/FileDialogWindow.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIColorSliders.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/WidgetDrawing.h"

namespace {

// The position of a name is its list index: the constructor adds the entries in this order, show()
// looks the stored name up here and close() writes the selected one.
const char* const LAYOUTS[] = {"Modern", "Classic"};
const char* const THEMES[] = {"Light", "Dark"};
enum ThemeEntryIndex : int { THEME_ENTRY_LIGHT = 0, THEME_ENTRY_DARK = 1 };
constexpr int DEFAULT_PRECISION = 2;
constexpr float MIN_SCALE_SLIDER = 0.5f, MAX_SCALE_SLIDER = 1.5f;

// The fallback counts only without a configuration; a missing key gives THEME_DEFAULT_HUE. NaN has
// to be caught before the clamp, which would let it through. A stored 400 becomes 360 and -20
// becomes 0.
float storedHue(float fallback)
{
    const float hue = appConfig ? appConfig->getFloat("THEME_HL_HUE", THEME_DEFAULT_HUE) : fallback;
    return std::isfinite(hue) ? std::clamp(hue, 0.0f, 360.0f) : THEME_DEFAULT_HUE;
}

bool storedBool(const char* key, bool fallback) { return appConfig ? appConfig->getBool(key, fallback) : fallback; }

UIImageSelector* makeButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return button;
}

void drawLabel(float x, float y, const char* text, int alignment)
{
    setFontColour(themePalette[THEME_DIALOG_TEXT]);
    drawText(x, y, uiMediumTextSize, text, alignment);
    resetFontColour();
}

// Without a font the width is 0, so fittedFromTheEnd() returns its text uncut.
float textWidth(const std::string& text, float size) { return uiFont ? uiFont->measureText(text.c_str(), size) : 0; }

// "..." and the longest ending of the text that fits the width.
std::string fittedFromTheEnd(const std::string& text, float width, float size)
{
    if (textWidth(text, size) <= width)
        return text;
    // The cut moves forward from the front, so the first candidate that fits is the longest. If
    // six characters fit, counting them equally wide, "/home/gems" becomes "...ems".
    for (std::size_t cut = 1; cut < text.size(); ++cut)
        if (textWidth("..." + text.substr(cut), size) <= width)
            return "..." + text.substr(cut);
    return "...";
}

} // namespace

// ---- Construction ----

UIPreferencesDialog::UIPreferencesDialog(UIControl* listener, const ScreenViews& views)
    : UIWindowedDialog(listener), views_(views)
{
    layoutList = new UIPropertyList(this, "");
    for (const char* name : LAYOUTS)
        layoutList->addEntry(name);
    themeList = new UIPropertyList(this, "");
    for (const char* name : THEMES)
        themeList->addEntry(name);
    tintSlider = new UIHueSlider(this);
    for (int k = 0; k < 3; ++k)
        precisionButtons[k] = makeButton(this, std::to_string(k + 1).c_str());
    restoreButton = makeButton(this, "Restore defaults");
    systemDialogCheckbox = new UIPropertyCheckbox(this, nullptr, "");
    scaleSlider = new UIPropertySlider(this, "");
    scaleSlider->minimum = MIN_SCALE_SLIDER;
    scaleSlider->maximum = MAX_SCALE_SLIDER;
    scaleSlider->visible = 0;
    folderButton = makeButton(this, "...");
    for (UIControl* c : std::initializer_list<UIControl*> {layoutList, themeList, tintSlider, precisionButtons[0],
                                                           precisionButtons[1], precisionButtons[2], restoreButton,
                                                           systemDialogCheckbox, scaleSlider, folderButton})
        addChild(c);
    // Not a child, so the destructor deletes it by itself. With this dialog as its listener, its
    // closing arrives in onEvent().
    folderWindow_ = new FileDialogWindow(this, folderDialog_);

    // The stored theme is the program's from its start.
    const bool light = themeNameIsLight(appConfig ? appConfig->getString("THEME", "Dark") : "Dark");
    // List and slider are set before applyTheme() so that they show the running theme; show() does
    // not select the theme entry again.
    themeList->selectedIndex = light ? THEME_ENTRY_LIGHT : THEME_ENTRY_DARK;
    tintSlider->hue = storedHue(THEME_DEFAULT_HUE);
    applyTheme(light, tintSlider->hue);
    // The current touchMode stands unless FORCE_TOUCHSCREEN is stored, and a stored false turns it
    // off. It has to be settled first, because it is the fallback on the next line: with no stored
    // USE_VIRTUAL_KEYBOARDS, touch mode 1 gives keyboards on.
    touchMode = storedBool("FORCE_TOUCHSCREEN", touchMode != 0) ? 1 : 0;
    useVirtualKeyboards = storedBool("USE_VIRTUAL_KEYBOARDS", touchMode != 0) ? 1 : 0;
    systemDialogCheckbox->checked = storedBool("USE_SYSTEM_OPEN_DIALOG", false) ? 1 : 0;
}

UIPreferencesDialog::~UIPreferencesDialog()
{
    // Goes before the member folderDialog_ it was built with, which is destroyed after this body.
    delete folderWindow_;
    for (UIControl* c : children)
        if (c != closeButton)
            delete c; // the base deletes its own close button
    children.clear();
}

// ---- Show, close, defaults ----

void UIPreferencesDialog::show()
{
    frame.centreOnce();
    const char* layoutName = appConfig ? appConfig->getString("PRINT_LAYOUT", "") : "";
    // An absent, empty or unknown name leaves entry 0, Modern; the comparison ignores case, so
    // "classic" selects entry 1.
    layoutList->selectedIndex = 0;
    for (int i = 0; i < 2; ++i)
        if (strcasecmp(layoutName, LAYOUTS[i]) == 0)
            layoutList->selectedIndex = i;
    tintSlider->hue = storedHue(THEME_DEFAULT_HUE);
    const int stored =
        appConfig ? appConfig->getInt("INSTRUCTION_ANGLE_PRECISION", DEFAULT_PRECISION) : DEFAULT_PRECISION;
    // Set directly, not through choosePrecision(), so opening the dialog notifies neither the
    // views nor the listener. A stored 0 becomes 1 and a stored 9 becomes 3.
    chosenPrecision = std::clamp(stored, 1, 3);
    scaleSlider->value = std::clamp(uiScale, MIN_SCALE_SLIDER, MAX_SCALE_SLIDER);
    designsFolder = appConfig ? appConfig->getString("HOME_FOLDER", "") : "";
    if (!open)
        UIDialog::show();
}

void UIPreferencesDialog::close()
{
    if (appConfig) {
        // An index other than 1 is written as Modern, and on the next line one that is not the
        // light entry as Dark, so neither array is read out of range.
        appConfig->setString("PRINT_LAYOUT", LAYOUTS[layoutList->selectedIndex == 1 ? 1 : 0]);
        appConfig->setString("THEME", THEMES[themeList->selectedIndex == THEME_ENTRY_LIGHT ? 0 : 1]);
        appConfig->setFloat("THEME_HL_HUE", tintSlider->hue);
        appConfig->setInt("INSTRUCTION_ANGLE_PRECISION", chosenPrecision);
        appConfig->setBool("USE_VIRTUAL_KEYBOARDS", useVirtualKeyboards != 0);
        appConfig->setBool("USE_SYSTEM_OPEN_DIALOG", systemDialogCheckbox->checked != 0);
        // The scale the program runs at: the slider holds it only within 0.5..1.5.
        appConfig->setFloat("UI_SCALE", uiScale);
    }
    // A stored 0 showed as 1: the views take the shown value too.
    choosePrecision(chosenPrecision);
    UIDialog::close();
}

// Resets the controls and applies them at once, but the settings other than HOME_FOLDER are
// written in close(). The system dialog checkbox keeps its state.
void UIPreferencesDialog::restoreDefaults()
{
    layoutList->selectedIndex = 0;
    themeList->selectedIndex = THEME_ENTRY_DARK;
    tintSlider->hue = THEME_DEFAULT_HUE;
    // Reads the theme list and the tint slider, so both must hold their defaults by now.
    applyChosenTheme(true);
    choosePrecision(DEFAULT_PRECISION);
    if (appConfig)
        appConfig->remove("HOME_FOLDER");
    designsFolder.clear();
}

// A tint change leaves the render background alone; a choice in the theme list or a restore
// replaces it.
void UIPreferencesDialog::applyChosenTheme(bool newBackground)
{
    applyTheme(themeList->selectedIndex == THEME_ENTRY_LIGHT, tintSlider->hue);
    if (newBackground && views_.render)
        views_.render->setBackgroundColor(themePalette[THEME_PANEL]);
}

void UIPreferencesDialog::choosePrecision(int precision)
{
    // Compared before the assignment, which would otherwise make the two equal. close() passes the
    // value already held, so the views receive it but the listener is not told.
    const bool changed = precision != chosenPrecision;
    chosenPrecision = precision;
    // The views come before the listener, whose new layout then builds on the new precision.
    if (views_.instructions)
        views_.instructions->setAnglePrecision(precision);
    if (views_.mast)
        views_.mast->setAnglePrecision(precision);
    // The instruction rows are built with the precision: the main view lays the screen out again.
    if (changed && listener)
        listener->onEvent(this, EVENT_CHANGED, precision);
}

// ---- The folder picker ----

void UIPreferencesDialog::pickFolder()
{
    // Only starts the picker. The result is collected by folderPicked() once the window's
    // EVENT_CLOSED reaches onEvent().
    FileDialogRequest request;
    request.chooseFolder = true;
    request.title = "Select designs home directory...";
    folderWindow_->begin(request);
}

void UIPreferencesDialog::folderPicked()
{
    if (!folderWindow_->answered)
        return;
    const std::string& folder = folderWindow_->answer;
    // A folder the settings cannot hold whole is refused rather than stored cut.
    if (folder.empty() || folder.size() > CONFIG_MAX_TEXT)
        return;
    designsFolder = folder;
    if (appConfig)
        appConfig->setString("HOME_FOLDER", folder.c_str());
}

// ---- Events ----

bool UIPreferencesDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // Tested before the event code, since EVENT_CLOSED from the picker would otherwise go on to
    // UIDialog. Its other events are swallowed.
    if (sender == folderWindow_) {
        if (code == EVENT_CLOSED)
            folderPicked();
        return true;
    }
    if (code != EVENT_CHANGED)
        return UIDialog::onEvent(sender, code, value);
    if (sender == closeButton) {
        close();
    } else if (sender == themeList) {
        applyChosenTheme(true);
    } else if (sender == tintSlider) {
        applyChosenTheme(false);
    } else if (sender == restoreButton) {
        restoreDefaults();
    } else if (sender == folderButton) {
        pickFolder();
    } else {
        // The layout list and the checkbox also land here and match no button; their state is read
        // when close() runs.
        for (int k = 0; k < 3; ++k)
            if (sender == precisionButtons[k])
                choosePrecision(k + 1);
    }
    return true;
}

// ---- Layout and drawing ----

float UIPreferencesDialog::rowLine(int row) const
{
    // Splits the height below the title bar, less some spacing, into six. With the bar ending at
    // 40, the window at 440, tiny text 10 and a row unit of 12, the pitch is (400 - 10 - 30) / 6 =
    // 60; row 0 lies at 52 and row 5 at 352.
    const float pitch = (frame.window.y2 - frame.titleBar.y2 - uiTinyTextSize - 2.5f * uiRowUnit) / 6;
    return frame.titleBar.y2 + uiRowUnit + pitch * float(row);
}

void UIPreferencesDialog::layout()
{
    const float m = uiMargin, r = uiRowUnit, b = uiButtonHeight, s = uiButtonHeightSmall;
    layoutWindow(std::min(22 * r, CANVAS_WIDTH), std::min(14 * r, virtualHeight));
    const UIRect& win = frame.window;
    restoreButton->setGeometry(win.cx, win.y2 - b / 2 - m, 3 * b, b);
    splitX = win.x1 + 0.45f * win.width();
    controlWidth = 0.55f * win.width() - 4 * m;
    const float precisionY = rowLine(3) + r / 2;
    for (int k = 0; k < 3; ++k) {
        UIImageSelector& button = *precisionButtons[k];
        button.setGeometry(splitX + m + (m + r) * (float(k) + 0.5f), precisionY, r, r);
        const bool chosen = k + 1 == chosenPrecision;
        button.tint = themePalette[chosen ? THEME_ACCENT_ALPHA75 : THEME_BUTTON_FACE_OFF];
        button.captionColour = themePalette[chosen ? THEME_BUTTON_CAPTION_LIT : THEME_BUTTON_CAPTION_OFF];
        button.captionSize = uiSmallTextSize;
    }
    const float folderY = rowLine(5);
    folderBox.set(win.x1 + 7 * uiMediumTextSize, folderY, win.x2 - m - 2 * s, folderY + r);
    folderButton->setGeometry((folderBox.x2 + win.x2) / 2, folderY + r / 2, s, r);
    // Colours and text size are renewed at each layout, so a theme change shows in the next frame.
    for (UIImageSelector* button : {restoreButton, folderButton}) {
        button->tint = themePalette[THEME_BUTTON_FACE];
        button->captionColour = themePalette[THEME_BUTTON_CAPTION];
        button->captionSize = uiSmallTextSize;
    }
}

void UIPreferencesDialog::draw()
{
    layout();
    frame.drawFrame(coveredRoot, tintSlider->dragging != 0);
    drawRows();
    bindAtlas();
    UIDialog::draw();
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(frame.window.x1 + 2 * uiMargin, frame.window.y1 + uiTextSize / 2 - uiMargin, uiTextSize, PREFERENCES_TITLE,
             0);
    resetFontColour();
    // Last, because drawRows() is what places the lists, the slider and the checkbox.
    writeTestRects();
}

void UIPreferencesDialog::drawRows()
{
    const float m = uiMargin, r = uiRowUnit, labelX = splitX - 2 * m, x = splitX + m;
    const char* const labels[5] = {"Print layout", "UI theme", "UI accent tint", "Angle display precision",
                                   "Use system Open dialog"};
    for (int row = 0; row < 5; ++row)
        drawLabel(labelX, rowLine(row) + 2, labels[row], 2);
    drawLabel(splitX + 2 * m + 3 * (m + r), rowLine(3) + 2, "decimals", 0);
    drawLabel(frame.window.x1 + 2 * m, rowLine(5) + 2, "Designs folder", 0);
    bindAtlas();
    layoutList->drawAt(x, rowLine(0) - r, controlWidth);
    bindAtlas();
    themeList->drawAt(x, rowLine(1) - r, controlWidth);
    bindAtlas();
    tintSlider->drawAt(x, rowLine(2), controlWidth);
    bindAtlas();
    systemDialogCheckbox->drawAt(x, rowLine(4) - r / 2, controlWidth);
    bindAtlas();
    fillRect(folderBox, themePalette[THEME_FIELD]);
    const float size = uiSmallTextSize;
    const std::string shown = designsFolder.empty() ? std::string(DEFAULT_FOLDER_TEXT) : designsFolder;
    setFontColour(themePalette[THEME_TEXT]);
    // The end of a long path is kept, since it names the folder itself; a margin is left free at
    // both sides.
    drawText(folderBox.x1 + m, folderBox.cy - size / 2, size,
             fittedFromTheEnd(shown, folderBox.width() - 2 * m, size).c_str(), 0);
    resetFontColour();
}

void UIPreferencesDialog::writeTestRects() const
{
    if (!testRectsEnabled() || !open)
        return;
    const auto add = [](const UIRect& r, const char* label) { addTestRect(r.x1, r.y1, r.x2, r.y2, label); };
    const auto addButton = [](const UIImageSelector* b, const char* label) {
        addTestRect(b->cx - b->halfWidth, b->cy - b->halfHeight, b->cx + b->halfWidth, b->cy + b->halfHeight, label);
    };
    add(layoutList->boxRect, "Layout");
    add(themeList->boxRect, "Theme");
    add(tintSlider->trackRect, "Tint");
    const char* const precisionLabels[3] = {"Precision1", "Precision2", "Precision3"};
    for (int k = 0; k < 3; ++k)
        addButton(precisionButtons[k], precisionLabels[k]);
    addButton(restoreButton, "Restore");
    add(systemDialogCheckbox->boxRect, "SystemDialog");
    addButton(folderButton, "Folder");
    addButton(closeButton, "Close");
}
