#pragma once
// What the editing screens ask of the render panel. Implemented by the render panel
// (`RenderView`) once it exists; called by the notes editor. Default: the current design's own
// render refractive index (1.54 without a design). UI thread only.
#include "core/model/Design.h"
#include "core/model/Seam.h"

class RenderPanelSeam {
public:
    class CurrentDesign;
    using Default = CurrentDesign;
    virtual ~RenderPanelSeam() = default;
    // `RenderView::getRefractiveIndex`: the refractive index the panel renders with.
    virtual float getRefractiveIndex() = 0;
};

class RenderPanelSeam::CurrentDesign final : public RenderPanelSeam {
public:
    float getRefractiveIndex() override
    {
        return currentDesign ? currentDesign->renderInfo.refractiveIndex : DesignRenderInfo().refractiveIndex;
    }
};
