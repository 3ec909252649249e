// Tools > "Tilt Performance" in the program: the parts build the dialog over the render panel on
// its first showing and keep it, it covers the main screen until closed, and the program frees it
// before the render panel stops the engine.
#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "render/RenderView.h"
#include "render/UITiltPerformanceDialog.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"
#include "ui/UIInputManager.h"

namespace {

using TiltPerformanceWiring = app_test::ProgramScreenTest;

TEST_F(TiltPerformanceWiring, ToolsTiltPerformanceOpensTheDialogOverTheRenderPanel)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(renderView, nullptr);
    EXPECT_EQ(screen_.parts().tiltDialog(), nullptr) << "built on its first showing";
    handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE);
    UITiltPerformanceDialog* dialog = screen_.parts().tiltDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(inputManager->inputRoot, dialog);
    EXPECT_EQ(dialog->coveredRoot, &view);
    EXPECT_EQ(&dialog->panel, renderView);
    EXPECT_EQ(dialog->previewSide, renderView->textureSide);
    dialog->close();
    EXPECT_EQ(inputManager->inputRoot, &view);
    handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE);
    EXPECT_EQ(screen_.parts().tiltDialog(), dialog) << "kept from one showing to the next";
    dialog->close();

    screen_.parts().deleteToolDialogs();
    EXPECT_EQ(screen_.parts().tiltDialog(), nullptr);
}

TEST_F(TiltPerformanceWiring, WithoutARenderPanelNothingOpens)
{
    MainView& view = screen_.build();
    handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE);
    EXPECT_EQ(screen_.parts().tiltDialog(), nullptr);
    EXPECT_EQ(inputManager->inputRoot, &view);
}

} // namespace
