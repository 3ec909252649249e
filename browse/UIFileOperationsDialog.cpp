/*
 * Carries out one file operation per showing on a target set beforehand, and leaves the outcome in
 * resultCode for the listener. Row presses arrive in onEvent and take one of three paths: a name
 * typed on the shared soft keyboard, a question in confirmDialog, or an immediate action followed
 * by a short flash. The first two finish when the other dialog reports that it has closed, the
 * third when draw has counted the flash down. The held clipboard path outlives a showing, so a
 * file cut or copied in one can be pasted in a later one.
 */
#include "browse/UIFileOperationsDialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "browse/BrowserDrawing.h"
#include "core/draw/Draw2D.h"
#include "core/model/StringUtil.h"
#include "platform/FileOperations.h"
#include "platform/Trash.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/TextClipboard.h"
#include "ui/ThemePalette.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIMetrics.h"
#include "ui/UISoftKB.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// Indexed by Row, as are the test labels below, so the order of both tables has to follow the
// enum.
const char* const ROW_CAPTIONS[UIFileOperationsDialog::ROW_COUNT] = {"Create Folder", "Rename", "Cut",
                                                                     "Copy",          "Paste",  "Delete"};
const char* const ROW_TEST_LABELS[UIFileOperationsDialog::ROW_COUNT] = {"CreateFolder", "Rename", "Cut",
                                                                        "Copy",         "Paste",  "Delete"};
constexpr float FLASH_SECONDS = 0.5f;
constexpr float FLASH_INSET = 5;
constexpr float TITLE_BAR_EDGE = 2;
// The typing limit of a new name; a longer name being renamed may keep its own length.
constexpr int NAME_TYPING_LIMIT = 16;
const RgbaColor BLACK = {0, 0, 0, 1};

// WriteFailed leaves the switch and shares the final return, which also catches a value outside
// the enum.
FileOperationResult pasteResult(PasteStatus status)
{
    switch (status) {
    case PasteStatus::Done: return FILE_OPERATION_DONE;
    case PasteStatus::TargetExists: return FILE_OPERATION_NAME_EXISTS;
    case PasteStatus::ReadFailed: return FILE_OPERATION_READ_FAILED;
    case PasteStatus::WriteFailed: break;
    }
    return FILE_OPERATION_WRITE_FAILED;
}

// Where the extension of a file's name begins (its last '.'), or the name's end when it has none
// or ends in '.'.
std::size_t extensionStart(const std::string& name)
{
    // "ring.v2.gem" gives 7, so only ".gem" counts as the extension; "ring." gives 5 and "ring"
    // gives 4, the full length, so the extension taken from there is empty.
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot + 1 == name.size() ? name.size() : dot;
}

} // namespace

FileOperationMessage fileOperationMessage(FileOperationResult result)
{
    switch (result) {
    // Success leaves the switch and returns two empty strings, which the browser takes as nothing
    // to show.
    case FILE_OPERATION_DONE: break;
    case FILE_OPERATION_DELETE_FOLDER_FAILED: return {"Error deleting folder", "Folders must be empty to delete"};
    case FILE_OPERATION_DELETE_FILE_FAILED:
        return {"Could not move the file to the trash", "Its folder may be write-protected"};
    case FILE_OPERATION_WRITE_FAILED: return {"Error writing to destination", "Is storage full?"};
    case FILE_OPERATION_READ_FAILED: return {"Error reading from source file", ""};
    case FILE_OPERATION_NAME_EXISTS:
        return {"Could not paste", "A file with that name already exists in destination folder"};
    case FILE_OPERATION_CREATE_FOLDER_FAILED: return {"Could not create folder", "The name is taken or not allowed"};
    case FILE_OPERATION_RENAME_FAILED: return {"Could not rename", "The name is taken or not allowed"};
    }
    return {};
}

std::string entryNameStem(const std::string& name, bool isFolder)
{
    return isFolder ? name : name.substr(0, extensionStart(name));
}

