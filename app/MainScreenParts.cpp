#include "app/MainScreenParts.h"

#include "browse/UIDatavueBrowserDialog.h"
#include "core/model/Design.h"
#include "render/RenderView.h"
#include "render/UIManualOptimizer.h"
#include "screens/DesignView.h"
#include "screens/IndexWheelView.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MastView.h"
#include "screens/RenderPanelSeam.h"
#include "ui/UIPrecisionSlider.h"

// ---- Mast panel ----

int MainScreenParts::mastMode() { return mastView ? mastView->mode : MAST_MODE_CUT; }

void MainScreenParts::setMastMode(int mode, bool flash)
{
    if (mastView)
        mastView->setMode(mode, flash);
}

void MainScreenParts::resetMastTool(bool resetAngle)
{
    if (mastView)
        mastView->resetTool(resetAngle);
}

// ---- Views ----

// Which views a mode shows and which it expands; the index wheel and the mast are always shown.
void MainScreenParts::applyViewMode(int mode)
{
    setInstructionsViewLayout(mode == VIEW_MODE_INSTRUCTIONS);
    if (designView) {
        designView->visible = mode == VIEW_MODE_ALL || mode == VIEW_MODE_DESIGN ? 1 : 0;
        setDesignViewLayout(mode == VIEW_MODE_DESIGN);
    }
    if (uiRoot && uiRoot->listPanel)
        uiRoot->listPanel->visible = mode <= VIEW_MODE_INSTRUCTIONS ? 1 : 0;
    // Beside the design view, its inset while it is expanded, or alone in its full layout.
    if (renderView) {
        renderView->visible = mode == VIEW_MODE_INSTRUCTIONS ? 0 : 1;
        setRenderPanelLayout(mode == VIEW_MODE_RENDER);
    }
}

void MainScreenParts::showAllViewsInsteadOfInstructions()
{
    if (uiRoot && uiRoot->viewMode() == VIEW_MODE_INSTRUCTIONS)
        uiRoot->setViewMode(VIEW_MODE_ALL);
}

void MainScreenParts::layoutViews()
{
    if (indexWheelView)
        indexWheelView->layout();
    if (instructionsView)
        instructionsView->layout();
    if (designView)
        designView->layout();
    if (renderView)
        renderView->layout();
    if (mastView)
        mastView->layout();
    if (instructionsView)
        instructionsView->rebuild();
}

void MainScreenParts::resetViews()
{
    if (indexWheelView)
        indexWheelView->reset();
    if (instructionsView)
        instructionsView->reset();
    if (renderView)
        renderView->reset();
    if (designView)
        designView->resetView();
    if (manualOptimizer_)
        manualOptimizer_->reset();
}

void MainScreenParts::designLoaded()
{
    if (indexWheelView)
        indexWheelView->syncFromDesign();
    if (renderView && currentDesign) {
        renderView->selectDesignMaterial(currentDesign->renderInfo);
        renderView->selectLightingModelNamed(currentDesign->renderInfo.lightingModel);
    }
}

void MainScreenParts::requestRender()
{
    if (renderView)
        renderView->requestRender();
}

// The panel's expand button: back to all the views from its full layout, else the render alone.
int MainScreenParts::expandRequest(UIControl* sender, int currentMode)
{
    if (!sender || sender != renderView)
        return -1;
    return renderView->fullLayout ? VIEW_MODE_ALL : VIEW_MODE_RENDER;
}

void MainScreenParts::deleteSelectedTier()
{
    if (instructionsView && uiRoot && uiRoot->listPanel == instructionsView)
        instructionsView->deleteTier();
}

void MainScreenParts::clearListSelection()
{
    if (instructionsView)
        instructionsView->selectRow(-1);
}

void MainScreenParts::setMarkerFade(float fade)
{
    if (designView)
        designView->markerFade = fade;
}

// ---- Dialogs and tools ----

bool MainScreenParts::showBrowser(int source)
{
    if (source != OPEN_SOURCE_DATAVUE)
        return false;
    if (!datavueBrowser_) {
        datavueBrowser_ = std::make_unique<UIDatavueBrowserDialog>(browserListener_.get());
        datavueBrowser_->title = DATAVUE_BROWSER_TITLE;
    }
    datavueBrowser_->show();
    return true;
}

