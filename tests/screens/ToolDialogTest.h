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
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

class ToolDialogTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }

    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        setClientSize(1024, 768);
        font = instruction_test::fixedAdvanceFont();
        previousFont = uiFont;
        uiFont = font.get();
        seams.install<DocumentStateSeam>(&document);
        appConfig = new ConfigFile();
        appConfig->load(home.path() + "/config");
        focusManager = new UIFocusManager();
        inputManager = new UIInputManager();
        main = std::make_unique<MainView>();
        setInputRoot(main.get());
        ASSERT_TRUE(main->openDesign(testing_support::sourceDir() + "/tests/files/samples/smallest-square.asc"));
        main->layout();
    }

    void TearDown() override
    {
        main.reset();
        delete inputManager;
        inputManager = nullptr;
        delete focusManager;
        focusManager = nullptr;
        delete appConfig;
        appConfig = nullptr;
        designModified = false;
        currentDesignPath.clear();
        uiFont = previousFont;
        resetUiMetrics();
        GlTest::TearDown();
    }

    testing_support::TempHome home;
    std::unique_ptr<BitmapFont> font;
    BitmapFont* previousFont = nullptr;
    testing_support::SeamScope seams;
    DocumentStateRecord document;
    std::unique_ptr<MainView> main;
};
