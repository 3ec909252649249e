// One pass of the frame loop in a real window: the skin loads on the first pass, one shell request
// is taken per pass, a found update lays the screen out once, and the objects of start-up are made
// and deleted in their order.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/MainScreen.h"
#include "core/draw/Fixed2DState.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "platform/ShellRequests.h"
#include "platform/UpdateCheck.h"
#include "screens/MainView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "ui/BitmapFont.h"
#include "ui/UIControlCollection.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UISkin.h"
#include "ui/UISoftKB.h"

namespace {

TEST(FramePass, LoadsTheSkinTakesOneShellRequestAndCleansUp)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    testing_support::TempHome home;
    char savedCwd[PATH_MAX];
    ASSERT_NE(getcwd(savedCwd, sizeof savedCwd), nullptr);
    // The program's folder: the UI resources are "../res/drawable/" from there.
    ASSERT_TRUE(changeCurrentDirectory(testing_support::binaryDir() + "/bin"));
    ASSERT_TRUE(setDocumentsRoot(home.path() + "/Documents"));
    ASSERT_TRUE(createDocumentsFolders());
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", home.path().c_str(), 1); // no xdg-open: the requests open nothing

    createApplicationObjects();
    ASSERT_NE(appConfig, nullptr);
    ASSERT_NE(uiSkin, nullptr);
    ASSERT_NE(currentDesign, nullptr);
    ASSERT_NE(softKeyboard, nullptr);
    EXPECT_FALSE(softKeyboard->open);
    EXPECT_EQ(inputManager->inputRoot, uiRoot);
    EXPECT_EQ(focusManager->focused, uiRoot);

    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    ASSERT_TRUE(window.createWindow("frame-pass", 900, 600));
    ASSERT_TRUE(window.createContext());
    window.show({0, 0, 900, 600, false});
    sendFirstResize(window);
    setFixed2DState(lineSmoothingEnabled != 0, lineWidth);
    shellRequests = SHELL_OPEN_MANUAL | SHELL_OPEN_TUTORIALS;

    const auto beforePasses = std::chrono::steady_clock::now();
    runFramePass(window);
    EXPECT_EQ(uiSkin->reloadFlag, 0);
    EXPECT_NE(uiFont, nullptr);
    EXPECT_NE(uiSkin->controlsTexture, 0u);
    EXPECT_EQ(shellRequests, uint32_t(SHELL_OPEN_MANUAL)) << "one request per pass";
    runFramePass(window);
    const double passesSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - beforePasses).count();
    EXPECT_EQ(shellRequests, 0u);
    // The time between the two passes, in seconds: within the time both took, however slow the
    // machine is.
    EXPECT_GE(frameDelta, 0.0f);
    EXPECT_LE(frameDelta, passesSeconds + 1e-3);

    // The version check's thread sets the flag; the next pass lays the main screen out, once.
    UIRect& screen = uiRoot->rect;
    screen.set(0, 0, 1, 1);
    updateAvailable = 1;
    runFramePass(window);
    EXPECT_EQ(screen.x2, 800.0f) << "laid out when the update was found";
    screen.set(0, 0, 1, 1);
    runFramePass(window);
    EXPECT_EQ(screen.x2, 1.0f) << "laid out only once";
    updateAvailable = 0;

    destroyApplicationObjects();
    EXPECT_EQ(uiSkin, nullptr);
    EXPECT_EQ(inputManager, nullptr);
    EXPECT_EQ(focusManager, nullptr);
    EXPECT_EQ(uiFont, nullptr);
    EXPECT_EQ(uiRoot, nullptr);
    EXPECT_EQ(softKeyboard, nullptr);
    EXPECT_EQ(currentDesign, nullptr);
    EXPECT_EQ(appConfig, nullptr);
    window.destroyGlWindow();
    SDL_Quit();
    setenv("PATH", savedPath.c_str(), 1);
    documentsRoot[0] = 0;
    resetUiMetrics();
    ASSERT_EQ(chdir(savedCwd), 0);
}

} // namespace
