#pragma once
// The program's answer to what the main screen asks of the parts above the screens (the seam of
// screens/MainViewParts.h). The app library sees every library, so this reaches the render panel
// (through the read-only pointer the main view sets) and the later screens: the tools, the
// browsers, the printing and the game each add their lines here, in the section of their call.
// Every tool is handed the one render-panel interface of the main screen (`renderPanel()`).
//
// One MainScreenParts serves one main screen: made after it (app/MainScreen.cpp) and freed before
// it, so every tool it builds is made over that screen and its render panel and never outlives
// them. Installed by installSeams (app/AppSeams.cpp); every call is safe while a view does not
// exist. UI thread only.
#include <memory>
#include <string>

#include "print/DesignSheets.h"
#include "screens/MainViewParts.h"
#include "ui/RenderPanel.h"

class FallingGemEasterEgg;
class UIDatavueBrowserDialog;
class UITiltPerformanceDialog;
class UIYieldCalculatorDialog;
class UIGemBrowserDialog;
class UIRecentsBrowserDialog;
class UILightrayViewer;
class UIManualOptimizer;

class MainScreenParts : public MainViewParts {
public:
    MainScreenParts();
    ~MainScreenParts() override;
    MainScreenParts(const MainScreenParts&) = delete;
    MainScreenParts& operator=(const MainScreenParts&) = delete;

    // ---- The render panel ----
    void applyViewMode(int mode) override;
    int expandRequest(UIControl* sender, int currentMode) override;
    void layoutRenderPanel() override;
    void resetRenderPanel() override;
    void designLoaded() override;
    // The main screen's render panel as every tool and the print commands are handed it; without
    // one (a screen made without a panel), the stand-in of the current design.
    RenderPanel& renderPanel();

    // ---- Dialogs and tools ----
    // The design file browser (built on its first show, with DESIGN_FILE_BROWSER_TITLE and its
    // extensions shown), the DataVue browser (DATAVUE_BROWSER_TITLE) and the recents browser; the
    // others answer false.
    bool showBrowser(int source) override;
    // The file opened or saved goes to the top of the recents.
    void addRecentFile(const std::string& path) override;

    // Tools > "Tilt Performance", the size and yield calculator, the light path viewer, the
    // manual optimizer (built with the render panel on its first show; nothing without a panel)
    // and the falling-gem game.
    void showTool(MainTool tool) override;
    void layoutTools() override;
    void resetTools() override;
    void closeTools() override;

    // ---- Tilt performance ----
    // The dialog over the render panel (built on its first show); nothing without a panel.
    // Null until its first show.
    UITiltPerformanceDialog* tiltDialog() const { return tiltDialog_.get(); }
    // Frees the tool dialogs whose threads use the ray-trace engine (their threads stopped and
    // waited for): at exit, before the render panel stops the engine.
    void deleteToolDialogs();

    // ---- Size and yield calculator ----
    // Built on its first show, its material picked by the render panel's refractive index.
    // Null until its first show.
    UIYieldCalculatorDialog* yieldCalculator() const { return yieldCalculator_.get(); }

    // ---- The game ----
    // MainTool::FallingGemGame: the falling-gem game, built on its first show and shown.
    // Null until its first show.
    FallingGemEasterEgg* fallingGemGame() const { return fallingGemGame_.get(); }

    // ---- Browsers ----
    // Null until its first show.
    UIDatavueBrowserDialog* datavueBrowser() const { return datavueBrowser_.get(); }
    UIGemBrowserDialog* designFileBrowser() const { return designFileBrowser_.get(); }
    // Built on first need, after the DataVue browser it checks its DataVue entries with, with
    // RECENTS_BROWSER_TITLE.
    UIRecentsBrowserDialog& recentsBrowser();

    // ---- Light path viewer ----
    // Null until its first show.
    UILightrayViewer* lightPathViewer() const { return lightPathViewer_.get(); }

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
    UIDatavueBrowserDialog& datavueBrowserMade();
    // The recents browser's close: the chooser after "[parent]", else the chosen entry loaded,
    // re-stamped and saved; a failed load shows the error.
    void recentsBrowserClosed();
    void addRecentDatavueDesign(int category, int index);

    std::unique_ptr<BrowserListener> browserListener_;
    std::unique_ptr<UIDatavueBrowserDialog> datavueBrowser_;
    std::unique_ptr<UITiltPerformanceDialog> tiltDialog_;
    void showTiltPerformance();

    // Over the main view, with the render panel's index and bounce limit.
    void showLightPathViewer();
    std::unique_ptr<UILightrayViewer> lightPathViewer_;

    std::unique_ptr<UIYieldCalculatorDialog> yieldCalculator_;
    void showYieldCalculator();

    // What the design file browser's close asks: the chosen file opened, or the recents or the
    // DataVue browser shown in its place.
    void designFileBrowserClosed();
    std::unique_ptr<UIGemBrowserDialog> designFileBrowser_;
    std::unique_ptr<UIRecentsBrowserDialog> recentsBrowser_;

    std::unique_ptr<FallingGemEasterEgg> fallingGemGame_;
    void showFallingGemGame();

    // ---- Manual optimizer ----
public:
    // Null until its first show.
    UIManualOptimizer* manualOptimizer() const { return manualOptimizer_.get(); }

private:
    void showManualOptimizer();
    std::unique_ptr<UIManualOptimizer> manualOptimizer_;

    // Whether the main screen has a render panel (the tilt sweep and the optimizer need one).
    bool hasRenderPanel() const;
    RenderPanel::CurrentDesign noPanel_;

    void print(PrintedDocument document);
    // The error dialog shows this line by its pointer: it lives as long as the parts.
    std::string printErrorLine_;
};

// Starts the animated change of the render panel's layout; nothing without a panel. Only
// tests/app/RenderPanelWiringTest.cpp calls it: the main view's View menu and expand button go
// through MainViewParts::applyViewMode.
void setRenderPanelLayout(bool full);
