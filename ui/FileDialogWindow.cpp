/*
 * A request goes first to the system's dialog, and the window switches to its own path field when
 * that one is unavailable, either at the start or at a later poll. builtIn_ tells which of the two
 * is in charge, and askingOverwrite_ whether the replace question stands in place of the field.
 * Presses and keys lead to accept or finish, while the system's answer arrives through pollDialog,
 * called from draw. Every way out goes through finish, which sets the result and closes the
 * window.
 */
#include "ui/FileDialogWindow.h"

#include "core/draw/Draw2D.h"
#include "platform/Cursor.h"
#include "platform/PathKind.h"
#include "ui/BitmapFont.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"

namespace {

// Stretches the atlas's white patch over the rectangle, so that the tint alone gives the colour.
void fillRect(const UIRect& r, const RgbaColor& colour)
{
    drawTintedQuad(r, atlasWhitePatch.u1, atlasWhitePatch.v1, atlasWhitePatch.u2, atlasWhitePatch.v2, colour);
}

bool fileExists(const std::string& path) { return pathKind(path) != PathKind::NONE; }

bool folderExists(const std::string& path) { return pathKind(path) == PathKind::FOLDER; }

void drawCentredCaption(const UIRect& r, const char* text)
{
    if (!uiFont)
        return;
    const RgbaColor& c = themePalette[THEME_DIALOG_BUTTON_CAPTION];
    uiFont->setTextColor(c.r, c.g, c.b, c.a);
    drawText(r.cx, r.cy - uiTextSize / 2, uiTextSize, text, 1);
    uiFont->resetTextColor();
}

} // namespace

FileDialogWindow::FileDialogWindow(UIControl* listener, FileDialog& dialog) : UIDialog(listener), dialog_(dialog)
{
    if (closeButton)
        closeButton->visible = 0;
}

void FileDialogWindow::begin(const FileDialogRequest& request)
{
    // Kept because later polls, the accept checks and finish still need the request after this
    // call returns.
    request_ = request;
    answered = false;
    answer.clear();
    builtIn_ = false;
    askingOverwrite_ = false;
    releaseMouseCapture();
    // The window is shown before the dialog starts, since an immediate answer runs finish, and
    // with it close, within this same call.
    show();
    const FileDialogState state = dialog_.start(request);
    if (state == FileDialogState::Unavailable) {
        builtIn_ = true;
        pathText = request.folder + request.defaultName;
    } else if (state != FileDialogState::Running) {
        finish(state == FileDialogState::Answered);
    }
}

void FileDialogWindow::finish(bool ok)
{
    answered = ok;
    // builtIn_ chooses the source of the answer, so it is cleared only afterwards. A cancel leaves
    // an empty string.
    answer = ok ? (builtIn_ ? completeFileDialogAnswer(pathText, request_) : dialog_.answer()) : std::string();
    builtIn_ = false;
    askingOverwrite_ = false;
    setArrowCursor();
    // Comes last, so that a listener told of the closing finds `answered` and `answer` already
    // set.
    close();
}

void FileDialogWindow::accept()
{
    // With the question showing, this is the Yes: the path passed the checks below when the
    // question was raised.
    if (askingOverwrite_) {
        finish(true);
        return;
    }
    // The checks use the completed path, which is also what finish will report, rather than the
    // text as typed.
    const std::string path = completeFileDialogAnswer(pathText, request_);
    if (request_.chooseFolder) {
        // Any other path leaves the dialog open with its text, ready to be corrected.
        if (folderExists(path))
            finish(true);
        return;
    }
    // An empty path or one ending in '/' names no file, so OK does nothing.
    if (path.empty() || path.back() == '/')
        return;
    if (request_.save && fileExists(path)) {
        askingOverwrite_ = true;
        return;
    }
    finish(true);
}

// Every point belongs to this window, even outside windowRect, so nothing beneath it receives the
// press.
UIControl* FileDialogWindow::hitTest(int pointer, float x, float y) { return this; }

bool FileDialogWindow::onTouchDown(int pointer, float x, float y)
{
    if (!builtIn_)
        return true;
    // No only withdraws the question and returns to the field with its text kept; Cancel closes
    // the window without an answer.
    if (okRect.contains(x, y))
        accept();
    else if (cancelRect.contains(x, y))
        askingOverwrite_ ? void(askingOverwrite_ = false) : finish(false);
    return true;
}

bool FileDialogWindow::onKey(KeyCode key)
{
    if (!builtIn_)
        return true;
    if (key == KEY_ENTER) {
        accept();
    } else if (key == KEY_ESCAPE) {
        askingOverwrite_ ? void(askingOverwrite_ = false) : finish(false);
    } else if (askingOverwrite_) {
        // Only the question's answers while it is asked.
    } else if (key == KEY_BACKSPACE) {
        if (!pathText.empty())
            pathText.pop_back();
    } else if (key >= 32 && key < 256 && key != 127) {
        // One key adds one char and Backspace removes one; code 127 is left out because it is the
        // ASCII delete control, not a printable character.
        pathText += char(key);
    }
    return true;
}

