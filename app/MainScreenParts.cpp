#include "app/MainScreenParts.h"

#include "browse/UIDatavueBrowserDialog.h"
#include "browse/UIGemBrowserDialog.h"
#include "browse/UIRecentsBrowserDialog.h"
#include "core/model/Design.h"
#include "games/FallingGemEasterEgg.h"
#include "render/RenderView.h"
#include "render/UILightrayViewer.h"
#include "render/UIManualOptimizer.h"
#include "render/UITiltPerformanceDialog.h"
#include "render/UIYieldCalculatorDialog.h"
#include "screens/MainView.h"
#include "ui/DocumentState.h"

// ---- The render panel ----

RenderPanel& MainScreenParts::renderPanel()
{
    RenderPanel* panel = uiRoot ? uiRoot->views().render : nullptr;
    return panel ? *panel : noPanel_;
}

bool MainScreenParts::hasRenderPanel() const { return uiRoot && uiRoot->views().render; }

// Beside the design view, its inset while it is expanded, or alone in its full layout.
void MainScreenParts::applyViewMode(int mode)
{
    if (renderView) {
        renderView->visible = mode == VIEW_MODE_INSTRUCTIONS ? 0 : 1;
        renderView->setFullLayout(mode == VIEW_MODE_RENDER);
    }
}

void MainScreenParts::layoutRenderPanel()
{
    if (renderView)
        renderView->layout();
}

void MainScreenParts::resetRenderPanel()
{
    if (renderView)
        renderView->reset();
}

void MainScreenParts::designLoaded()
{
    if (renderView && currentDesign) {
        renderView->selectDesignMaterial(currentDesign->renderInfo);
        renderView->selectLightingModelNamed(currentDesign->renderInfo.lightingModel);
    }
}

// The panel's expand button: back to all the views from its full layout, else the render alone.
int MainScreenParts::expandRequest(UIControl* sender, int currentMode)
{
    if (!sender || sender != renderView)
        return -1;
    return renderView->fullLayout ? VIEW_MODE_ALL : VIEW_MODE_RENDER;
}

void setRenderPanelLayout(bool full)
{
    if (renderView)
        renderView->setFullLayout(full);
}

// ---- Dialogs and tools ----

bool MainScreenParts::showBrowser(int source)
{
    if (source == OPEN_SOURCE_FILE) {
        if (!designFileBrowser_) {
            designFileBrowser_ = std::make_unique<UIGemBrowserDialog>(browserListener_.get());
            designFileBrowser_->title = DESIGN_FILE_BROWSER_TITLE;
            designFileBrowser_->showExtensions = true;
        }
        designFileBrowser_->show();
        return true;
    }
    if (source == OPEN_SOURCE_RECENTS) {
        recentsBrowser().show();
        return true;
    }
    if (source != OPEN_SOURCE_DATAVUE)
        return false;
    datavueBrowserMade().show();
    return true;
}

UIDatavueBrowserDialog& MainScreenParts::datavueBrowserMade()
{
    if (!datavueBrowser_) {
        datavueBrowser_ = std::make_unique<UIDatavueBrowserDialog>(browserListener_.get());
        datavueBrowser_->title = DATAVUE_BROWSER_TITLE;
    }
    return *datavueBrowser_;
}

// Each tool as MainTool names it (the main view shows the dialogs it owns itself).
void MainScreenParts::showTool(MainTool tool)
{
    if (tool == MainTool::TiltPerformance)
        showTiltPerformance();
    else if (tool == MainTool::YieldCalculator)
        showYieldCalculator();
    else if (tool == MainTool::LightPathViewer)
        showLightPathViewer();
    else if (tool == MainTool::ManualOptimizer)
        showManualOptimizer();
    else if (tool == MainTool::FallingGemGame)
        showFallingGemGame();
}

// ---- Tilt performance ----

void MainScreenParts::showTiltPerformance()
{
    if (!hasRenderPanel())
        return;
    if (!tiltDialog_)
        tiltDialog_ = std::make_unique<UITiltPerformanceDialog>(browserListener_.get(), renderPanel());
    tiltDialog_->show();
}

void MainScreenParts::deleteToolDialogs() { tiltDialog_.reset(); }

// ---- Size and yield calculator ----

void MainScreenParts::showYieldCalculator()
{
    // The main screen needs nothing when it closes: no listener.
    if (!yieldCalculator_)
        yieldCalculator_ = std::make_unique<UIYieldCalculatorDialog>(nullptr, renderPanel());
    yieldCalculator_->show();
}

// ---- The game ----

void MainScreenParts::showFallingGemGame()
{
    if (!fallingGemGame_)
        fallingGemGame_ = std::make_unique<FallingGemEasterEgg>(uiRoot, renderPanel());
    fallingGemGame_->show();
}

void MainScreenParts::closeTools()
{
    if (manualOptimizer_ && manualOptimizer_->open)
        manualOptimizer_->close();
}

// ---- Manual optimizer ----

void MainScreenParts::layoutTools()
{
    if (manualOptimizer_)
        manualOptimizer_->layoutChanged();
}

void MainScreenParts::resetTools()
{
    if (manualOptimizer_)
        manualOptimizer_->reset();
}

