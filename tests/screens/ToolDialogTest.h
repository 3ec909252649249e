/*
 * SetUp points the global uiFont at a font the fixture owns, builds the main screen and opens the
 * sample in it, so a test body starts with main pointing at a laid-out screen. TearDown goes the
 * other way: the screen first, then uiFont, then the base class.
 */
#pragma once
// The main screen at 1024 x 768 (UI scale 1) with smallest-square.asc loaded, a real GL context,
// the fixed-advance font and the settings in a temporary home: for the tool dialogs it owns.
#include <memory>

#include "core/files/LpzFile.h"
#include "core/settings/ConfigFile.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "tests/screens/InstructionTestSupport.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

class ToolDialogTest : public testing_support::GlTest {
protected:
    ToolDialogTest() : GlTest(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT) { }

    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        font = instruction_test::fixedAdvanceFont();
        previousFont = uiFont;
        uiFont = font.get();
        screen = std::make_unique<testing_support::MainScreenScope>();
        // Loaded before build() and from a path inside home, so the screen is built without the
        // user's own settings.
        appConfig->load(home.path() + "/config");
        main = &screen->build();
        ASSERT_TRUE(main->openDesign(testing_support::sourceDir() + "/tests/files/samples/smallest-square.asc"));
        main->layout();
    }

    void TearDown() override
    {
        // The screen goes while uiFont still points at the font it was built with; main only
        // borrows from it and is cleared next.
        screen.reset();
        main = nullptr;
        uiFont = previousFont;
        GlTest::TearDown();
    }

    testing_support::TempHome home;
    std::unique_ptr<BitmapFont> font;
    BitmapFont* previousFont = nullptr;
    std::unique_ptr<testing_support::MainScreenScope> screen;
    MainView* main = nullptr;
};
