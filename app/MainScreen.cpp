#include "app/MainScreen.h"

#include <memory>

#include "app/MainScreenParts.h"
#include "render/RenderView.h"
#include "screens/DesignView.h"
#include "screens/MainView.h"

namespace {

// The program's one main screen; uiRoot points at it while it lives. Its parts are made after it
// and freed before it: a tool never outlives the screen it was made over.
std::unique_ptr<MainView> mainScreen;
std::unique_ptr<MainScreenParts> parts;

} // namespace

RenderPanelParts makeRenderPanel(UIControl& listener, const DesignView& design)
{
    auto panel = std::make_unique<RenderView>(&listener);
    panel->expandedDesignViewRect = [&design]() -> std::optional<UIRect> {
        if (!design.expanded)
            return std::nullopt;
        return design.rect;
    };
    RenderPanelParts made;
    made.panel = panel.get();
    made.view = panel.get();
    made.control = std::move(panel);
    return made;
}

void createMainScreen()
{
    mainScreen = std::make_unique<MainView>(makeRenderPanel);
    parts = std::make_unique<MainScreenParts>();
}

MainScreenParts* mainScreenParts() { return parts.get(); }

void deleteMainScreenParts() { parts.reset(); }

void deleteRenderPanel()
{
    if (mainScreen)
        mainScreen->deleteRenderPanel();
}

void layoutMainScreen()
{
    if (mainScreen)
        mainScreen->layout();
}

bool openDesignFromCommandLine(const std::string& path) { return mainScreen && mainScreen->openDesign(path); }

void deleteMainScreen()
{
    parts.reset();
    mainScreen.reset();
}
