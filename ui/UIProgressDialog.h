#pragma once
// The dialog that watches a long job: a title, a bar filled to the job's progress and "Cancel".
// It never closes itself: the owner watches the job (-1 = finished) and closes it; "Cancel"
// calls the job's cancel and closes. Dragged by its title bar (see UIWindowedDialog).
#include "ui/ProgressMonitorable.h"
#include "ui/UIWindowedDialog.h"

class UIProgressDialog : public UIWindowedDialog {
public:
    UIProgressDialog(UIControl* listener, ProgressMonitorable* monitorable);
    ~UIProgressDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
    void show() override;
    void draw() override;
    // Its owner closes it when the work it shows ends.
    bool closesByItself() const override { return open != 0; }

    // Lays out the window, the bar and "Cancel" (every draw does it).
    void layout();

    // Set by the owner; not owned.
    const char* title = nullptr;
    ProgressMonitorable* monitorable = nullptr;
    UIRect bar; // the bar's background; the fill runs from its left
    UIImageSelector* cancelButton = nullptr;
};
