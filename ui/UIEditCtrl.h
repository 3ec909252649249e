#pragma once
// The one-line text field: the user types, selects with the pointer and copies, cuts and pastes
// through the clipboard; with useVirtualKeyboards the first press opens softKeyboard instead and
// its result replaces the text. Reports EVENT_CHANGED to the listener after every key edit, when
// editing ends and after taking the keyboard's result; a listener tells the end of editing by
// `editing` being false.
//
// Pointer and focus:
//   focus gained   the edit buffer copies the text, all of it selected, caret at the end
//   first press    arms the field (virtual keyboards: opens softKeyboard on the edit buffer)
//   later presses  caret and an empty selection at the press; a drag extends the selection
//   release        ends the drag
//   focus lost     editing ends and is reported
#include "core/model/Mutex.h"
#include "ui/HsvColor.h"
#include "ui/TextFieldEditing.h"
#include "ui/ThemePalette.h"
#include "ui/UIControlCollection.h"

constexpr int EDIT_TEXT_CAPACITY = 1024;
// How long a full field flashes red when it refuses a character.
constexpr float EDIT_FULL_FLASH_SECONDS = 0.25f;

class UIEditCtrl : public UIControlCollection, public TextSelection {
public:
    explicit UIEditCtrl(UIControl* listener);
    ~UIEditCtrl() override;

    // Both the text and the edit buffer become the text (at most 1023 characters kept); caret and
    // selection stay.
    void setText(const char* newText);
    // The character boundary nearest to canvas x in the shown text (see charBoundaryAt).
    int charIndexAt(float x);

    // Only softKeyboard's closing report is taken; reports of other senders are ignored.
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    bool onKey(KeyCode key) override;
    bool canTakeFocus() override { return visible != 0; }
    const char* getText() override { return text; }
    void onFocusGained() override;
    void onFocusLost() override;
    void draw() override;

    char text[EDIT_TEXT_CAPACITY] = {};       // as shown; refreshed from the buffer at every draw
    char editBuffer[EDIT_TEXT_CAPACITY] = {}; // as being edited
    float textSize;
    bool editing = false;
    bool armed = false;
    bool enterPressed = false;
    int32_t alignment = 0; // 0 centred, 1 left-aligned
    int32_t textColour = THEME_TEXT, editTextColour = THEME_CARET, backgroundColour = THEME_FIELD,
            editOverlayColour = THEME_OPTION_PANEL;
    float textAlpha = 1;
    double caretSince = -1; // the caret's blink (drawSelectionAndCaret)
    float fullFlash = 0;    // seconds of red flash left after a refused character
    RgbaColor flashColour = {1, 0, 0, 1};
    // Guards text and editBuffer.
    Mutex lock;

private:
    int bufferLength() const;
    void report();
    bool ctrlKey(KeyCode key);
    bool editKey(KeyCode key);
    void selectAll();
    void openSoftKeyboard();
};
