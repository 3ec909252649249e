#pragma once
// The small movable dialog the design file browser opens on a long press: it creates a folder,
// renames, cuts, copies, pastes and deletes files and folders in the browser's current folder.
// The browser builds the one instance with itself as listener; on EVENT_CLOSED it lists its
// folder again and shows fileOperationMessage(resultCode) when that is not empty.
#include <string>

#include "ui/UIDialog.h"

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

class UIFileOperationsDialog : public UIDialog {
public:
    explicit UIFileOperationsDialog(UIControl* listener);
    ~UIFileOperationsDialog() override;

    // A press on a row: the folder (ending in '/'), the row's name and whether it is a folder.
    void setTarget(const std::string& folder, const std::string& name, bool isFolder);
    // A press on empty list space: the folder itself (only "Create Folder", and "Paste" while the
    // clipboard holds a path).
    void setFolderTarget(const std::string& folder);
    void show() override;

    FileOperationResult resultCode = FILE_OPERATION_DONE;
    std::string clipboardPath; // emptied by the browser at each show
    bool cutPending = false;
};
