// The document commands of the main screen: new, open, save, save as, export, print, the reset
// after a load, and what the screen does after the session restored an undo snapshot.
#include <strings.h>

#include <algorithm>

#include "core/files/DesignFileProblem.h"
#include "core/files/LpzFile.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/model/StringUtil.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "screens/DesignView.h"
#include "screens/DocumentFiles.h"
#include "screens/IndexWheelView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "screens/UICuttingAssistant.h"
#include "ui/DocumentState.h"
#include "ui/FileDialogWindow.h"
#include "ui/FrameRequests.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"

namespace {

constexpr int DEFAULT_GEAR = 96;

// A browser's pick that could not be loaded.
constexpr const char* FAILED_PICK = "Failed to load selected design";

std::string designsFolder() { return std::string(documentsRoot) + "Lapizor/Designs/"; }

const char* settingText(const char* key, const char* fallback)
{
    return appConfig ? appConfig->getString(key, fallback) : fallback;
}

void askToContinue(UIMessageDialog& dialog)
{
    dialog.title = "Warning";
    dialog.message = "You will lose any unsaved changes, continue?";
    dialog.secondLine = nullptr;
    dialog.show();
}

// A save dialog in the designs folder offering the design's name with the extension.
FileDialogRequest saveRequest(const char* title, const char* extension, std::vector<FileDialogFilter> filters)
{
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.folder = designsFolder();
    request.defaultName = designFileName(currentDesign->name, extension);
    request.filters = std::move(filters);
    request.defaultExtension = extension;
    // The native file is written only under its own ending.
    request.forceExtension = std::string(extension) == "lpz";
    return request;
}

void cannotSave(MainView& view) { view.showError("Error", "Could not save file", ""); }

} // namespace

void MainView::newDesign()
{
    session_.setDesignPath("");
    currentDesign->setName("");
    currentDesign->resetToCube(1.0);
    {
        MutexGuard guard(currentDesign->lock);
        currentDesign->info.clear();
        // A gear below one tooth would divide every index angle by zero.
        const int gear = appConfig ? appConfig->getInt("INDEXGEAR", DEFAULT_GEAR) : DEFAULT_GEAR;
        currentDesign->gear = gear >= 1 ? gear : DEFAULT_GEAR;
        copyText(currentDesign->info.author, settingText("AUTHOR_NAME", ""));
        copyText(currentDesign->info.date, currentMonthYearText().c_str());
    }
    if (currentCutCalculator)
        currentCutCalculator->setSide(CUT_SIDE_PAVILION);
    resetAfterLoad();
}

void MainView::onNew()
{
    if (session_.designModified()) {
        askToContinue(*newConfirmDialog);
        return;
    }
    newDesign();
    session_.setDesignModified(false);
}

void MainView::onOpen()
{
    if (session_.designModified())
        askToContinue(*openConfirmDialog);
    else
        openFromSource();
}

void MainView::openFromSource()
{
    if ((openSource == OPEN_SOURCE_DATAVUE || openSource == OPEN_SOURCE_RECENTS) &&
        mainViewParts().showBrowser(openSource))
        return;
    chooseDesignFile();
}

void MainView::chooseDesignFile()
{
    openSource = OPEN_SOURCE_FILE;
    const bool systemDialog = appConfig && appConfig->getBool("USE_SYSTEM_OPEN_DIALOG", false);
    if (!systemDialog && mainViewParts().showBrowser(OPEN_SOURCE_FILE))
        return;
    FileDialogRequest request;
    request.title = "Open";
    request.folder = designsFolder();
    request.filters = {
        {"Lapizor files (*.lpz)", "*.lpz"}, {"GEM files (*.gem)", "*.gem"}, {"ASCII gem files (*.asc)", "*.asc"}};
    startFileDialog(FileDialogPurpose::Open, request);
}

bool MainView::openDesign(const std::string& path, PickedFrom from)
{
    if (!loadDesignRepairingSolid(*currentDesign, path.c_str())) {
        if (from == PickedFrom::Recents)
            showError("Error", FAILED_PICK, "");
        else
            showError("Error", "Could not load file", designFileProblemText(path).c_str());
        return false;
    }
    resetAfterLoad();
    designLoaded();
    session_.setDesignPath(path);
    session_.setDesignModified(false);
    seam<RenderRequestSeam>().requestRender();
    if (from == PickedFrom::OpenCommand)
        mainViewParts().addRecentFile(path);
    return true;
}

bool MainView::openDesignWithoutFile(const std::function<bool(Design&)>& load)
{
    if (!load || !load(*currentDesign)) {
        showError("Error", FAILED_PICK, "");
        return false;
    }
    designLoadedWithoutFile();
    return true;
}

void MainView::designLoaded()
{
    indexWheel_->syncFromDesign();
    mainViewParts().designLoaded();
}

void MainView::designLoadedWithoutFile()
{
    resetAfterLoad();
    designLoaded();
    // Shown without a file of its own: Save must ask for one rather than overwrite the last.
    session_.setDesignPath("");
    session_.setDesignModified(false);
    seam<RenderRequestSeam>().requestRender();
}

