#include "app/AppSeams.h"

#include "core/draw/LapPlaneDraw.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "screens/MainView.h"
#include "screens/MastView.h"
#include "ui/DocumentState.h"
#include "ui/Texture.h"

namespace {

// The program's own implementations; they live as long as the program.
CachedTextureBinding textureBinding;
GlLapPlaneDrawing lapPlaneDrawing;
DocumentStateRecord documentState;

// The main screen's tier re-cut, for every preview of the calculators.
class MainScreenCutEdit final : public CutEditSeam {
public:
    int editedTierIndex() const override { return uiRoot ? uiRoot->editedTierIndex : -1; }
    const Design* tierEditBackup() const override { return uiRoot ? uiRoot->tierEditBackup.get() : nullptr; }
} cutEdit;

// A design file newer than the program: the main screen's warning.
class MainScreenVersionWarning final : public NewerVersionWarningSeam {
public:
    void showNewerVersionWarning() override
    {
        if (uiRoot)
            uiRoot->showNewerVersionWarning();
    }
} versionWarning;

} // namespace

void installSeams()
{
    setSeam<TextureBindingSeam>(&textureBinding);
    setSeam<LapPlaneDrawingSeam>(&lapPlaneDrawing);
    // A new start begins a new design.
    documentState.setDesignModified(false);
    documentState.setDesignPath("");
    setSeam<DocumentStateSeam>(&documentState);
    setSeam<CutEditSeam>(&cutEdit);
    setSeam<NewerVersionWarningSeam>(&versionWarning);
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