void MainScreenParts::showTool(MainTool tool)
{
    if (tool == MainTool::ManualOptimizer)
        showManualOptimizer();
}

void MainScreenParts::closeTools()
{
    if (manualOptimizer_ && manualOptimizer_->open)
        manualOptimizer_->close();
}

// ---- Manual optimizer ----

void MainScreenParts::showManualOptimizer()
{
    if (!renderView || !uiRoot)
        return;
    if (!manualOptimizer_)
        manualOptimizer_ = std::make_unique<UIManualOptimizer>(browserListener_.get(), uiRoot->session(), *renderView);
    manualOptimizer_->show();
}

// ---- Browsers ----

class MainScreenParts::BrowserListener final : public UIControl {
public:
    explicit BrowserListener(MainScreenParts& parts) : parts_(parts) { }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override
    {
        if (code == EVENT_CLOSED && sender && sender == parts_.datavueBrowser_.get())
            parts_.datavueBrowserClosed();
        return true;
    }
    // Never drawn nor touched: it only hears.
    UIControl* hitTest(int pointer, float x, float y) override { return nullptr; }
    void draw() override { }

private:
    MainScreenParts& parts_;
};

MainScreenParts::MainScreenParts() : browserListener_(std::make_unique<BrowserListener>(*this)) { }

// The browser goes before its listener (its thumbnail thread is stopped by its destructor).
MainScreenParts::~MainScreenParts()
{
    manualOptimizer_.reset();
    datavueBrowser_.reset();
}

// Issue 41's recents browser will remember the design opened from the database here.
static void addRecentDatavueDesign(int /*category*/, int /*index*/) { }

void MainScreenParts::datavueBrowserClosed()
{
    UIDatavueBrowserDialog& browser = *datavueBrowser_;
    if (!uiRoot)
        return;
    if (browser.parentChosen) {
        uiRoot->chooseDesignFile();
        return;
    }
    if (!browser.openChosen || browser.selectedRow < 0 || !currentDesign)
        return;
    const int category = browser.currentCategory;
    const int index = browser.selectedRow;
    // A failed load leaves the design as it was.
    if (category <= 0 || !browser.loadDesign(*currentDesign, unsigned(category), unsigned(index))) {
        uiRoot->showError("Error", "Failed to load selected design", "");
        return;
    }
    addRecentDatavueDesign(category, index);
    uiRoot->designLoadedWithoutFile();
}

// ---- Printing ----

void MainScreenParts::printDesignSheet(bool classic)
{
    print(classic ? PrintedDocument::CLASSIC_SHEET : PrintedDocument::MODERN_SHEET);
}

void MainScreenParts::printSizerChart() { print(PrintedDocument::SIZER_CHART); }

void MainScreenParts::print(PrintedDocument document)
{
    std::string errorLine;
    if (printDesign(document, seam<RenderPanelSeam>().getRefractiveIndex(), errorLine) || !uiRoot)
        return;
    printErrorLine_ = errorLine;
    uiRoot->showError("Error", "Could not save file", printErrorLine_.c_str());
}

// ---- The design view's neighbours ----

void MainScreenNeighbours::selectRowsOfTier(int tierId)
{
    selectedTierId_ = tierId;
    if (!instructionsView || !currentDesign)
        return;
    const std::vector<InstructionRow>& rows = instructionsView->rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int t = rows[r].tierIndex;
        if (t >= 0 && std::size_t(t) < currentDesign->tiers.size() && currentDesign->tiers[std::size_t(t)].id == tierId)
            instructionsView->selectRow(int(r));
    }
}

int MainScreenNeighbours::selectedRowTierIndex() const
{
    if (instructionsView)
        return instructionsView->selectedTierIndex();
    if (!currentDesign || selectedTierId_ < 0)
        return -1;
    for (std::size_t i = 0; i < currentDesign->tiers.size(); ++i)
        if (currentDesign->tiers[i].id == selectedTierId_)
            return int(i);
    return -1;
}

UIControl* MainScreenNeighbours::renderPanel() const { return renderView; }

void MainScreenNeighbours::setMastDepthSlider(double depth)
{
    if (mastView && mastView->depthSlider)
        mastView->depthSlider->setValue(float(depth));
}
