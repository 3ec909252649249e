#include "app/MainScreen.h"

#include "app/RootView.h"
#include "app/WindowProc.h"

UIControl* mainScreen = nullptr;

namespace {

RootView* rootView() { return static_cast<RootView*>(mainScreen); }

} // namespace

UIControl* createMainScreen()
{
    mainScreen = new RootView();
    return mainScreen;
}

void layoutMainScreen()
{
    if (mainScreen)
        rootView()->layout();
}

bool openDesignFromCommandLine(const std::string& path)
{
    return mainScreen && rootView()->openDesign(path.c_str());
}

void deleteMainScreen()
{
    delete mainScreen;
    mainScreen = nullptr;
}

void confirmQuit()
{
    // Without a question dialog on the screen yet, a close keeps the design in memory and the
    // window open rather than losing the changes.
}
