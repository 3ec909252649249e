#pragma once
// The views of the main screen as each of them reaches its neighbours: one record, which the main
// view fills in `MainView::createViews` as it builds each view, in the screen's order (index
// wheel, instructions, design view, render panel, mast panel), and empties as it deletes them.
// Every view, and the preferences that the main view builds before them, is handed the record by
// reference in its constructor and reads a neighbour from it when it needs one: a view built
// before a neighbour reaches it once it exists. A field is null while its view does not exist
// (the render panel's in a screen made without one). The main view's record is also what the
// read-only view globals show (`instructionsView`, ...: screens/MainView.cpp), so there is one
// main screen at a time. UI thread only.
class DesignView;
class IndexWheelView;
class InstructionsView;
class MastView;
class RenderPanel;
class UIControl;

// What a view asks of the main view itself: the view mode, which the main view owns, and the
// tools it shows over the screen.
class ScreenOwner {
public:
    virtual ~ScreenOwner() = default;
    // The instructions shown alone give way to all the views; nothing in the other modes.
    virtual void showAllViewsInsteadOfInstructions() = 0;
    // The falling-gem game over the screen, as the main view's hidden keys open it.
    virtual void showFallingGemGame() = 0;
};

struct ScreenViews {
    ScreenOwner* screen = nullptr;
    IndexWheelView* indexWheel = nullptr;
    InstructionsView* instructions = nullptr;
    DesignView* design = nullptr;
    // The render panel as a control (the design view's corner passes input to it while that view
    // is expanded) and as the tools see it (ui/RenderPanel.h): the same object.
    UIControl* renderControl = nullptr;
    RenderPanel* render = nullptr;
    MastView* mast = nullptr;
};
