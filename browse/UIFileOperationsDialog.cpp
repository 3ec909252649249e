#include "browse/UIFileOperationsDialog.h"

FileOperationMessage fileOperationMessage(FileOperationResult) { return {}; }

UIFileOperationsDialog::UIFileOperationsDialog(UIControl* listener) : UIDialog(listener) { }

UIFileOperationsDialog::~UIFileOperationsDialog() = default;

void UIFileOperationsDialog::setTarget(const std::string&, const std::string&, bool) { }

void UIFileOperationsDialog::setFolderTarget(const std::string&) { }

void UIFileOperationsDialog::show()
{
    resultCode = FILE_OPERATION_DONE;
    UIDialog::show();
}
