#pragma once
// The program's one text-entry dialog, the global softKeyboard. An owner clears it, may set a
// prompt, a typing limit and a starting text, makes itself the listener and shows it; on
// EVENT_CLOSED it reads the result with getText and hasText (empty after "Cancel" or Escape).
//
// Two faces, chosen by useVirtualKeyboards at every draw and every read:
//   set    a full-screen keyboard: digit row, three letter rows, two Shift keys, space, "<",
//          "Done", "Cancel", the entered text in a box at the top with a "_" caret
//   clear  a small movable dialog titled with the prompt, holding one text field and "Ok"
// Both keep at most `limit` characters (and at most 1023).
//
//   key or typed character   appended while below the limit (letters: capital while Shift)
//   "<", Backspace           removes the last character; an empty text turns on the capital
//   "Done", "Ok", Enter      closes, keeping the text (Enter also while the field is edited)
//   "Cancel", close, Escape  clears, then closes
//   title-bar drag           moves the small dialog (its place stays between uses)
#include <cstdint>

#include "ui/KeyButtons.h"
#include "ui/UIDialog.h"

class UIEditCtrl;
class UIImageSelector;
class UITextBox;

constexpr int SOFT_KB_TEXT_CAPACITY = 1024;

class UISoftKB : public UIDialog {
public:
    UISoftKB();
    ~UISoftKB() override;

    // Empties the text, the edit field and the text box; with virtual keyboards the keyboard
    // also gives up the focus.
    void clear();
    // The starting text, cut to the limit.
    void setText(const char* startText);
    bool hasText();
    void show() override;
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    bool onKey(KeyCode key) override;
    void draw() override;

    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    bool canTakeFocus() override { return open != 0; }
    // The entered text: the keyboard's own, or the small dialog's field cut to the limit.
    const char* getText() override;

    // Shows the children of the face of the moment and places them.
    void layout();

    UIRect windowRect, titleRect;
    UITextBox* textBox = nullptr;
    UIEditCtrl* editField = nullptr;
    UIImageSelector* digitKeys[10] = {};
    UIImageSelector* letterKeys[26] = {};
    UIImageSelector* shiftKeys[2] = {};
    UIImageSelector* spaceKey = nullptr;
    UIImageSelector* backspaceKey = nullptr;
    UIImageSelector* doneKey = nullptr;
    UIImageSelector* cancelKey = nullptr;
    int32_t length = 0;
    int32_t limit = 32;
    const char* prompt = nullptr; // owned by the caller
    char text[SOFT_KB_TEXT_CAPACITY] = {};
    double caretSince = -1; // the caret's blink (caretBlinkShows), from each show
    bool shiftActive = false;
    bool autoCapital = false;
    UIPoint centre;
    TitleBarDrag drag;

private:
    void append(char ch);
    void removeLast();
    bool letterKey(UIControl* sender);
    bool characterKey(UIControl* sender);
    void updateShift();
    int effectiveLimit() const;
    void keepFieldWithinLimit();
    void layoutFullScreen();
    void layoutSmallDialog();
    void drawFullScreen();
    void drawSmallDialog();
};

// Created by createApplicationObjects after the main screen, deleted after it at exit.
// UI thread only.
extern UISoftKB* softKeyboard;