void MainScreenParts::showManualOptimizer()
{
    if (!hasRenderPanel())
        return;
    if (!manualOptimizer_)
        manualOptimizer_ =
            std::make_unique<UIManualOptimizer>(browserListener_.get(), uiRoot->session(), renderPanel());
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
        if (code == EVENT_CLOSED && sender && sender == parts_.designFileBrowser_.get())
            parts_.designFileBrowserClosed();
        if (code == EVENT_CLOSED && sender && sender == parts_.recentsBrowser_.get())
            parts_.recentsBrowserClosed();
        return true;
    }
    // Never drawn nor touched: it only hears.
    UIControl* hitTest(int pointer, float x, float y) override { return nullptr; }
    void draw() override { }

private:
    MainScreenParts& parts_;
};

MainScreenParts::MainScreenParts() : browserListener_(std::make_unique<BrowserListener>(*this)) { }

// The browsers go before their listener (their threads are stopped by their destructors); the
// recents browser first, as it reads the DataVue browser's database.
MainScreenParts::~MainScreenParts()
{
    tiltDialog_.reset();
    recentsBrowser_.reset();
    datavueBrowser_.reset();
    designFileBrowser_.reset();
    lightPathViewer_.reset();
    manualOptimizer_.reset();
}

// The design opened from the database, by its index name.
void MainScreenParts::addRecentDatavueDesign(int category, int index)
{
    const UIDatavueBrowserDialog& browser = *datavueBrowser_;
    const bool listed = index >= 0 && std::size_t(index) < browser.rows.size();
    recentsBrowser().addRecentDatavueDesign(listed ? browser.rows[std::size_t(index)].title : std::string(), category,
                                            index);
}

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
    // The recents hear of the design before the screen starts again with it.
    uiRoot->openDesignWithoutFile([&](Design& design) {
        if (category <= 0 || !browser.loadDesign(design, unsigned(category), unsigned(index)))
            return false;
        addRecentDatavueDesign(category, index);
        return true;
    });
}

// The design file browser: "Open" opens the file (the main view adds it to the recents); a tab
// shows its browser instead (should the recents browser not show, the design file browser stays
// open where it was).
void MainScreenParts::designFileBrowserClosed()
{
    UIGemBrowserDialog& browser = *designFileBrowser_;
    if (!uiRoot)
        return;
    switch (browser.handOver) {
    case UIGemBrowserDialog::HandOver::DATAVUE:
        uiRoot->openSource = OPEN_SOURCE_DATAVUE;
        showBrowser(OPEN_SOURCE_DATAVUE);
        return;
    case UIGemBrowserDialog::HandOver::RECENTS:
        uiRoot->openSource = OPEN_SOURCE_RECENTS;
        if (!showBrowser(OPEN_SOURCE_RECENTS)) {
            uiRoot->openSource = OPEN_SOURCE_FILE;
            browser.show();
        }
        return;
    case UIGemBrowserDialog::HandOver::NONE: break;
    }
    if (browser.openChosen && browser.selectedRow >= 0)
        uiRoot->openDesign(browser.getSelectedPath());
}

// ---- The recents ----

UIRecentsBrowserDialog& MainScreenParts::recentsBrowser()
{
    if (!recentsBrowser_) {
        recentsBrowser_ = std::make_unique<UIRecentsBrowserDialog>(browserListener_.get(), &datavueBrowserMade());
        recentsBrowser_->title = RECENTS_BROWSER_TITLE;
    }
    return *recentsBrowser_;
}

void MainScreenParts::addRecentFile(const std::string& path) { recentsBrowser().addRecentFile(path); }

void MainScreenParts::recentsBrowserClosed()
{
    UIRecentsBrowserDialog& browser = *recentsBrowser_;
    if (!uiRoot)
        return;
    if (browser.parentChosen) {
        uiRoot->chooseDesignFile();
        return;
    }
    const int chosen = browser.selectedEntry;
    if (!browser.openChosen || chosen < 0 || std::size_t(chosen) >= browser.entries.size() || !currentDesign)
        return;
    // The list changes below: the summary thread must have ended.
    browser.stopSummaries();
    const RecentEntry entry = browser.entries[std::size_t(chosen)];
    // The same stone as File > "Open..." makes of the file; a DataVue entry as its browser does.
    const bool opened =
        entry.kind == RECENT_FILE
            ? uiRoot->openDesign(entry.path, MainView::PickedFrom::Recents)
            : uiRoot->openDesignWithoutFile([&](Design& design) {
                  return datavueBrowser_ &&
                         datavueBrowser_->loadDesign(design, unsigned(entry.category), unsigned(entry.index));
              });
    if (opened)
        browser.restampAndSave(chosen);
}

// ---- Light path viewer ----

void MainScreenParts::showLightPathViewer()
{
    if (!uiRoot || !currentDesign)
        return;
    // The main view hears the keys the viewer passes on (Ctrl+S saves under it).
    if (!lightPathViewer_)
        lightPathViewer_ = std::make_unique<UILightrayViewer>(uiRoot, renderPanel());
    lightPathViewer_->show();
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
    if (printDesign(document, renderPanel().getRefractiveIndex(), errorLine) || !uiRoot)
        return;
    printErrorLine_ = errorLine;
    uiRoot->showError("Error", "Could not save file", printErrorLine_.c_str());
}
