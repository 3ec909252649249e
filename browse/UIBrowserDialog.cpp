/*
 * Runs the frame, input and buttons shared by the full-canvas browsers, while the derived browser
 * supplies rows, selection and hooks. Each touch takes the current row count and selection from
 * the browser, lets the list apply its rules to a copy, and hands the result back before "Open" is
 * enabled or disabled again. Drawing lays everything out first, then paints rows, header and
 * controls from back to front. The lock is held only while rows are drawn or their test rectangles
 * are gathered.
 */
#include "browse/UIBrowserDialog.h"

#include <algorithm>
#include <utility>

#include "browse/BrowserDrawing.h"
#include "ui/AtlasLayout.h"
#include "ui/ClipStack.h"
#include "ui/CloseButtonPlace.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/TextClipboard.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr std::size_t TITLE_LIMIT = 63;

} // namespace

UIBrowserDialog::UIBrowserDialog(UIControl* listener) : UIDialog(listener)
{
    lock.init();
    parentButton = new UIClickRect(this);
    openButton = makeBrowserButton(this, "Open");
    cancelButton = makeBrowserButton(this, "Cancel");
}

// The buttons are deleted here, and the lock goes last. The derived browser's destructor has
// already run by then, so its loading thread must have been stopped there: a thread still filling
// rows would use a destroyed lock.
UIBrowserDialog::~UIBrowserDialog()
{
    delete parentButton;
    delete openButton;
    delete cancelButton;
    lock.destroy();
}

// --- Input -----------------------------------------------------------------------------------

bool UIBrowserDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code != EVENT_CHANGED)
        return UIDialog::onEvent(sender, code, value);
    if (sender == openButton) {
        // A press on the disabled button is still taken, but it neither closes the dialog nor
        // changes openChosen.
        if (openButton->enabled) {
            openChosen = true;
            close();
        }
        return true;
    }
    if (sender == cancelButton || sender == closeButton) {
        openChosen = false;
        close();
        return true;
    }
    return UIDialog::onEvent(sender, code, value);
}

UIControl* UIBrowserDialog::hitTest(int pointer, float x, float y)
{
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return list.rect.contains(x, y) ? this : nullptr;
}

bool UIBrowserDialog::onTouchDown(int pointer, float x, float y)
{
    UIControl::onTouchDown(pointer, x, y);
    // Timed by when the presses happened: under load the two presses of a double click can be
    // handled far apart, or together.
    const double seconds = widgetEventTime();
    // enteredListing_ starts at -1 and listing_ at 0, so nothing is ignored before the first
    // entering tap. If a tap brings up listing 4, a quick second press is swallowed only while
    // listing 4 is still shown.
    pressIgnored_ = listing_ == enteredListing_ && seconds - enteringPressTime_ <= BrowserList::DOUBLE_PRESS_SECONDS;
    if (pressIgnored_)
        return true;
    const int count = listRowCount();
    int selection = listSelection();
    const BrowserList::Press press = list.press(x, y, seconds, count, selection);
    // Written back before the hook and the double-press test, so both see the row this press
    // selected.
    setListSelection(selection);
    onListPress(press);
    if (press == BrowserList::Press::DOUBLE_PRESS && doublePressOpens()) {
        openChosen = true;
        close();
    }
    updateOpenButton();
    return true;
}

bool UIBrowserDialog::onTouchMove(int pointer, float x, float y)
{
    if (pressIgnored_)
        return true;
    onListMove(x, y);
    const int count = listRowCount();
    int selection = listSelection();
    list.move(x, y, count, selection);
    setListSelection(selection);
    updateOpenButton();
    return true;
}

bool UIBrowserDialog::onTouchUp(int pointer, float x, float y)
{
    UIControl::onTouchUp(pointer, x, y);
    // The flag is cleared only here, so it covers the whole press, moves included, and the list
    // never sees a release for a press it was not given.
    if (pressIgnored_) {
        pressIgnored_ = false;
        return true;
    }
    // Asked before the list's release. When the press belonged to something else, the list still
    // gets its release, but the selection it leaves and the tap are discarded.
    const bool listsPress = endListPress();
    const int count = listRowCount();
    int selection = listSelection();
    const bool tap = list.release(x, y, count, selection) == BrowserList::Release::TAP;
    if (listsPress) {
        setListSelection(selection);
        if (tap && selection >= 0 && onSelectionTapped()) {
            // Read after onSelectionTapped, which may have listed a folder and raised listing_;
            // the number stored is then that of the new listing. The time kept is that of the
            // press, not of the release, since double presses are measured from press to press.
            enteredListing_ = listing_;
            enteringPressTime_ = list.lastPressTime;
        }
    }
    updateOpenButton();
    return true;
}

void UIBrowserDialog::onWheel(int notches, float x, float y) { list.wheel(notches); }

// --- Layout and drawing ----------------------------------------------------------------------

