#include "app/AppSeams.h"

#include "core/draw/LapPlaneDraw.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "ui/DocumentState.h"
#include "screens/MainView.h"
#include "screens/MastView.h"
#include "ui/Texture.h"

namespace {

// The program's own implementations; they live as long as the program.
CachedTextureBinding textureBinding;
GlLapPlaneDrawing lapPlaneDrawing;
DocumentStateGlobals documentState;

// The main view's answers; they reach nothing while no main view exists.
class MainViewCutEdit final : public CutEditSeam {
public:
    int editedTierIndex() const override { return uiRoot ? uiRoot->editedTierIndex : -1; }
    const Design* tierEditBackup() const override { return uiRoot ? uiRoot->tierEditBackup.get() : nullptr; }
};

class MainViewNewerVersionWarning final : public NewerVersionWarningSeam {
public:
    void showNewerVersionWarning() override
    {
        if (uiRoot)
            uiRoot->showNewerVersionWarning();
    }
};

MainViewCutEdit cutEdit;
MainViewNewerVersionWarning newerVersionWarning;

} // namespace

void installSeams()
{
    setSeam<TextureBindingSeam>(&textureBinding);
    setSeam<LapPlaneDrawingSeam>(&lapPlaneDrawing);
    // A new start begins a new design.
    designModified = false;
    currentDesignPath.clear();
    setSeam<DocumentStateSeam>(&documentState);
    if (mastView)
        setSeam<MastPanelSeam>(&mastView->link);
}

void removeSeams()
{
    setSeam<MastPanelSeam>(nullptr);
    setSeam<NewerVersionWarningSeam>(nullptr);
    setSeam<CutEditSeam>(nullptr);
    setSeam<DocumentStateSeam>(nullptr);
    setSeam<LapPlaneDrawingSeam>(nullptr);
    setSeam<TextureBindingSeam>(nullptr);
}