std::string renamedEntryName(const std::string& oldName, bool isFolder, const std::string& typed)
{
    if (isFolder)
        return typed;
    // A name typed whole, extension and all, keeps the one it has (the readers take any case).
    const std::string extension = oldName.substr(extensionStart(oldName));
    // The lower-cased copy serves only the comparison; what is appended keeps its own case. With
    // "Ring.GEM" as the old name, "Oval" becomes "Oval.GEM" while "Oval.gem" stays as typed.
    std::string lower = extension;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The text must be longer than the extension, so typing just ".gem" counts as a stem and gets
    // the extension added. When the old name has no extension, both outcomes equal the typed text.
    const bool typedWithIt = typed.size() > extension.size() && endsWithNoCase(typed, lower.c_str());
    return typedWithIt ? typed : typed + extension;
}

// --- Life and target -------------------------------------------------------------------------

UIFileOperationsDialog::UIFileOperationsDialog(UIControl* listener) : UIWindowedDialog(listener)
{
    // An image button of the close cross that takes no part in the dialog (the close button is
    // the base's); kept hidden so that it neither draws nor takes a press.
    spareCloseImage = new UIImageSelector(this, 0, 0, 1, 1);
    spareCloseImage->setImage(AtlasUV {0.875f, 0.0f, 1.0f, 0.25f});
    spareCloseImage->tint = BLACK;
    spareCloseImage->visible = 0;
    addChild(spareCloseImage);
    for (UIClickRect*& row : rows) {
        row = new UIClickRect(this);
        row->longPressEnabled = 0;
        addChild(row);
    }
    // Not added as a child: it is shown as a dialog of its own and reports to onEvent through its
    // listener, so the destructor deletes it separately.
    confirmDialog = new UIMessageDialog(this, MESSAGE_DIALOG_LATCH);
    confirmDialog->title = "Confirmation required";
    enableRows(false);
}

UIFileOperationsDialog::~UIFileOperationsDialog()
{
    // The keyboard is shared and not owned here. It is detached only if it still reports to this
    // dialog, so that another user's listener is left alone.
    if (softKeyboard && softKeyboard->listener == this)
        softKeyboard->listener = nullptr;
    delete confirmDialog;
    for (UIClickRect* row : rows)
        delete row;
    delete spareCloseImage;
}

// Reads isFolder and clipboardPath, so both must be up to date before the call. Cut and Copy work
// on files only, while Paste depends on the held path and not on the target. Changing
// clipboardPath does not update the rows by itself; the next setTarget or setFolderTarget does.
void UIFileOperationsDialog::enableRows(bool named)
{
    rows[ROW_CREATE_FOLDER]->enabled = 1;
    rows[ROW_RENAME]->enabled = named;
    rows[ROW_DELETE]->enabled = named;
    rows[ROW_CUT]->enabled = named && !isFolder;
    rows[ROW_COPY]->enabled = named && !isFolder;
    rows[ROW_PASTE]->enabled = !clipboardPath.empty();
}

void UIFileOperationsDialog::setTarget(const std::string& targetFolder, const std::string& targetName,
                                       bool targetIsFolder)
{
    folder = targetFolder;
    name = targetName;
    isFolder = targetIsFolder;
    // The path is formed by plain joining, here and in the operations, which is why the folder has
    // to end in '/'.
    sizeText = name.empty() ? std::string() : entrySizeText(folder + name, isFolder);
    enableRows(!name.empty());
}

void UIFileOperationsDialog::setFolderTarget(const std::string& targetFolder)
{
    folder = targetFolder;
    name.clear();
    isFolder = false;
    sizeText.clear();
    enableRows(false);
}

