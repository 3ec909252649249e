#pragma once
// What the editing screens ask of the render panel, declared below both so that neither reaches
// the other. Implemented by the render panel (`RenderView`) while it exists; called by the notes
// editor and the preferences, and handed to the size and yield calculator. Default: the current
// design's own render refractive index (1.54 without a design); no background to set. UI thread
// only.
#include "core/model/Design.h"
#include "core/model/Seam.h"
#include "ui/HsvColor.h"

class RenderPanelSeam {
public:
    class CurrentDesign;
    using Default = CurrentDesign;
    virtual ~RenderPanelSeam() = default;
    // `RenderView::getRefractiveIndex`: the refractive index the panel renders with.
    virtual float getRefractiveIndex() = 0;
    // `RenderView::setBackgroundColor`: the render's background (a new render follows).
    virtual void setBackgroundColor(const RgbaColor& colour) { }
};

class RenderPanelSeam::CurrentDesign final : public RenderPanelSeam {
public:
    float getRefractiveIndex() override
    {
        return currentDesign ? currentDesign->renderInfo.refractiveIndex : DesignRenderInfo().refractiveIndex;
    }
};
