#pragma once
// The number field: shows a float through a printf format and a suffix; the user types a new
// number (applied at every keystroke), steps it with the wheel, or, with useVirtualKeyboards,
// enters it on the field's own number pad. Reports EVENT_CHANGED to the listener after each
// keystroke that leaves the text empty or readable, after every Ctrl key, on Enter (twice), when
// editing ends and after a wheel step; a listener tells the end of editing by `editing` false.
//
// Pointer, wheel and focus:
//   focus gained   the typed text copies the shown one, all of it selected
//   first press    arms the field (virtual keyboards: opens the pad, which keeps the field
//                  editing until it closes)
//   later presses  caret at the press; a drag selects
//   wheel notch    over the visible field: ends editing, then value - notches x step
//   focus lost     editing ends and is reported (not while the field's own pad is open)
#include <cstdint>

#include "ui/TextFieldEditing.h"
#include "ui/ThemePalette.h"
#include "ui/UIControlCollection.h"

class UINumpad;

enum NumericEditFlags : int32_t {
    NUMERIC_ALLOW_POINT = 1, // one decimal point may be typed
    NUMERIC_ALLOW_MINUS = 2, // minus signs may be typed
};

constexpr int NUMERIC_TEXT_CAPACITY = 32;

class UINumericEdit : public UIControlCollection, public TextSelection {
public:
    explicit UINumericEdit(UIControl* listener);
    ~UINumericEdit() override;

    // Ends editing, then value = getValue() - notches x step, then reports.
    void stepValue(int notches);
    // The character boundary nearest to canvas x in the shown text, centred on the field.
    int charIndexAt(float x) const;

    // The pad's EVENT_CLOSED ends editing.
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    bool onKey(KeyCode key) override;
    bool canTakeFocus() override { return visible != 0; }
    // The shown text; empty while something of it is selected for editing (so that the pad
    // opens with an empty display).
    const char* getText() override;
    void onFocusGained() override;
    void onFocusLost() override;
    // The value while the text reads as a number, else 0.
    float getValue() override;
    // Ignored while the user edits.
    void setValue(float v) override;
    void draw() override;

    // Whether the field's own pad is open.
    bool padOpen() const;

    float value = 0;
    float step = 1;
    float textSize;
    int32_t flags = NUMERIC_ALLOW_POINT | NUMERIC_ALLOW_MINUS;
    UINumpad* numpad = nullptr; // owned
    char shownText[NUMERIC_TEXT_CAPACITY] = {};
    char typedText[NUMERIC_TEXT_CAPACITY] = {};
    char format[NUMERIC_TEXT_CAPACITY] = "%.02f";
    char suffix[NUMERIC_TEXT_CAPACITY] = {};
    bool valid = true;
    bool editing = false;
    bool armed = false;
    double caretSince = -1; // the caret's blink (drawSelectionAndCaret)
    int32_t textColour = THEME_TEXT, editTextColour = THEME_CARET, backgroundColour = THEME_FIELD,
            editOverlayColour = THEME_OPTION_PANEL;
    bool hitTestable = true;

private:
    void report();
    // The value through the format, then the suffix, cut to fit the shown text.
    void formatValue(char* out) const;
    // Reads the typed text; reports unless it holds something that is not a number.
    void readTypedText();
    bool ctrlKey(KeyCode key);
    bool acceptsCharacter(KeyCode key) const;
    void editKey(KeyCode key);
    void selectAll();
    int typedLength() const;
};

// Reads a decimal number at the start of the text ("80%" reads 80; no "nan", "inf" or a value
// beyond the float range), independently of the locale. False when none stands there.
bool readLeadingNumber(const char* text, float& out);
