#pragma once
// What the design view needs of its neighbours on the main screen (the form of every seam:
// core/model/Seam.h): the instructions list and the mast panel are screens of their own, built
// beside it; the render panel's small image takes input in the view's corner. UI thread only.
#include "core/model/Seam.h"

class UIControl;

// Called by the design view; tests install fakes. Implemented for the program by
// `MainScreenNeighbours` (app/MainScreenParts.h): the instructions list, the mast panel and the
// render panel the main view owns. Installed by app/AppSeams.cpp. Default: no neighbours (no
// rows, no slider, no panel).
class DesignViewNeighboursSeam {
public:
    class None;
    using Default = None;
    virtual ~DesignViewNeighboursSeam() = default;
    // `InstructionsView::selectRow` of every row whose tier has this id.
    virtual void selectRowsOfTier(int tierId) = 0;
    // The tier index of the list's selected row; -1 without one.
    virtual int selectedRowTierIndex() const = 0;
    // `MastView::depthSlider` set to the value (its listener hears it).
    virtual void setMastDepthSlider(double depth) = 0;
    // The render panel, the target of the view's bottom-left corner; null without one.
    virtual UIControl* renderPanel() const = 0;
};

class DesignViewNeighboursSeam::None final : public DesignViewNeighboursSeam {
public:
    void selectRowsOfTier(int) override { }
    int selectedRowTierIndex() const override { return -1; }
    void setMastDepthSlider(double) override { }
    UIControl* renderPanel() const override { return nullptr; }
};