void MainView::onSave()
{
    const std::string path = session_.designPath();
    if (!pathEndsWith(path, ".lpz")) {
        onSaveAs();
        return;
    }
    if (writeLpzFile(path.c_str()) == 0)
        session_.setDesignModified(false);
    else
        cannotSave(*this);
}

void MainView::onSaveAs()
{
    startFileDialog(FileDialogPurpose::SaveAs, saveRequest("Save As", "lpz", {{"Lapizor LPZ (.lpz)", "*.lpz"}}));
}

void MainView::onExport()
{
    startFileDialog(FileDialogPurpose::Export, saveRequest("Export", "gem",
                                                           {{"GemCad GEM (.gem)", "*.gem"},
                                                            {"GemCad ASCII (.asc)", "*.asc"},
                                                            {"OBJ 3D model (.obj)", "*.obj"},
                                                            {"STL 3D model (.stl)", "*.stl"},
                                                            {"DXF (.dxf)", "*.dxf"}}));
}

void MainView::startFileDialog(FileDialogPurpose purpose, const FileDialogRequest& request)
{
    if (fileDialogWindow->open)
        return; // one file dialog at a time
    fileDialogPurpose = purpose;
    fileDialogWindow->begin(request);
}

void MainView::onFileDialogAnswer(FileDialogPurpose purpose, const std::string& path)
{
    switch (purpose) {
    case FileDialogPurpose::Open: openDesign(path); break;
    case FileDialogPurpose::SaveAs: {
        const std::string target = lpzSavePath(path);
        if (writeLpzFile(target.c_str()) != 0) {
            cannotSave(*this);
            break;
        }
        session_.setDesignPath(target);
        mainViewParts().addRecentFile(target);
        session_.setDesignModified(false);
        break;
    }
    case FileDialogPurpose::Export:
        if (!designWriteSucceeded(exportDesign(path.c_str())))
            cannotSave(*this);
        break;
    case FileDialogPurpose::None: break;
    }
}

void MainView::onPrint()
{
    mainViewParts().printDesignSheet(strcasecmp(settingText("PRINT_LAYOUT", "Modern"), "Classic") == 0);
}

void MainView::resetAfterLoad()
{
    {
        MutexGuard guard(lock);
        mainViewParts().closeTools();
        resetViews();
        if (currentCutCalculator)
            currentCutCalculator->clearPickedPoints();
        mast_->resetTool(true);
        // The sliders' return to their defaults is no change of the cutter's: no lap plane.
        design_->markerFade = 0;
        // A re-cut of a tier of the design that was shown ends with it.
        session_.endTierEdit();
    }
    session_.undoRing.clear();
    setViewMode(VIEW_MODE_ALL);
    if (cuttingAssistant)
        cuttingAssistant->onDesignChanged();
}

void MainView::designRestored()
{
    if (currentCutCalculator)
        currentCutCalculator->clearPickedPoints();
    mast_->resetTool(true);
    design_->markerFade = 0; // as after a load: the reset shows no lap plane
    seam<RenderRequestSeam>().requestRender();
    UIControl* root = inputManager ? inputManager->inputRoot : nullptr;
    if (root)
        root->onDesignChanged();
    if (cuttingAssistant && root != cuttingAssistant)
        cuttingAssistant->onDesignChanged();
}

void MainView::showNewerVersionWarning()
{
    if (warningDialog->open)
        return;
    warningDialog->title = "Warning";
    warningDialog->message = "File version is more recent than app version";
    warningDialog->secondLine = "Design information may be missing";
    warningDialog->show();
}

namespace {

// Whether a dialog from the input root down through what each covers meets `test`; a cycle
// cannot come from show(), the bound only keeps a fault from hanging the loop.
template <typename Test> bool anyCoveringDialog(Test test)
{
    UIControl* root = inputManager ? inputManager->inputRoot : nullptr;
    for (int depth = 0; root && depth < 64; ++depth) {
        auto* dialog = dynamic_cast<UIDialog*>(root);
        if (!dialog)
            return false;
        if (test(*dialog))
            return true;
        root = dialog->coveredRoot;
    }
    return false;
}

} // namespace

void MainView::confirmQuit()
{
    quitQuestionDue_ = true;
    askPendingQuit();
}

void MainView::askPendingQuit()
{
    if (!quitQuestionDue_)
        return;
    const UIDialog* question = quitConfirmDialog;
    if (quitConfirmDialog->open && anyCoveringDialog([question](const UIDialog& d) { return &d == question; })) {
        quitQuestionDue_ = false;
        return;
    }
    if (anyCoveringDialog([](const UIDialog& d) { return d.closesByItself(); }))
        return;
    // Open but out of the chain of covered roots: a dialog under it closed and gave the input to
    // what it covered. Nobody can answer that one any more.
    quitConfirmDialog->open = 0;
    quitQuestionDue_ = false;
    askToContinue(*quitConfirmDialog);
    requestNextFrame();
}
