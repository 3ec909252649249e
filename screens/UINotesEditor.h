#pragma once
// "Info / Comments" (Edit > "Info / Comments..."): the texts and ranges that travel with the
// current design (its DesignInfo): the title, either the author and date or a first header line,
// two more header lines, the refractive-index and size ranges, the shape and four footer lines.
// Also remembers the author's name for new designs (AUTHOR_NAME).
//
//   press in the title bar    drags the window (see UIWindowedDialog)
//   "Set"                     the fields into the design, the modified flag set (no undo step)
//   "Cancel"                  closes; the design stays as it was
//   end of editing in the     a non-empty author becomes AUTHOR_NAME, however the dialog is
//   author field              then left
// UI thread only; takes no lock.
#include "ui/UIWindowedDialog.h"

struct ScreenViews;
class UIEditCtrl;
class UIImageSelector;
class UINumericEdit;
class UIPropertyList;

// The mode list's entries.
enum NotesHeaderMode : int { NOTES_MODE_AUTHOR_DATE = 0, NOTES_MODE_HEADER1 = 1 };

constexpr int NOTES_SHAPE_COUNT = 14;
extern const char* const NOTES_SHAPES[NOTES_SHAPE_COUNT];

class UINotesEditor : public UIWindowedDialog {
public:
    // A design without a refractive-index range shows the index of the render panel of `views`
    // (the current design's own without one).
    UINotesEditor(UIControl* listener, const ScreenViews& views);
    ~UINotesEditor() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;
    // Fills every control from the current design, then opens.
    void show() override;

    void loadFromDesign();
    void storeToDesign();
    // The window for the canvas (held inside it unless dragged).
    void layout();

    UIRect& windowRect = frame.window;
    UIRect& titleRect = frame.titleBar;
    UIPropertyList* headerModeList = nullptr;
    UIEditCtrl* authorField = nullptr;
    UIEditCtrl* dateField = nullptr;
    UINumericEdit* riMinField = nullptr;
    UINumericEdit* riMaxField = nullptr;
    UINumericEdit* sizeMinField = nullptr;
    UINumericEdit* sizeMaxField = nullptr;
    UIPropertyList* shapeList = nullptr;
    UIEditCtrl* otherShapeField = nullptr;
    UIEditCtrl* headerFields[4] = {}; // title, header lines 1 to 3
    UIEditCtrl* footerFields[4] = {};
    UIImageSelector* setButton = nullptr;
    UIImageSelector* cancelButton = nullptr;

private:
    void placeControls();
    void drawRowLabels(const float rowY[10]);
    // For scripted runs (ui/TestRects.h): the fields, lists and buttons, labelled "Notes ...".
    void writeTestRects() const;

    const ScreenViews& views_;
};

constexpr const char* NOTES_EDITOR_TITLE = "Info / Comments";
