#pragma once
// What the main screen asks of the views, tools, browsers, printers and the game that are built
// on top of it: a seam (core/model/Seam.h). Each screen overrides the calls it answers; the
// default of every call does nothing (a menu item of a screen not yet there is then harmless).
// Installed by app/AppSeams.cpp; mainViewParts() never returns null. UI thread only.
#include <string>

#include "core/model/Seam.h"

class UIControl;

// The dialogs the menus open.
enum class MainTool {
    Preferences,
    NotesEditor,
    TiltPerformance,
    ManualOptimizer,
    YieldCalculator,
    LightPathViewer,
    CuttingAssistant,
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
    // MastView::mode (MastMode); 0 without a panel. By default these reach `mastView` while it
    // exists (screens/MastView.cpp).
    virtual int mastMode();
    virtual void setMastMode(int mode, bool flash);
    // MastView::resetTool; with the angle reset it is the reset after a load.
    virtual void resetMastTool(bool resetAngle);

    // ---- Views ----
    // Visibility and expanded layouts of a view mode (index wheel and mast are always shown).
    virtual void applyViewMode(int mode) { }
    // The mode an expand button asks for: -1 when the sender is none of the views.
    virtual int expandRequest(UIControl* sender, int currentMode) { return -1; }
    // Every view's layout, the instruction rows rebuilt, the tools told.
    virtual void layoutViews() { }
    // After a design is replaced: index wheel, instructions, design view, render panel and
    // manual optimizer back to their start.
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
    // (the index wheel sets 2 after every change of an index value). By default it reaches
    // `designView` while it exists (screens/DesignView.cpp).
    virtual void setMarkerFade(float fade);

    // ---- Dialogs and tools ----
    virtual void showTool(MainTool tool) { }
    // Closes the manual optimizer, then the cutting assistant, when open.
    virtual void closeTools() { }
    // The design file browser, the DataVue browser or the recents browser (OpenSource); false
    // when that browser does not exist, so the caller uses the file dialog.
    virtual bool showBrowser(int source) { return false; }
    virtual void addRecentFile(const std::string& path) { }

    // ---- Printing ----
    virtual void printDesignSheet(bool classic) { }
    virtual void printSizerChart() { }
};

// seam<MainViewParts>() and setSeam<MainViewParts>() by their own names.
inline MainViewParts& mainViewParts() { return seam<MainViewParts>(); }
inline void setMainViewParts(MainViewParts* parts) { setSeam<MainViewParts>(parts); }
