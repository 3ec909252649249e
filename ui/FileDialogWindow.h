#pragma once
// The window of the main screen's file dialogs. While the system dialog (zenity) runs it covers
// the screen with the shade and takes every press and key, so the main screen takes no input;
// nothing is drawn until the dialog's process ends (FileDialog wakes the frame loop) and the frame
// then drawn takes the answer. When zenity is missing or cannot start it is the dialog itself: a
// path field typed at the keyboard, "OK" and "Cancel", and for a save over an existing file the
// question "Replace the existing file?" with "Yes" and "No". For a folder
// request (chooseFolder) the field starts at the request's folder and OK takes only the path of
// an existing folder; the answer then ends in '/'.
//
//   Enter     OK (or Yes)        Escape   Cancel (or No)        Backspace  deletes a character
// It reports EVENT_CLOSED to its listener once, with `answered` and `answer` set.
#include <string>

#include "platform/FileDialog.h"
#include "ui/UIDialog.h"
#include "ui/UIRect.h"

class FileDialogWindow : public UIDialog {
public:
    FileDialogWindow(UIControl* listener, FileDialog& dialog);

    // Starts the dialog; a test answer closes it at once.
    void begin(const FileDialogRequest& request);
    // Whether the built-in dialog is shown (zenity was not available, or its answer was
    // completed onto an existing file and the replace question is asked here).
    bool builtIn() const { return builtIn_; }
    bool askingToReplace() const { return askingOverwrite_; }
    // While the system dialog runs, its answer closes this window.
    bool closesByItself() const override { return open && !builtIn_; }
    // Takes the system dialog's answer when it has come (every draw calls it).
    void pollDialog();

    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onKey(KeyCode key) override;
    void draw() override;

    // The built-in dialog's path field, and the last answer.
    std::string pathText;
    bool answered = false;
    std::string answer;

    UIRect windowRect, okRect, cancelRect;

private:
    void finish(bool ok);
    void accept();
    void layoutWindow();
    void drawBuiltIn();

    FileDialog& dialog_;
    FileDialogRequest request_;
    bool builtIn_ = false;
    bool askingOverwrite_ = false;
};
