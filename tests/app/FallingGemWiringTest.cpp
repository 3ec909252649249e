// The falling-gem game as the program wires it: the main screen's hidden key sequence shows it
// (built once, the main view its listener), it becomes the input root, and Escape gives the main
// screen back with the best score stored.
#include <gtest/gtest.h>

#include "app/MainScreenParts.h"
#include "core/settings/ConfigFile.h"
#include "games/FallingGemEasterEgg.h"
#include "screens/DesignView.h"
#include "screens/HiddenKeySequence.h"
#include "screens/MainView.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"

using namespace testing_support;

namespace {

class FallingGemWiring : public ::testing::Test {
protected:
    void SetUp() override { view = &screen.build(); }

    void typeSequence()
    {
        for (KeyCode key : HIDDEN_KEY_SEQUENCE)
            focusManager->keyPress(key);
    }

    TempHome home;
    MainScreenScope screen;
    MainView* view = nullptr;
};

} // namespace

TEST_F(FallingGemWiring, TheHiddenSequenceShowsTheGameAndEscapeGivesTheScreenBack)
{
    ASSERT_EQ(inputManager->inputRoot, view);
    EXPECT_EQ(screen.parts().fallingGemGame(), nullptr);
    typeSequence();
    FallingGemEasterEgg* game = screen.parts().fallingGemGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->open);
    EXPECT_EQ(game->listener, view);
    EXPECT_EQ(inputManager->inputRoot, game);
    // A third Home while the game is open goes to the game, which takes it.
    focusManager->keyPress(KEY_HOME);
    EXPECT_EQ(inputManager->inputRoot, game);
    focusManager->keyPress(KEY_ESCAPE);
    EXPECT_FALSE(game->open);
    EXPECT_EQ(inputManager->inputRoot, view);
    EXPECT_EQ(decodeHighScore(appConfig->getString(GAME_HS_KEY, "")), 0);
    EXPECT_EQ(std::string(appConfig->getString(GAME_HS_KEY, "")).size(), 8u);
    // Shown again: the same game.
    typeSequence();
    EXPECT_EQ(screen.parts().fallingGemGame(), game);
    EXPECT_EQ(inputManager->inputRoot, game);
    focusManager->keyPress(KEY_ESCAPE);
}

TEST_F(FallingGemWiring, TheGameDropsTheLapPlaneTheDesignViewWasFading)
{
    ASSERT_NE(designView, nullptr);
    designView->markerFade = 2;
    view->showTool(MainTool::FallingGemGame); // every route to the game (keys, note words)
    ASSERT_NE(screen.parts().fallingGemGame(), nullptr);
    EXPECT_EQ(designView->markerFade, 0.0f) << "covered meanwhile; nothing to show on return";
    focusManager->keyPress(KEY_ESCAPE);
    EXPECT_EQ(inputManager->inputRoot, view);
    EXPECT_EQ(designView->markerFade, 0.0f);
}

TEST_F(FallingGemWiring, ANewMainViewGetsAGameOfItsOwn)
{
    typeSequence();
    FallingGemEasterEgg* first = screen.parts().fallingGemGame();
    ASSERT_NE(first, nullptr);
    focusManager->keyPress(KEY_ESCAPE);
    view = &screen.build();
    typeSequence();
    ASSERT_NE(screen.parts().fallingGemGame(), nullptr);
    EXPECT_EQ(screen.parts().fallingGemGame()->listener, view);
    EXPECT_EQ(inputManager->inputRoot, screen.parts().fallingGemGame());
    focusManager->keyPress(KEY_ESCAPE);
    EXPECT_EQ(inputManager->inputRoot, view);
}
