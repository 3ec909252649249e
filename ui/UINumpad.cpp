/*
 * Builds, places and draws the on-screen number pad and passes typed keys on to the target field.
 * The field alone holds and edits the text: drawn keys and hardware keys other than Enter end in
 * target->onKey, and the display reads the result back through getText. show and close form a
 * pair: show makes the pad the input root and keeps the former one in coveredRoot, close hands
 * that back and then tells the listener. layout runs again at every draw, so the keys follow the
 * metrics and a moving centre.
 */
#include "ui/UINumpad.h"

#include <algorithm>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/CloseButtonPlace.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

bool numpadMoved = false;
UIPoint numpadPosition;

namespace {

const char* const DIGIT_CAPTIONS[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

} // namespace

UINumpad::UINumpad(UIControl* listener, UIControl* target) : UIDialog(listener), target(target)
{
    // Set before layout runs below, since the window and all keys are placed from centre.
    centre = {CANVAS_WIDTH / 2, virtualHeight / 2};
    for (int d = 0; d < 10; ++d)
        digitKeys[d] = createKeyButton(this, DIGIT_CAPTIONS[d]);
    backspaceKey = createKeyButton(this, "<");
    minusKey = createKeyButton(this, "-");
    pointKey = createKeyButton(this, ".");
    for (UIImageSelector* key : digitKeys)
        addChild(key);
    addChild(backspaceKey);
    addChild(minusKey);
    addChild(pointKey);
    layout();
}

UINumpad::~UINumpad()
{
    for (UIImageSelector* key : digitKeys)
        delete key;
    delete backspaceKey;
    delete minusKey;
    delete pointKey;
}

void UINumpad::layout()
{
    const float m = uiMargin, b = uiButtonHeight, t = 2 * m + uiLargeTextSize;
    const float H = std::min(15 * uiRowUnit, virtualHeight);
    const float W = std::min(0.65f * H, CANVAS_WIDTH);
    // Skipped during a drag, so the window may be pulled freely; the first layout after the drag
    // clamps the centre again.
    if (!drag.dragging)
        centre = clampedWindowCentre(centre, W / 2, H / 2);
    windowRect.set(centre.x - W / 2, centre.y - H / 2, centre.x + W / 2, centre.y + H / 2);
    const float x1 = windowRect.x1, y1 = windowRect.y1, x2 = windowRect.x2, y2 = windowRect.y2;
    const float tb = y1 + uiTextSize + 3 * m;
    titleRect.set(x1, y1, x2, tb);
    placeCloseButtonIn(closeButton, windowRect);
    placeKey(backspaceKey, x2 - m - t / 2, tb + 2 * m + t / 2, t / 2, t / 2);
    displayRect.set(x1 + m, tb + 2 * m, x2 - 2 * m - t, tb + 2 * m + t);

    // Four rows of pitch 2D = R/4 - m hold keys R/4 - 2m tall, which leaves a gap of m between
    // rows. The columns sit at 1/6, 1/2 and 5/6 of the width.
    const float R = y2 - tb - b, D = (R - 4 * m) / 8;
    const float halfW = (W / 3 - 2 * m) / 2, halfH = (R / 4 - 2 * m) / 2;
    const float columns[3] = {x1 + W / 6, x1 + W / 2, x1 + 5 * W / 6};
    // Rows from the bottom: "-" "0" ".", then 1-3, 4-6, 7-9.
    placeKey(minusKey, columns[0], y2 - D, halfW, halfH);
    placeKey(digitKeys[0], columns[1], y2 - D, halfW, halfH);
    placeKey(pointKey, columns[2], y2 - D, halfW, halfH);
    // For example, 5 gives column (5 - 1) % 3 = 1 and row (5 - 1) / 3 = 1, so its centre lies 5D
    // above the bottom edge, one row above "2".
    for (int d = 1; d <= 9; ++d)
        placeKey(digitKeys[d], columns[(d - 1) % 3], y2 - float(2 * ((d - 1) / 3) + 3) * D, halfW, halfH);
    minusKey->visible = allowMinus;
    pointKey->visible = allowPoint;
}

bool UINumpad::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    // Taken before any key is matched, so a long press neither types nor closes the pad.
    if (code == EVENT_LONG_PRESS)
        return true;
    if (sender == closeButton) {
        close();
        return true;
    }
    if (!target)
        return true;
    for (int d = 0; d < 10; ++d)
        if (sender == digitKeys[d])
            target->onKey(KeyCode('0' + d));
    if (sender == backspaceKey)
        target->onKey(KEY_BACKSPACE);
    else if (sender == minusKey)
        target->onKey('-');
    else if (sender == pointKey)
        target->onKey('.');
    return true;
}