void UIBrowserDialog::layout()
{
    const float m = uiMargin, b = uiButtonHeight, h = virtualHeight;
    rect = UIRect(0, 0, CANVAS_WIDTH, h);
    placeCloseButtonIn(closeButton, rect);
    // The two positions are 3b + 3m apart and each button is 3b wide, which leaves a gap of 3m
    // between them.
    openButton->setGeometry(CANVAS_WIDTH - 5 * b - 2 * m, h - b / 2 - m, 3 * b, b);
    cancelButton->setGeometry(CANVAS_WIDTH - 2 * b + m, h - b / 2 - m, 3 * b, b);
    // Set again on each layout so that a changed palette or text size shows at once. The caption
    // colour of "Open" is not set here because it depends on the enabled state, which
    // updateOpenButton handles.
    for (UIImageSelector* button : {openButton, cancelButton}) {
        button->tint = themePalette[THEME_BUTTON_FACE];
        button->captionSize = uiMediumTextSize;
    }
    cancelButton->captionColour = themePalette[THEME_BUTTON_CAPTION];
    updateOpenButton();
}

void UIBrowserDialog::updateOpenButton() { setOpenButtonEnabled(*openButton, selectionOpens()); }

void UIBrowserDialog::draw()
{
    if (!visible)
        return;
    if (rowsLoading())
        requestNextFrame(); // the rows' figures come in from their thread
    // Must come before any drawing, as the rows, the header and the title all take their places
    // from the rectangles set here.
    layout();
    bindAtlas();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_PANEL]);
    drawRows();
    drawHeader();
    list.drawScrollbarAndEdges();
    drawBrowserText(list.rect.x1, 0.4f * uiTextSize, uiTextSize, utf8ToFontText(title.substr(0, TITLE_LIMIT).c_str()),
                    themePalette[THEME_TEXT]);
    UIDialog::draw();
    addTestRects();
}

void UIBrowserDialog::drawRows()
{
    // Taken before the count is read, so the count still fits the rows while they are drawn; it is
    // released on return, before the header is painted.
    MutexGuard guard(lock);
    const int count = listRowCount();
    list.advance(count);
    ClipScope clip(list.rect);
    for (int i = 0; i < count; ++i)
        if (list.rowShown(i))
            drawRow(i, list.rowRect(i));
}

void UIBrowserDialog::drawHeader()
{
    const float m = uiMargin, t = uiTextSize;
    const UIRect& l = list.rect;
    const UIRect& p = parentButton->rect;
    fillRect(l.x1, l.y1 - 2 * uiRowUnit, l.x2, l.y1, themePalette[THEME_HEADER]);
    const RgbaColor& label = themePalette[THEME_LABEL];
    const float iconX = p.x1 + 0.22f * p.width(), half = 0.3f * list.rowHeight;
    // Texture coordinates are fractions of the atlas, so its pixel positions are divided by the
    // atlas size.
    drawTintedQuad(iconX - half, p.cy - half, iconX + half, p.cy + half, ATLAS_PARENT.x1 / ATLAS_SIZE,
                   ATLAS_PARENT.y1 / ATLAS_SIZE, ATLAS_PARENT.x2 / ATLAS_SIZE, ATLAS_PARENT.y2 / ATLAS_SIZE, label);
    drawBrowserText(p.x1 + 0.45f * p.width(), p.cy - 0.45f * t, 0.9f * t, "[parent]", label);
    const std::string text = headerText();
    if (text.empty())
        return;
    const float textX = p.x2 + 2 * m;
    // Half the text height of 0.9 t is taken off the button's centre to centre the line. Cutting
    // at the front keeps the end of a long text in view.
    drawBrowserText(textX, p.cy - 0.45f * t, 0.9f * t, cutTextAtFront(text, l.x2 - textX, 0.9f * t), label);
}

void UIBrowserDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    const UIRect& p = parentButton->rect;
    addTestRect(p.x1, p.y1, p.x2, p.y2, "Parent");
    for (const auto& [button, name] : {std::pair<const UIImageSelector*, const char*> {openButton, "Open"},
                                       {cancelButton, "Cancel"},
                                       {closeButton, "Close"}})
        addButtonTestRect(*button, name);
    // drawRows has released the lock by now, so it is taken again and the count is read afresh.
    MutexGuard guard(lock);
    const int count = listRowCount();
    for (int i = 0; i < count; ++i) {
        if (!list.rowShown(i))
            continue;
        const UIRect row = list.rowRect(i);
        // Only the visible part is reported: a row from 90 to 130 in a list that starts at 100
        // gives 100 to 130, so a scripted click at its centre lands inside the list.
        addTestRect(row.x1, std::max(row.y1, list.rect.y1), std::min(row.x2, list.rect.x2),
                    std::min(row.y2, list.rect.y2), "Row" + std::to_string(i));
    }
    list.addRestTestRect();
}
