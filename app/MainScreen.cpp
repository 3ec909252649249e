#include "app/MainScreen.h"

#include <memory>

#include "screens/MainView.h"

namespace {

// The program's one main screen; uiRoot points at it while it lives.
std::unique_ptr<MainView> mainScreen;

} // namespace

void createMainScreen() { mainScreen = std::make_unique<MainView>(); }

void layoutMainScreen()
{
    if (mainScreen)
        mainScreen->layout();
}

bool openDesignFromCommandLine(const std::string& path) { return mainScreen && mainScreen->openDesign(path); }

void deleteMainScreen() { mainScreen.reset(); }
