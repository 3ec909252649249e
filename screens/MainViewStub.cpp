// The part of the main screen that the instructions list uses (see MainView.h).
#include "core/geometry/CutCalculator.h"
#include "screens/MainView.h"

MainView* uiRoot = nullptr;

MainView::MainView()
{
    uiRoot = this;
    // A design or calculators that exist already are kept, so a caller may prepare its own before
    // building the view.
    if (!currentDesign)
        currentDesign = new Design();
    if (!basicCutCalculator)
        createCutCalculators();
}

MainView::~MainView() { uiRoot = nullptr; }

// Keeps just the latest snapshot while the counter grows, so repeated undos restore the same
// tiers.
void MainView::pushUndo()
{
    ++undoRing.head;
    lastSnapshot_ = std::make_unique<Design>(*currentDesign);
}

void MainView::undo()
{
    if (!lastSnapshot_)
        return;
    currentDesign->tiers = lastSnapshot_->tiers;
    currentDesign->rebuildFromCutsLocked(false);
}

bool MainView::onKey(KeyCode key)
{
    if (key == KEY_ESCAPE && editedTierIndex != -1) {
        undo();
        editedTierIndex = -1;
    }
    return true;
}