void UIFileOperationsDialog::show()
{
    // Everything left from the last showing is reset except clipboardPath and cutPending, which a
    // later Paste needs. A flashRow left set would make onEvent swallow each row press.
    resultCode = FILE_OPERATION_DONE;
    flashRow = -1;
    flashTime = 0;
    awaitingName = false;
    frame.drag.end();
    frame.centreOnce();
    layout();
    if (!open) // shown again while open, it must not cover itself
        UIWindowedDialog::show();
}

// --- The operations --------------------------------------------------------------------------

void UIFileOperationsDialog::flash(int row)
{
    // Only starts the countdown; draw runs it and closes the dialog at its end.
    flashRow = row;
    flashTime = FLASH_SECONDS;
}

void UIFileOperationsDialog::pasteFile()
{
    // On failure the held path and the cut mark stay, so the paste can be tried again elsewhere.
    // After a success another paste needs a new Cut or Copy, even if the file was only copied.
    resultCode = pasteResult(pasteFileInto(folder, clipboardPath, cutPending));
    if (resultCode == FILE_OPERATION_DONE) {
        clipboardPath.clear();
        cutPending = false;
    }
}

void UIFileOperationsDialog::askForName(bool rename)
{
    // Without a keyboard the press has no effect and the dialog stays open.
    if (!softKeyboard)
        return;
    renaming = rename;
    softKeyboard->clear();
    softKeyboard->limit = NAME_TYPING_LIMIT;
    if (rename) {
        // A long name is offered whole, so that "OK" alone never shortens it.
        const std::string stem = utf8ToFontText(entryNameStem(name, isFolder).c_str());
        softKeyboard->prompt = "Rename to";
        // A stem of 24 font characters raises the limit to 24, one of 5 leaves it at 16. The
        // keyboard's capacity less one caps it, and the minimum is taken in size_t before the
        // narrowing to int.
        softKeyboard->limit =
            std::max(NAME_TYPING_LIMIT, int(std::min<std::size_t>(stem.size(), SOFT_KB_TEXT_CAPACITY - 1)));
        softKeyboard->setText(stem.c_str());
    } else {
        softKeyboard->prompt = "New folder name:";
    }
    // The keyboard reports to one listener, so this dialog has to take that place before showing
    // it. awaitingName marks the coming close as the answer to this request.
    softKeyboard->listener = this;
    awaitingName = true;
    softKeyboard->show();
}

void UIFileOperationsDialog::nameEntered()
{
    const char* text = softKeyboard->getText();
    // The keyboard holds the font's 8-bit codes; file names need UTF-8, so the text is converted
    // before it is checked or joined to a path.
    const std::string typed = fontTextToUtf8(text, std::strlen(text));
    if (renaming) {
        const std::string newName = renamedEntryName(name, isFolder, typed);
        // An unchanged name is no error: resultCode keeps the FILE_OPERATION_DONE set by show.
        if (newName == name)
            return;
        // Both the typed text and the full name with its extension must pass, and the && keeps a
        // refused name from reaching the file system.
        const bool renamed = isAllowedEntryName(typed) && isAllowedEntryName(newName) &&
                             renameNoReplace(folder + name, folder + newName);
        resultCode = renamed ? FILE_OPERATION_DONE : FILE_OPERATION_RENAME_FAILED;
        return;
    }
    const bool made = isAllowedEntryName(typed) && createFolderEntry(folder + typed);
    resultCode = made ? FILE_OPERATION_DONE : FILE_OPERATION_CREATE_FOLDER_FAILED;
}

void UIFileOperationsDialog::deleteConfirmed()
{
    const std::string path = folder + name;
    // The two kinds fail with different codes because the browser's message gives a different
    // reason for each.
    if (isFolder)
        resultCode = removeEmptyFolder(path) ? FILE_OPERATION_DONE : FILE_OPERATION_DELETE_FOLDER_FAILED;
    else
        resultCode = moveToTrash(path) ? FILE_OPERATION_DONE : FILE_OPERATION_DELETE_FILE_FAILED;
}

