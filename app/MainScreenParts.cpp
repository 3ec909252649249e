#include "app/MainScreenParts.h"

#include "core/model/Design.h"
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
    if (designView)
        designView->resetView();
}

void MainScreenParts::designLoaded()
{
    if (indexWheelView)
        indexWheelView->syncFromDesign();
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

void MainScreenNeighbours::setMastDepthSlider(double depth)
{
    if (mastView && mastView->depthSlider)
        mastView->depthSlider->setValue(float(depth));
}