UIControl* UINumpad::hitTest(int pointer, float x, float y)
{
    // The children come first; otherwise the pad itself would take every press and no key could be
    // hit.
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return this; // the pad covers the whole canvas
}

bool UINumpad::onTouchDown(int pointer, float x, float y)
{
    if (windowRect.contains(x, y)) {
        if (drag.begin(titleRect, x, y))
            numpadMoved = true;
        return true;
    }
    // The pad closes first so that coveredRoot is the input root again; the press sent on then
    // reaches the control beneath and not this pad.
    close();
    if (inputManager)
        inputManager->dispatchTouchDown(pointer, x, y);
    return false;
}

bool UINumpad::onTouchMove(int, float x, float y)
{
    drag.follow(centre.x, centre.y, x, y);
    return true;
}

bool UINumpad::onTouchUp(int, float, float)
{
    drag.end();
    return true;
}

bool UINumpad::onKey(KeyCode key)
{
    if (key == KEY_ENTER) {
        close();
        return true;
    }
    return target ? target->onKey(key) : false;
}

// The field's own text, so there is no copy to keep in step; null without a target.
const char* UINumpad::getText() { return target ? target->getText() : nullptr; }

void UINumpad::show()
{
    // The shared position counts only once some pad has been dragged; until then each pad keeps
    // its own centre.
    if (numpadMoved)
        centre = numpadPosition;
    layout();
    coveredRoot = inputManager ? inputManager->inputRoot : nullptr;
    // Open before becoming the root, so that the focus walk can stop at the pad and the field
    // sees its own pad take the focus.
    open = 1;
    setInputRoot(this);
}

void UINumpad::close()
{
    numpadPosition = centre;
    if (!open)
        return;
    // A drag left running would keep layout from clamping the window at the next opening.
    drag.end();
    // open stays 1 during the handover, so a focus change it causes still finds the pad open. The
    // listener is told last, when the pad is closed.
    setInputRoot(coveredRoot);
    open = 0;
    if (listener)
        listener->onEvent(this, EVENT_CLOSED, 0);
}

void UINumpad::draw()
{
    layout();
    if (coveredRoot)
        coveredRoot->draw();
    const UIRect& w = windowRect;
    fillRect(titleRect, themePalette[THEME_DIALOG_TITLE_BAR]);
    fillRect(w.x1, titleRect.y2, w.x2, w.y2, themePalette[THEME_DIALOG_BODY]);
    const RgbaColor& outline = themePalette[THEME_OUTLINE];
    drawRectFrame2D(w.x1, w.y1, w.x2, w.y2, outline.r, outline.g, outline.b, outline.a);
    fillRect(displayRect, themePalette[THEME_FIELD]);
    setFontColour(themePalette[THEME_TEXT]);
    drawText(displayRect.cx, displayRect.cy - uiLargeTextSize / 2, uiLargeTextSize, getText(), 1);
    resetFontColour();
    for (UIImageSelector* key : digitKeys)
        styleKey(key, uiTextSize);
    styleKey(backspaceKey, uiTextSize);
    styleKey(minusKey, uiTextSize);
    styleKey(pointKey, uiTextSize);
    UIDialog::draw();
}
