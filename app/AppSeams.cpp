#include "app/AppSeams.h"

#include <memory>

#include "app/MainScreen.h"
#include "app/MainScreenParts.h"
#include "core/draw/LapPlaneDraw.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "render/RenderView.h"
#include "render/RenderViewSeams.h"
#include "screens/IndexWheelView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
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
    int editedTierIndex() const override { return uiRoot ? uiRoot->session().editedTierIndex : -1; }
    const Design* tierEditBackup() const override { return uiRoot ? uiRoot->session().tierEditBackup.get() : nullptr; }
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

// What the design files store of the index settings: the index wheel's start index, symmetry
// and mirror for the design on screen; any other design keeps its own.
class MainScreenWriteSettings final : public DesignWriteSettingsSeam {
public:
    DesignWriteSettings settingsFor(const Design& design) const override
    {
        DesignWriteSettings settings = designWriteSettingsFromDesign(design);
        if (indexWheelView && &design == currentDesign) {
            settings.startIndex = indexWheelView->startIndex;
            settings.symmetry = indexWheelView->symmetry;
            settings.mirror = indexWheelView->mirror;
        }
        return settings;
    }
} writeSettings;

// The render panel's error: the main screen's error dialog.
class MainScreenRenderPanelError final : public RenderPanelErrorSeam {
public:
    void showError(const char* title, const char* message) override
    {
        if (uiRoot)
            uiRoot->showError(title, message, "");
        else
            RenderPanelErrorSeam::StandardError().showError(title, message);
    }
} renderPanelError;

// The design writers' settings with the render panel: the index half above, the material half
// the panel's. Made by installSeams for the panel that exists then.
std::unique_ptr<RenderView::WriteSettings> renderWriteSettings;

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
    if (indexWheelView)
        setSeam<IndexWheelSeam>(&indexWheelView->link);
    if (renderView) {
        setSeam<RenderRequestSeam>(&renderView->link);
        renderWriteSettings = std::make_unique<RenderView::WriteSettings>(*renderView, writeSettings);
    }
    if (renderWriteSettings)
        setSeam<DesignWriteSettingsSeam>(renderWriteSettings.get());
    else
        setSeam<DesignWriteSettingsSeam>(&writeSettings);
    setSeam<RenderPanelErrorSeam>(&renderPanelError);
    if (mastView)
        setSeam<MastPanelSeam>(&mastView->link);
    if (MainScreenParts* parts = mainScreenParts())
        setSeam<MainViewParts>(parts);
}

void removeSeams()
{
    setSeam<MainViewParts>(nullptr);
    setSeam<MastPanelSeam>(nullptr);
    setSeam<RenderPanelErrorSeam>(nullptr);
    setSeam<DesignWriteSettingsSeam>(nullptr);
    renderWriteSettings.reset();
    setSeam<RenderRequestSeam>(nullptr);
    setSeam<IndexWheelSeam>(nullptr);
    setSeam<NewerVersionWarningSeam>(nullptr);
    setSeam<CutEditSeam>(nullptr);
    setSeam<DocumentStateSeam>(nullptr);
    setSeam<LapPlaneDrawingSeam>(nullptr);
    setSeam<TextureBindingSeam>(nullptr);
}