// --- Input -----------------------------------------------------------------------------------

bool UIFileOperationsDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code == EVENT_CLOSED && sender == confirmDialog) {
        // Any other result deletes nothing, yet the dialog closes all the same, with resultCode
        // still at FILE_OPERATION_DONE.
        if (confirmDialog->result == 1)
            deleteConfirmed();
        close();
        return true;
    }
    if (code == EVENT_CLOSED && softKeyboard && sender == softKeyboard) {
        if (!awaitingName || !softKeyboard->hasText())
            return true; // nothing typed: the dialog stays open
        awaitingName = false;
        // Runs before close, because the listener reads resultCode once the dialog has closed.
        nameEntered();
        close();
        return true;
    }
    if (code != EVENT_CHANGED)
        return UIWindowedDialog::onEvent(sender, code, value);
    const bool rowPressed = std::find(std::begin(rows), std::end(rows), sender) != std::end(rows);
    // flashRow stays set after the countdown, until the next show, so this also holds between the
    // last flash frame and the closing. The close button is not a row and still works during the
    // flash.
    if (rowPressed && flashRow >= 0)
        return true; // the operation is done and the dialog about to close: a second tap is no new one
    if (sender == closeButton) {
        close();
    } else if (sender == rows[ROW_CREATE_FOLDER]) {
        askForName(false);
    } else if (sender == rows[ROW_RENAME]) {
        askForName(true);
    } else if (sender == rows[ROW_CUT] || sender == rows[ROW_COPY]) {
        // Nothing on disk changes yet: a cut file stays where it is until Paste, and cutPending
        // tells pasteFile to move it instead of copying.
        clipboardPath = folder + name;
        cutPending = sender == rows[ROW_CUT];
        flash(sender == rows[ROW_CUT] ? ROW_CUT : ROW_COPY);
    } else if (sender == rows[ROW_PASTE]) {
        // The paste runs at once and its result is known before the flash is drawn. A failed paste
        // flashes as well, and its message follows when the dialog closes.
        flash(ROW_PASTE);
        pasteFile();
    } else if (sender == rows[ROW_DELETE]) {
        confirmMessage = "Really delete: " + utf8ToFontText(name.c_str()) + "?";
        confirmDialog->message = confirmMessage.c_str();
        // What happens: a file can be taken back out of the desktop's trash, an empty folder is
        // removed (one that holds anything is refused).
        confirmDialog->secondLine = isFolder ? "Only an empty folder is removed" : "The file goes to the trash";
        confirmDialog->show();
    } else {
        return UIWindowedDialog::onEvent(sender, code, value);
    }
    return true;
}

// --- Layout and drawing ----------------------------------------------------------------------

void UIFileOperationsDialog::layout()
{
    const float r = uiRowUnit, t = uiTextSize;
    layoutWindow(std::min(12 * r, CANVAS_WIDTH), 16 * r);
    const UIRect& frameRect = frame.window;
    frame.titleBar.set(frameRect.x1, frameRect.y1, frameRect.x2, frameRect.y1 + 4 * t);
    const UIRect& titleBand = frame.titleBar;
    // Rows are 2 * r high and stacked without gaps below the title band. With r = 20, row 2
    // reaches from 80 to 120 below it.
    for (int k = 0; k < ROW_COUNT; ++k)
        rows[k]->rect =
            UIRect(frameRect.x1, titleBand.y2 + 2 * r * float(k), frameRect.x2, titleBand.y2 + 2 * r * float(k + 1));
    closeButton->tint = themePalette[THEME_BUTTON_FACE];
}