void FileDialogWindow::layoutWindow()
{
    const float m = uiMargin, t = uiTextSize;
    const float halfWidth = 300, halfHeight = (4 * t + uiButtonHeight + 6 * m) / 2;
    const float cx = 400, cy = virtualHeight / 2;
    windowRect.set(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
    // The button centres lie uiButtonHeight to either side of the middle, and each button is twice
    // as wide as it is high. With uiButtonHeight 60 and uiButtonHeightSmall 40, OK spans x 300 to
    // 380 and Cancel 420 to 500.
    const float buttonY = windowRect.y2 - 3 * m - uiButtonHeight / 2;
    const float hw = uiButtonHeightSmall, hh = uiButtonHeightSmall / 2;
    okRect.set(cx - uiButtonHeight - hw, buttonY - hh, cx - uiButtonHeight + hw, buttonY + hh);
    cancelRect.set(cx + uiButtonHeight - hw, buttonY - hh, cx + uiButtonHeight + hw, buttonY + hh);
}

void FileDialogWindow::draw()
{
    // The covered screen is drawn first so that the shade lies over it.
    if (coveredRoot)
        coveredRoot->draw();
    fillRect(UIRect(0, 0, CANVAS_WIDTH, virtualHeight), themePalette[THEME_DIALOG_SHADE]);
    // Polled before the test below: a dialog that has just become unavailable shows the path field
    // in this same frame, and one that has just been answered draws nothing more.
    pollDialog();
    if (open && builtIn_)
        drawBuiltIn();
}

void FileDialogWindow::pollDialog()
{
    if (builtIn_ || !open)
        return;
    // No frames asked for meanwhile: the system's dialog wakes the loop when its process ends.
    const FileDialogState state = dialog_.poll();
    // The system's dialog can also turn out to be unavailable after it was started; the field then
    // begins as it would have in begin.
    if (state == FileDialogState::Unavailable) {
        builtIn_ = true;
        pathText = request_.folder + request_.defaultName;
    } else if (state == FileDialogState::Answered && dialog_.completedOntoExistingFile()) {
        // The system's answer goes into pathText, so that Yes reports it and No leaves it in the
        // field for editing.
        builtIn_ = true;
        askingOverwrite_ = true;
        pathText = dialog_.answer();
    } else if (state != FileDialogState::Running) {
        finish(state == FileDialogState::Answered);
    }
}

void FileDialogWindow::drawBuiltIn()
{
    // Laid out on every draw, so the rectangles that onTouchDown tests are those last drawn.
    layoutWindow();
    const float m = uiMargin, t = uiTextSize;
    fillRect(windowRect, themePalette[THEME_DIALOG_BODY]);
    const UIRect titleBar(windowRect.x1, windowRect.y1, windowRect.x2, windowRect.y1 + t + 3 * m);
    fillRect(titleBar, themePalette[THEME_DIALOG_TITLE_BAR]);
    const RgbaColor& frame = themePalette[THEME_OUTLINE];
    drawRectFrame2D(windowRect.x1, windowRect.y1, windowRect.x2, windowRect.y2, frame.r, frame.g, frame.b, frame.a);
    const UIRect field(windowRect.x1 + 2 * m, titleBar.y2 + 2 * m, windowRect.x2 - 2 * m, titleBar.y2 + 3 * m + t + m);
    if (!askingOverwrite_)
        fillRect(field, themePalette[THEME_FIELD]);
    fillRect(okRect, themePalette[THEME_DIALOG_BUTTON]);
    fillRect(cancelRect, themePalette[THEME_DIALOG_BUTTON]);
    if (uiFont) {
        const RgbaColor& title = themePalette[THEME_DIALOG_TITLE_TEXT];
        uiFont->setTextColor(title.r, title.g, title.b, title.a);
        const std::string heading = request_.title.empty() ? (request_.save ? "Save" : "Open") : request_.title;
        drawText(windowRect.x1 + m, titleBar.cy - t / 2, t, heading.c_str(), 0);
        const RgbaColor& text = themePalette[THEME_DIALOG_TEXT];
        uiFont->setTextColor(text.r, text.g, text.b, text.a);
        if (askingOverwrite_) {
            drawText(windowRect.cx, field.y1 + m, t, "Replace the existing file?", 1);
        } else {
            // The end of a long path stays in view.
            std::string shown = pathText + "_";
            // Characters are dropped from the front until the text fits; the size test keeps at
            // least the closing underscore, so the loop ends however narrow the field is.
            while (shown.size() > 1 && uiFont->measureText(shown.c_str(), t) > field.width() - 2 * m)
                shown.erase(0, 1);
            drawText(field.x1 + m, field.y1 + m, t, shown.c_str(), 0);
        }
        uiFont->resetTextColor();
    }
    drawCentredCaption(okRect, askingOverwrite_ ? "Yes" : "OK");
    drawCentredCaption(cancelRect, askingOverwrite_ ? "No" : "Cancel");
    addTestRect(okRect.x1, okRect.y1, okRect.x2, okRect.y2, askingOverwrite_ ? "Yes" : "OK");
    addTestRect(cancelRect.x1, cancelRect.y1, cancelRect.x2, cancelRect.y2, askingOverwrite_ ? "No" : "Cancel");
}
