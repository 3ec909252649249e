#pragma once
// What the main screen asks of its views, tools, browsers, printers and the game: a seam
// (core/model/Seam.h). The main view makes each call once and does not reach the part itself.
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

    // ---- Mast panel ----
    // MastView::mode (MastMode); 0 without a panel.
    virtual int mastMode() { return 0; }
    virtual void setMastMode(int mode, bool flash) { }
    // MastView::resetTool; with the angle reset it is the reset after a load.
    virtual void resetMastTool(bool resetAngle) { }

    // ---- Views ----
    // Visibility and expanded layouts of a view mode (index wheel and mast are always shown).
    virtual void applyViewMode(int mode) { }
    // What the index wheel asks when its arbitrary list opens: the instructions shown alone give
    // way to all the views (the main view's mode; nothing in the other modes).
    virtual void showAllViewsInsteadOfInstructions() { }
    // The mode an expand button asks for: -1 when the sender is none of the views.
    virtual int expandRequest(UIControl* sender, int currentMode) { return -1; }
    // Every view's layout, in the order of the views, then the instruction rows rebuilt.
    virtual void layoutViews() { }
    // After a design is replaced: index wheel, instructions, render panel, manual optimizer and
    // design view back to their start.
    virtual void resetViews() { }
    // After a design is loaded: the index wheel takes its settings, the render panel its material.
    virtual void designLoaded() { }
    // The render panel's re-render flag.
    virtual void requestRender() { }
    // InstructionsView::deleteTier while the list is shown.
    virtual void deleteSelectedTier() { }
    // The list's selected row becomes -1 and its note field hides (when the list allows it).
    virtual void clearListSelection() { }
    // DesignView::markerFade: the design view shows the lap planes and fades them from this value
    // (the index wheel sets 2 after every change of an index value).
    virtual void setMarkerFade(float fade) { }

    // ---- Dialogs and tools ----
    virtual void showTool(MainTool tool) { }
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