void UIFileOperationsDialog::draw()
{
    // Laid out on each frame, so that a dragged window or a changed canvas size moves the rows
    // before they are drawn and tested for presses.
    layout();
    frame.drawFrame(coveredRoot);
    bool flashEnded = false;
    if (flashRow >= 0) {
        // Counts down by the frame's duration, so the flash lasts as long at any frame rate.
        // Without the request for another frame the countdown, and with it the closing, could
        // stall when nothing else asks for drawing.
        flashTime -= frameDelta;
        requestNextFrame(); // the chosen row flashes until its time is out
        flashEnded = flashTime <= 0;
    }
    const float m = uiMargin;
    const UIRect& titleBand = frame.titleBar;
    bindAtlas();
    fillRect(titleBand.x1, titleBand.y2 - TITLE_BAR_EDGE, titleBand.x2, titleBand.y2, BLACK);
    for (const UIClickRect* row : rows)
        fillRect(row->rect.x1, row->rect.y1, row->rect.x2, row->rect.y1 + m / 2, BLACK);
    if (flashRow >= 0 && flashTime > 0) {
        const UIRect& r = rows[flashRow]->rect;
        RgbaColor colour = themePalette[THEME_ACCENT_ALPHA30];
        // Replaces the palette's alpha: the flash starts opaque at 0.5 s left, is at 0.5 with 0.25
        // s left and fades to nothing at 0.
        colour.a = std::min(1.0f, 2 * flashTime);
        fillRect(r.x1 + FLASH_INSET, r.y1 + FLASH_INSET, r.x2 - FLASH_INSET, r.y2 - FLASH_INSET, colour);
    }
    drawTexts();
    UIControlCollection::draw();
    addTestRects();
    // Left to the very end so that the dialog finishes drawing this frame before it gives up its
    // place.
    if (flashEnded)
        close();
}

void UIFileOperationsDialog::drawTexts()
{
    const float m = uiMargin, t = uiTextSize, r = uiRowUnit, medium = uiMediumTextSize;
    const UIRect& frameRect = frame.window;
    const float x = frameRect.x1 + 2 * m;
    const RgbaColor& label = themePalette[THEME_LABEL];
    if (!name.empty()) {
        drawBrowserText(x, frameRect.y1 + 2 * m, t, "File operations for", label);
        // Shortens only the text shown; `name` itself stays whole for the operations.
        const std::string shown = cutTextToWidth(utf8ToFontText(name.c_str()), frameRect.width() - 10, medium);
        drawBrowserText(x, frameRect.y1 + 3 * m + r, medium, shown, label);
        drawBrowserText(x, frameRect.y1 + 3 * m + 2 * r, medium, sizeText, label);
    } else {
        drawBrowserText(frameRect.x1 + 12, frameRect.y1 + 2 * m, t, "File operations", label);
    }
    if (!uiFont)
        return;
    for (int k = 0; k < ROW_COUNT; ++k) {
        // A disabled row's caption is drawn at half opacity, the only sign in the row that a press
        // will do nothing.
        setFontColour(withAlphaScaled(themePalette[THEME_LIST_TEXT], rows[k]->enabled ? 1.0f : 0.5f));
        drawText(frameRect.cx, rows[k]->rect.cy - t / 2, t, ROW_CAPTIONS[k], 1);
    }
    // The font colour is state shared with other drawing, so it is put back after the last
    // caption.
    resetFontColour();
}

void UIFileOperationsDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    // Added before the root test, because the question is on screen just when this dialog is not
    // the input root.
    addMessageDialogTestRects(*confirmDialog);
    if (!inputManager || inputManager->inputRoot != this)
        return; // covered by the question or the text entry
    for (int k = 0; k < ROW_COUNT; ++k)
        if (rows[k]->enabled)
            addTestRect(rows[k]->rect.x1, rows[k]->rect.y1, rows[k]->rect.x2, rows[k]->rect.y2, ROW_TEST_LABELS[k]);
    // The button is described by its centre and half sizes, which are turned into corners here.
    const UIImageSelector& c = *closeButton;
    addTestRect(c.cx - c.halfWidth, c.cy - c.halfHeight, c.cx + c.halfWidth, c.cy + c.halfHeight, "Close");
}
