#pragma once
// The small movable dialog the design file browser opens on a long press: it creates a folder,
// renames, cuts, copies, pastes and deletes files and folders in the browser's current folder.
// The browser builds the one instance with itself as listener; on EVENT_CLOSED it lists its
// folder again and shows fileOperationMessage(resultCode) when that is not empty.
//
//   title-band press and move   drags the dialog (held inside the canvas once released)
//   "Create Folder"             asks "New folder name:" (softKeyboard); the folder is made
//   "Rename"                    asks "Rename to" with the stem preset; the extension is kept
//   "Cut" / "Copy"              holds the path for "Paste"; the row flashes, then it closes
//   "Paste"                     flashes, copies (or moves) the held file into the folder
//   "Delete"                    asks to slide the latch; a folder only when empty, a file to
//                               the desktop trash
//   close button                closes
// Every failure leaves resultCode set for the browser; names are the file system's bytes (shown
// as the font's 8-bit codes, typed ones written as UTF-8) and held whole.
#include <string>

#include "ui/UIWindowedDialog.h"

class UIClickRect;
class UIImageSelector;
class UIMessageDialog;

enum FileOperationResult : int {
    FILE_OPERATION_DONE = 0,
    FILE_OPERATION_DELETE_FOLDER_FAILED = 1,
    FILE_OPERATION_DELETE_FILE_FAILED = 2,
    FILE_OPERATION_WRITE_FAILED = 3,
    FILE_OPERATION_READ_FAILED = 4,
    FILE_OPERATION_NAME_EXISTS = 5,
    FILE_OPERATION_CREATE_FOLDER_FAILED = 6,
    FILE_OPERATION_RENAME_FAILED = 7,
};

// The two lines of the message shown for a result; both empty for FILE_OPERATION_DONE.
struct FileOperationMessage {
    std::string first;
    std::string second;
};
FileOperationMessage fileOperationMessage(FileOperationResult result);

class UIFileOperationsDialog : public UIWindowedDialog {
public:
    explicit UIFileOperationsDialog(UIControl* listener);
    ~UIFileOperationsDialog() override;

    // A press on a row: the folder (ending in '/'), the row's name and whether it is a folder.
    void setTarget(const std::string& folder, const std::string& name, bool isFolder);
    // A press on empty list space: the folder itself (only "Create Folder", and "Paste" while the
    // clipboard holds a path).
    void setFolderTarget(const std::string& folder);
    // Result code 0, no flashing row, then shown as every dialog.
    void show() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;

    // The frame, title band, rows and close button for the canvas of the moment (every draw).
    void layout();
    // Copies the held file into the folder and sets resultCode; the held path is emptied once
    // the copy is in place.
    void pasteFile();

    FileOperationResult resultCode = FILE_OPERATION_DONE;
    std::string clipboardPath; // emptied by the browser at each show
    bool cutPending = false;

    // The target: the folder (ending in '/'), the entry's name (empty: the folder itself).
    std::string folder;
    std::string name;
    bool isFolder = false;
    std::string sizeText;
    bool renaming = false; // the text entry was opened by "Rename"

    enum Row { ROW_CREATE_FOLDER, ROW_RENAME, ROW_CUT, ROW_COPY, ROW_PASTE, ROW_DELETE, ROW_COUNT };
    int flashRow = -1;   // -1 none
    float flashTime = 0; // seconds left
    // The window (frame, placed at the canvas centre when first shown, then where it was left)
    // has a title band taller than the other windowed dialogs' title bar.
    // Owned children after the close button: an unused close image, then one per row.
    UIImageSelector* spareCloseImage = nullptr;
    UIClickRect* rows[ROW_COUNT] = {};
    UIMessageDialog* confirmDialog = nullptr; // kind 2, owned

private:
    void enableRows(bool named);
    void flash(int row);
    void askForName(bool rename);
    void nameEntered();
    void deleteConfirmed();
    void drawTexts();
    void addTestRects();

    bool awaitingName = false; // softKeyboard was opened by this dialog
    std::string confirmMessage;
};

// What a typed name becomes: for a file, the text plus everything of the old name from its last
// '.' on (nothing when the name ends in '.' or has none), unless the text already ends with that
// extension in any case; for a folder, the text alone.
std::string renamedEntryName(const std::string& oldName, bool isFolder, const std::string& typed);
// The part of a name offered for editing: what renamedEntryName keeps of it is left out.
std::string entryNameStem(const std::string& name, bool isFolder);
