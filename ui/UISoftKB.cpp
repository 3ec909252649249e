/*
 * Lets the user enter a text, either on a full-screen key panel or, when useVirtualKeyboards is
 * off, in a small draggable dialog with an edit field. On the panel, key presses reach onEvent,
 * which edits the text buffer and copies it to textBox; in the dialog the edit field holds the
 * text, and getText copies it into the buffer on demand. layout shows and places the controls of
 * the current mode and runs before hit tests and draws, so both work on current rectangles.
 * Cancelling clears the text before the window closes, so a reader then finds it empty.
 */
#include "ui/UISoftKB.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/CloseButtonPlace.h"
#include "ui/TextFieldEditing.h"
#include "ui/ThemePalette.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UITextBox.h"
#include "ui/WidgetDrawing.h"

UISoftKB* softKeyboard = nullptr;

namespace {

// One byte of the buffer is kept for the terminating zero.
constexpr int SOFT_KB_MAX_CHARS = SOFT_KB_TEXT_CAPACITY - 1;
constexpr const char* DIGIT_ROW = "1234567890";
constexpr const char* LETTER_ROWS[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr float KEY_PITCH = 73;
constexpr float ROW_Y[4] = {164, 233.3f, 302.6f, 371.9f};
// Entry 0 belongs to the digits, 1 to 3 to the letter rows. The third row starts half a key pitch
// further right (70 + 36.5), the last one a whole pitch after that.
constexpr float ROW_X[4] = {70, 70, 106.5f, 179.5f};

constexpr ThemeEntry PANEL_ENTRY = THEME_PANEL;
constexpr ThemeEntry FULL_SCREEN_ENTRY = THEME_KEYBOARD_BACKGROUND;
constexpr ThemeEntry PROMPT_ENTRY = THEME_KEYBOARD_PROMPT;
constexpr ThemeEntry SHADE_ENTRY = THEME_DIALOG_SHADE;
constexpr ThemeEntry TITLE_BAR_ENTRY = THEME_DIALOG_TITLE_BAR;
constexpr ThemeEntry TITLE_TEXT_ENTRY = THEME_DIALOG_TITLE_TEXT;
constexpr ThemeEntry BODY_ENTRY = THEME_DIALOG_BODY;
constexpr ThemeEntry OUTLINE_ENTRY = THEME_OUTLINE;
constexpr float PROMPT_SIZE = 26;
constexpr float CARET_Y = 72;
constexpr double CARET_ON_SECONDS = 0.5;
constexpr double CARET_PERIOD_SECONDS = 1;

// THEME_CLOSE_TINT_BRIGHT_PANEL on a bright panel, else THEME_CLOSE_TINT_DARK_PANEL.
const RgbaColor& captionColour()
{
    // The largest channel decides, not the average: a pure blue panel counts as bright.
    const RgbaColor& panel = themePalette[PANEL_ENTRY];
    return themePalette[std::max({panel.r, panel.g, panel.b}) > 0.5f ? THEME_CLOSE_TINT_BRIGHT_PANEL
                                                                     : THEME_CLOSE_TINT_DARK_PANEL];
}

// Counts through the letter rows as one sequence: index 12 passes the 10 letters of the first row
// and lands on position 2 of the second, D. The index must lie in 0..25, because the loop has no
// end check of its own.
char letterCaption(int index, bool capital)
{
    int row = 0, i = index;
    while (i >= int(std::strlen(LETTER_ROWS[row]))) {
        i -= int(std::strlen(LETTER_ROWS[row]));
        ++row;
    }
    const char c = LETTER_ROWS[row][i];
    return capital ? c : char(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

UISoftKB::UISoftKB() : UIDialog(nullptr)
{
    centre = {CANVAS_WIDTH / 2, virtualHeight / 2};
    textBox = new UITextBox(this);
    editField = new UIEditCtrl(this);
    for (int i = 0; i < 10; ++i) {
        const char caption[2] = {DIGIT_ROW[i], 0};
        digitKeys[i] = createKeyButton(this, caption);
    }
    // Key i carries letter i of letterCaption; letterKey and the layout rely on the same
    // numbering.
    for (int i = 0; i < 26; ++i) {
        const char caption[2] = {letterCaption(i, true), 0};
        letterKeys[i] = createKeyButton(this, caption);
    }
    for (UIImageSelector*& shift : shiftKeys)
        shift = createKeyButton(this, "Shift");
    spaceKey = createKeyButton(this, nullptr);
    backspaceKey = createKeyButton(this, "<");
    backspaceKey->longPressEnabled = 1; // held, it deletes at every frame
    doneKey = createKeyButton(this, "Done");
    cancelKey = createKeyButton(this, "Cancel");

    // hitTest asks the children in list order and the first hit wins, so this order decides where
    // controls overlap.
    addChild(editField);
    for (UIImageSelector* k : digitKeys)
        addChild(k);
    for (UIImageSelector* k : letterKeys)
        addChild(k);
    addChild(shiftKeys[0]);
    addChild(shiftKeys[1]);
    addChild(spaceKey);
    addChild(textBox);
    addChild(backspaceKey);
    addChild(doneKey);
    addChild(cancelKey);
    // Uses editField and textBox, so it has to come after both are made.
    clear();
}

UISoftKB::~UISoftKB()
{
    // Deletes the controls made in the constructor; closeButton was not made there and is skipped.
    for (UIControl* child : children)
        if (child != closeButton)
            delete child;
}

// A negative limit counts as 0 and accepts no text; a large one is held to what the buffer can
// store with its terminator.
int UISoftKB::effectiveLimit() const { return std::clamp(limit, 0, SOFT_KB_MAX_CHARS); }

void UISoftKB::clear()
{
    std::memset(text, 0, sizeof text);
    length = 0;
    editField->setText("");
    textBox->setText("");
    if (useVirtualKeyboards && focusManager)
        focusManager->killFocus(this);
}

void UISoftKB::setText(const char* startText)
{
    // In the small dialog the start text goes to the field alone; the buffer catches up when
    // getText is called.
    if (!useVirtualKeyboards) {
        editField->setText(startText);
        return;
    }
    const size_t n = startText ? strnlen(startText, size_t(effectiveLimit())) : 0;
    std::memcpy(text, startText, n);
    text[n] = 0;
    length = int32_t(n);
    textBox->setText(text);
}

// The result points into this window's own buffer, so later edits or calls change what it shows.
const char* UISoftKB::getText()
{
    if (useVirtualKeyboards)
        return text;
    // The field's buffer: its shown copy is only refreshed when it draws.
    MutexGuard guard(editField->lock);
    const size_t n = strnlen(editField->editBuffer, size_t(effectiveLimit()));
    std::memcpy(text, editField->editBuffer, n);
    text[n] = 0;
    length = int32_t(n);
    return text;
}

// The small dialog's field refuses what goes beyond the limit, with its full-field flash, so
// that what the user sees is what the owner gets.
void UISoftKB::keepFieldWithinLimit()
{
    const int keep = effectiveLimit();
    MutexGuard guard(editField->lock);
    if (int(strnlen(editField->editBuffer, SOFT_KB_MAX_CHARS)) <= keep)
        return;
    // With a limit of 8, a ninth character is cut and a caret at 9 moves back to 8. The selection
    // is dropped because it could reach past the cut.
    editField->editBuffer[keep] = 0;
    editField->caret = std::min(editField->caret, keep);
    editField->selectionStart = editField->selectionEnd = 0;
    editField->fullFlash = EDIT_FULL_FLASH_SECONDS;
}

// Goes through getText so that the small dialog's field is read first, not an old copy in the
// buffer.
bool UISoftKB::hasText() { return getText()[0] != 0; }

void UISoftKB::show()
{
    autoCapital = true;
    caretSince = -1;
    // A drag left over from an earlier showing would keep layoutSmallDialog from clamping the
    // window's centre.
    drag.end();
    layout();
    UIDialog::show();
    if (!useVirtualKeyboards && focusManager)
        focusManager->setFocus(editField);
}

void UISoftKB::append(char ch)
{
    // Keeps length at or below effectiveLimit, so the terminator written below still fits; a
    // character beyond the limit is dropped silently.
    if (length >= effectiveLimit())
        return;
    text[length++] = ch;
    text[length] = 0;
}

void UISoftKB::removeLast()
{
    if (length > 0)
        text[--length] = 0;
    // An emptied text starts over with a capital, as after opening.
    if (length == 0)
        autoCapital = true;
}

// Combines the one-shot autoCapital, both on-screen Shift keys and the hardware Shift key. The
// result is a snapshot, so it is refreshed before a letter is typed and before the captions are
// drawn.
void UISoftKB::updateShift()
{
    shiftActive =
        autoCapital || shiftKeys[0]->held || shiftKeys[1]->held || (focusManager && focusManager->isKeyDown(KEY_SHIFT));
}

bool UISoftKB::letterKey(UIControl* sender)
{
    for (int i = 0; i < 26; ++i) {
        if (sender != letterKeys[i])
            continue;
        updateShift();
        append(letterCaption(i, shiftActive));
        // The automatic capital lasts for one letter key, even if the limit refused the letter.
        autoCapital = false;
        return true;
    }
    return false;
}

// Space and digits leave autoCapital alone: on a freshly opened panel, 1 followed by the A key
// gives "1A".
bool UISoftKB::characterKey(UIControl* sender)
{
    if (sender == spaceKey) {
        append(' ');
        return true;
    }
    for (int i = 0; i < 10; ++i)
        if (sender == digitKeys[i]) {
            append(DIGIT_ROW[i]);
            return true;
        }
    return letterKey(sender);
}

bool UISoftKB::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (sender == editField) {
        // The limit is applied before Enter is looked at, so the dialog closes with the text
        // already cut.
        keepFieldWithinLimit();
        // Enter in the field is "Ok": the text itself is read when the dialog closes.
        if (editField->enterPressed && open)
            close();
        return true;
    }
    // Tested ahead of the long-press branch, so a held backspace goes on deleting while long
    // presses of the other keys are swallowed.
    if (sender == backspaceKey) {
        removeLast();
    } else if (code == EVENT_LONG_PRESS) {
        return true;
    } else if (sender == cancelKey || sender == closeButton) {
        clear();
        close();
    } else if (sender == doneKey) {
        close();
    } else if (sender == shiftKeys[0] || sender == shiftKeys[1]) {
        // Toggles only when the event arrives with the key held. The flipped autoCapital outlasts
        // the release, so a tap on Shift affects the next letter; a tap while it is on gives a
        // small letter.
        if (static_cast<UIImageSelector*>(sender)->held)
            autoCapital = !autoCapital;
    } else {
        characterKey(sender);
    }
    textBox->setText(text);
    return true;
}

bool UISoftKB::onKey(KeyCode key)
{
    // Enter, Escape and backspace are handled before the glyph test, so they cannot end up in the
    // text. Other keys are appended as delivered, without shiftActive or autoCapital.
    if (key == KEY_ENTER) {
        close();
    } else if (key == KEY_ESCAPE) {
        clear();
        close();
    } else if (key == KEY_BACKSPACE) {
        removeLast();
    } else if (key < 256 && uiFont && uiFont->hasGlyph(key)) {
        append(char(key));
    }
    textBox->setText(text);
    return true; // no shortcut reaches the screen behind
}

UIControl* UISoftKB::hitTest(int pointer, float x, float y)
{
    // Visibility and rectangles depend on the mode and the canvas height, so they are brought up
    // to date before the children are asked.
    layout();
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    // The window itself is hit only on the small dialog's title bar, which is where a drag starts.
    return !useVirtualKeyboards && titleRect.contains(x, y) ? this : nullptr;
}

bool UISoftKB::onTouchDown(int, float x, float y)
{
    if (!useVirtualKeyboards)
        drag.begin(titleRect, x, y);
    return true;
}

bool UISoftKB::onTouchMove(int, float x, float y)
{
    drag.follow(centre.x, centre.y, x, y);
    return true;
}

bool UISoftKB::onTouchUp(int, float, float)
{
    drag.end();
    return true;
}

void UISoftKB::layout()
{
    const bool full = useVirtualKeyboards != 0;
    // Sets the panel's visibility on everything first, then corrects the two exceptions: the edit
    // field belongs to the small dialog, and doneKey serves both modes.
    for (UIControl* child : children)
        if (child != closeButton)
            child->visible = full;
    editField->visible = !full;
    doneKey->visible = 1;
    if (full)
        layoutFullScreen();
    else
        layoutSmallDialog();
}

void UISoftKB::layoutFullScreen()
{
    windowRect.set(0, 0, CANVAS_WIDTH, virtualHeight);
    titleRect = UIRect();
    if (closeButton)
        closeButton->setGeometry(775, 25, 42, 42);
    for (int i = 0; i < 10; ++i)
        placeKey(digitKeys[i], ROW_X[0] + KEY_PITCH * float(i), ROW_Y[0], 30, 30);
    // k runs on across the rows (10 + 9 + 7 = 26 keys), matching letterCaption's numbering.
    int k = 0;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; LETTER_ROWS[row][i]; ++i)
            placeKey(letterKeys[k++], ROW_X[row + 1] + KEY_PITCH * float(i), ROW_Y[row + 1], 30, 30);
    placeKey(shiftKeys[0], 80, 371.9f, 51, 30);
    placeKey(shiftKeys[1], 720, 371.9f, 51, 30);
    placeKey(spaceKey, 400, 444, 200, 27);
    placeKey(cancelKey, 80, 444, 51, 27);
    placeKey(doneKey, 720, 444, 51, 27);
    placeKey(backspaceKey, 770, 84, 30, 30);
    textBox->rect.set(0, 53, CANVAS_WIDTH, 115);
    doneKey->caption = "Done";
}

void UISoftKB::layoutSmallDialog()
{
    const float m = uiMargin, b = uiButtonHeight;
    // With a row unit of 30 the dialog is 180 high and 540 wide, unless the canvas is smaller.
    const float H = std::min(6 * uiRowUnit, virtualHeight);
    const float W = std::min(3 * H, CANVAS_WIDTH);
    // During a drag the centre follows the pointer freely; the first layout after the release
    // clamps it.
    if (!drag.dragging)
        centre = clampedWindowCentre(centre, W / 2, H / 2);
    windowRect.set(centre.x - W / 2, centre.y - H / 2, centre.x + W / 2, centre.y + H / 2);
    const float x1 = windowRect.x1, y1 = windowRect.y1, x2 = windowRect.x2, y2 = windowRect.y2;
    titleRect.set(x1, y1, x2, y1 + b / 2 + m);
    placeCloseButtonIn(closeButton, windowRect);
    editField->textSize = uiTextSize;
    editField->rect.set(x1 + m, y1 + uiTextSize + 6 * m, x2 - m, y1 + uiTextSize + 6 * m + uiRowUnit);
    placeKey(doneKey, x2 - b - m, y2 - m - uiButtonHeightSmall / 2, b, uiButtonHeightSmall / 2);
    // The same key reads "Done" on the panel, so both layouts must set the caption.
    doneKey->caption = "Ok";
}

void UISoftKB::draw()
{
    layout();
    if (useVirtualKeyboards)
        drawFullScreen();
    else
        drawSmallDialog();
}

void UISoftKB::drawFullScreen()
{
    // Refreshed before the captions are chosen, so the letters drawn match the case a press would
    // append.
    updateShift();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[FULL_SCREEN_ENTRY]);
    for (UIImageSelector* k : digitKeys)
        styleKey(k, uiTextSize);
    for (int i = 0; i < 26; ++i) {
        styleKey(letterKeys[i], uiTextSize);
        letterKeys[i]->caption.assign(1, letterCaption(i, shiftActive));
    }
    for (UIImageSelector* k : {shiftKeys[0], shiftKeys[1], spaceKey, backspaceKey, doneKey, cancelKey})
        styleKey(k, uiTextSize);
    textBox->backgroundColour = themePalette[PANEL_ENTRY];
    textBox->textColour = captionColour();
    textBox->textSize = uiLargeTextSize;
    textBox->setText(text);
    // Draws the styled children; the prompt and caret come afterwards so that they lie on top.
    UIDialog::draw();
    if (prompt) {
        setFontColour(themePalette[PROMPT_ENTRY]);
        drawText(20, 15, PROMPT_SIZE, prompt, 0);
        resetFontColour();
    }
    if (caretBlinkShows(caretSince, CARET_ON_SECONDS, CARET_PERIOD_SECONDS)) {
        // The caret follows the measured text by 0.6 of its size: at size 30, a text 100 wide puts
        // it at 118.
        const float x = (uiFont ? uiFont->measureText(text, uiLargeTextSize) : 0) + 0.6f * uiLargeTextSize;
        setFontColour(captionColour());
        drawText(x, CARET_Y, uiLargeTextSize, "_", 0);
        resetFontColour();
    }
}

void UISoftKB::drawSmallDialog()
{
    const float m = uiMargin;
    const UIRect& w = windowRect;
    // The dialog covers only part of the canvas, so the screen behind is drawn first and then
    // shaded.
    if (coveredRoot)
        coveredRoot->draw();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[SHADE_ENTRY]);
    fillRect(w, themePalette[TITLE_BAR_ENTRY]);
    if (prompt) {
        setFontColour(themePalette[TITLE_TEXT_ENTRY]);
        drawText(w.x1 + 2 * m, w.y1 + uiTextSize / 2 - m, uiTextSize, prompt, 0);
        resetFontColour();
    }
    fillRect(w.x1, w.y1 + 3 * m + uiTextSize, w.x2, w.y2, themePalette[BODY_ENTRY]);
    const RgbaColor& outline = themePalette[OUTLINE_ENTRY];
    drawRectFrame2D(w.x1, w.y1, w.x2, w.y2, outline.r, outline.g, outline.b, outline.a);
    styleKey(doneKey, uiMediumTextSize);
    UIDialog::draw();
}
