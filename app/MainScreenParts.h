#pragma once
// The program's answers to what the main screen and its design view ask of the other parts of the
// screen (the seams of screens/MainViewParts.h and screens/DesignViewSeams.h). The app library sees
// every library, so these reach the views the main view owns (through the read-only pointers it
// sets) and, as each later screen lands, that screen: the render panel, the tools, the browsers,
// the printing and the game each add their lines here, in the section of their call. Installed by
// installSeams (app/AppSeams.cpp); every call is safe while a view does not exist. UI thread only.
#include <memory>
#include <string>

#include "print/DesignSheets.h"
#include "screens/DesignViewSeams.h"
#include "screens/MainViewParts.h"

class UIDatavueBrowserDialog;
class UIManualOptimizer;

class MainScreenParts : public MainViewParts {
public:
    MainScreenParts();
    ~MainScreenParts() override;
    MainScreenParts(const MainScreenParts&) = delete;
    MainScreenParts& operator=(const MainScreenParts&) = delete;

    // ---- Mast panel ----
    int mastMode() override;
    void setMastMode(int mode, bool flash) override;
    void resetMastTool(bool resetAngle) override;

    // ---- Views ----
    void applyViewMode(int mode) override;
    void showAllViewsInsteadOfInstructions() override;
    void layoutViews() override;
    void resetViews() override;
    void designLoaded() override;
    void requestRender() override;
    int expandRequest(UIControl* sender, int currentMode) override;
    void deleteSelectedTier() override;
    void clearListSelection() override;
    void setMarkerFade(float fade) override;

    // ---- Dialogs and tools ----
    // MainTool::ManualOptimizer opens the manual optimizer (built with the render panel on its
    // first show; nothing without a panel).
    void showTool(MainTool tool) override;
    void closeTools() override;
    // The DataVue browser (built on its first show, with DATAVUE_BROWSER_TITLE); no other
    // browser exists yet, so the others answer false.
    bool showBrowser(int source) override;

    // ---- Browsers ----
    // Null until its first show.
    UIDatavueBrowserDialog* datavueBrowser() const { return datavueBrowser_.get(); }

    // ---- Printing ----
    // The sheet or chart of currentDesign, at the render panel's refractive index, saved into the
    // documents root and opened; when no file could be saved, the main view shows why.
    void printDesignSheet(bool classic) override;
    void printSizerChart() override;

private:
    // Hears the browsers' EVENT_CLOSED (the main view knows only its own dialogs).
    class BrowserListener;
    // What the DataVue browser's close asks of the main screen: the design file chooser after
    // "[parent]", the chosen design loaded after "Open" or a double click.
    void datavueBrowserClosed();

    std::unique_ptr<BrowserListener> browserListener_;
    std::unique_ptr<UIDatavueBrowserDialog> datavueBrowser_;

    // ---- Manual optimizer ----
public:
    // Null until its first show.
    UIManualOptimizer* manualOptimizer() const { return manualOptimizer_.get(); }

private:
    void showManualOptimizer();
    std::unique_ptr<UIManualOptimizer> manualOptimizer_;

    void print(PrintedDocument document);
    // The error dialog shows this line by its pointer: it lives as long as the parts.
    std::string printErrorLine_;
};

// The design view's neighbours: the instructions list (without one, the tier last selected is
// remembered, so that a tapped tier is still drawn selected), the mast panel and the render panel
// (the inset the expanded design view forwards to).
class MainScreenNeighbours final : public DesignViewNeighboursSeam {
public:
    void selectRowsOfTier(int tierId) override;
    int selectedRowTierIndex() const override;
    void setMastDepthSlider(double depth) override;
    UIControl* renderPanel() const override;

private:
    int selectedTierId_ = -1;
};
