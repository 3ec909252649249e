#pragma once
// What the main screen asks of the parts above the screens (the render panel's layout and reset,
// the tools, browsers, printers and the game): a seam (core/model/Seam.h). The main view makes
// each call once and does not reach the part itself; its own views it reaches itself.
// One implementation answers every call, `MainScreenParts` (app/MainScreenParts.cpp, which sees
// every library), installed by app/AppSeams.cpp; each new screen adds its lines there. The
// default of every call does nothing (the main view's tests without the parts above screens/).
// mainViewParts() never returns null. UI thread only.
#include <string>

#include "core/model/Seam.h"

class UIControl;

// The views shown: the ticked item of the View menu.
enum ViewMode : int { VIEW_MODE_ALL = 0, VIEW_MODE_INSTRUCTIONS = 1, VIEW_MODE_DESIGN = 2, VIEW_MODE_RENDER = 3 };

// The tools the menus and keys open that live above screens/ (the preferences, the notes editor
// and the cutting assistant are the main view's own, shown by it).
enum class MainTool {
    TiltPerformance,
    ManualOptimizer,
    YieldCalculator,
    LightPathViewer,
    FallingGemGame,
};

// The titles the browsers get from the main view (the design file browser lists names with their
// extensions).
constexpr const char* DESIGN_FILE_BROWSER_TITLE = "Select a gem design (.lpz .gem .asc)";
constexpr const char* DATAVUE_BROWSER_TITLE = "Select a gem design";
constexpr const char* RECENTS_BROWSER_TITLE = "Select a recent gem design";

class MainViewParts {
public:
    // The base itself is the do-nothing default.
    using Default = MainViewParts;
    virtual ~MainViewParts() = default;

    // ---- The render panel (render/, above the screens) ----
    // Its visibility and layout in a view mode: beside the design view (its inset while that
    // view is expanded), alone in its full layout, hidden behind the instructions alone.
    virtual void applyViewMode(int mode) { }
    // The mode its expand button asks for: -1 when the sender is not the panel.
    virtual int expandRequest(UIControl* sender, int currentMode) { return -1; }
    // Its layout, in its place among the views' (after the design view's).
    virtual void layoutRenderPanel() { }
    // After a design is replaced: the panel back to its start.
    virtual void resetRenderPanel() { }
    // After a design is loaded: the panel takes the design's material and lighting model.
    virtual void designLoaded() { }

    // ---- Dialogs and tools ----
    virtual void showTool(MainTool tool) { }
    // After the views' layouts and resets: the tools that follow them (the manual optimizer).
    virtual void layoutTools() { }
    virtual void resetTools() { }
    // Closes the tools the main view does not own (the manual optimizer) when open; the main view
    // closes its cutting assistant itself.
    virtual void closeTools() { }
    // The design file browser, the DataVue browser or the recents browser (OpenSource); false
    // when that browser does not exist, so the caller uses the file dialog.
    virtual bool showBrowser(int source) { return false; }
    virtual void addRecentFile(const std::string& path) { }

    // ---- Printing ----
    virtual void printDesignSheet(bool classic) { }
    virtual void printSizerChart() { }
};

// seam<MainViewParts>() by its own name.
inline MainViewParts& mainViewParts() { return seam<MainViewParts>(); }
