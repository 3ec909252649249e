#include "app/MainScreen.h"

#include <memory>

#include "render/RenderView.h"
#include "screens/MainView.h"

namespace {

// The program's one main screen; uiRoot points at it while it lives.
std::unique_ptr<MainView> mainScreen;

} // namespace

RenderPanelParts makeRenderPanel(UIControl& listener, const DesignView& design)
{
    auto panel = std::make_unique<RenderView>(&listener);
    panel->designViewNeighbour = &design;
    RenderPanelParts made;
    made.panel = panel.get();
    made.control = std::move(panel);
    return made;
}

void createMainScreen() { mainScreen = std::make_unique<MainView>(makeRenderPanel); }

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

void deleteMainScreen() { mainScreen.reset(); }
