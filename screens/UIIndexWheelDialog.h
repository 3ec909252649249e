#pragma once
// The index gear dialog ("Change index gear"), opened by the index wheel's gear button: the usual
// gears and a custom tooth count, a report of how many facets the chosen gear would leave between
// its teeth, and on "OK" the new gear for the current design (its facets kept at their angles or
// rounded to the nearest tooth), optionally also the gear of new designs (INDEXGEAR).
//
//   gear list       a new entry: the custom field shows exactly for "Custom...", the report
//   custom field    24..360 teeth (below 24 counts as 24, above 360 as 360); the report
//   Cancel          closes; nothing changes
//   OK              the chosen gear (one undo step when it differs), then closes
//   title bar       drags the window (see UIWindowedDialog)
// UI thread only.
#include <cstdint>

#include "ui/UIPropertyCheckbox.h"
#include "ui/UIWindowedDialog.h"

class EditSession;
class UIImageSelector;
class UINumericEdit;
class UIPropertyList;

// The entry of the gear list that takes the custom tooth count.
constexpr int GEAR_CHOICE_CUSTOM = 10;
constexpr int GEAR_CHOICE_COUNT = 11;
constexpr int CUSTOM_GEAR_DEFAULT = 60;

class UIIndexWheelDialog : public UIWindowedDialog {
public:
    explicit UIIndexWheelDialog(UIControl* listener);
    ~UIIndexWheelDialog() override;

    // Selects the current gear (or "Custom..." with it), marks the entries that would move
    // facets off their teeth, then opens.
    void show() override;
    // Teeth of a list entry; "Custom..." gives the custom field's count held within 24..360.
    int gearForChoice(int entry) const;
    // The report and whether the chosen gear would move facets.
    void describeConversion();

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;

    // Window and title bar (centred on the canvas at the first showing).
    const UIRect& windowRect() const { return frame.window; }
    const UIRect& titleRect() const { return frame.titleBar; }
    // Lays the window and its rows out for the current centre (every draw does it first).
    void layout();

    UIPropertyList* gearList = nullptr;
    UINumericEdit* customField = nullptr;
    UIPropertyCheckbox* defaultBox = nullptr;
    PropertyRadioGroup remapGroup;
    UIPropertyCheckbox* keepBox = nullptr;
    UIPropertyCheckbox* roundBox = nullptr;
    UIImageSelector* cancelButton = nullptr;
    UIImageSelector* okButton = nullptr;
    char reportText[256] = {};
    bool wouldRemap = false;

    // The edit session of the screen (set by the index wheel that owns the dialog): a change of
    // gear begins an edit there.
    EditSession* session = nullptr;

private:
    // The new gear applied to the current design (OK).
    void applyGear();
    void drawTexts();
};
