#pragma once
// The message dialog every screen uses for errors and questions: a window with a title, an
// optional message and second line, and "OK" (kind 0), "Yes"/"No" (kind 1) or a latch to slide
// (kind 2). It reports EVENT_CLOSED; the listener then reads `result`.
//
//   "OK", "No", close button   result 0, closes
//   "Yes", latch slid home     result 1, closes
//   press in the title bar     drags the window (see UIWindowedDialog)
//   press elsewhere            hits nothing
#include <cstdint>

#include "ui/UIWindowedDialog.h"

class UIImageSelector;
class UILatch;

enum MessageDialogKind : int {
    MESSAGE_DIALOG_OK = 0,
    MESSAGE_DIALOG_YES_NO = 1,
    MESSAGE_DIALOG_LATCH = 2,
};

class UIMessageDialog : public UIWindowedDialog {
public:
    UIMessageDialog(UIControl* listener, int kind);
    ~UIMessageDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
    // Resets the latch to 0, then shows as every dialog (the result is kept until the next close).
    void show() override;
    void draw() override;

    // Lays out the window and its controls for the current texts (every draw does it).
    void layout();

    // Set by the owner before showing; not owned; null or empty means absent. '|' breaks a line
    // of the message.
    const char* title = nullptr;
    const char* message = nullptr;
    const char* secondLine = nullptr;
    int32_t kind = MESSAGE_DIALOG_OK;
    int32_t result = -1;
    UIImageSelector* firstButton = nullptr;
    UIImageSelector* secondButton = nullptr; // kind 1
    UILatch* latch = nullptr;                // kind 2

private:
    void finish(int value);
    void drawTexts();
};

// For scripted runs (ui/TestRects.h): the buttons of an open message dialog, labelled "OK",
// "Yes", "No" or "Latch". The main screen reports its own dialogs; other screens call it for theirs.
void addMessageDialogTestRects(UIMessageDialog& dialog);
