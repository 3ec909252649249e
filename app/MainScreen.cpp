#include "app/MainScreen.h"

#include "screens/MainView.h"

void createMainScreen() { new MainView(); }

void layoutMainScreen()
{
    if (uiRoot)
        uiRoot->layout();
}

bool openDesignFromCommandLine(const std::string& path) { return uiRoot && uiRoot->openDesign(path); }

void deleteMainScreen() { delete uiRoot; }
