// The light path viewer in the program: Tools > "Light Path Viewer" opens it over the main
// screen with the render panel's refractive index, a Ctrl-click fires at the current design, and
// its close gives the main screen back.
#include <cmath>

#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "core/files/GemcadFiles.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderView.h"
#include "render/UILightrayViewer.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"

namespace {

using LightPathViewerWiring = app_test::ProgramScreenTest;

} // namespace

TEST_F(LightPathViewerWiring, ToolsMenuOpensTheViewerOverTheMainScreenAtThePanelsIndex)
{
    MainView& view = screen_.build(makeRenderPanel);
    const std::string path = testing_support::fixturePath("smallest-square.asc");
    ASSERT_TRUE(readAscFile(*currentDesign, path.c_str(), true)) << path;
    ASSERT_NE(renderView, nullptr);
    EXPECT_EQ(screen_.parts().lightPathViewer(), nullptr) << "made on its first show";
    {
        MutexGuard guard(renderView->lock);
        renderView->values.refractiveIndex = 2.42f;
    }

    handleMenuCommand(MENU_TOOLS, TOOLS_LIGHT_PATH_VIEWER);
    UILightrayViewer* viewer = screen_.parts().lightPathViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(inputManager->inputRoot, viewer);
    EXPECT_EQ(viewer->listener, &view) << "the keys it passes on reach the main view";
    EXPECT_EQ(viewer->triangles.size(), currentDesign->getScratch().mesh.size());
    EXPECT_NEAR(viewer->criticalDeg, 24.4075f, 1e-4f) << "asin(1 / 2.42), the panel's index";

    // (0.5, 0) seen from above at zoom 1.5: a ray into the stone, kept.
    focusManager->markKey(KEY_CTRL);
    viewer->onTouchDown(0, 400 + 0.5f * 532 / 3, 316);
    viewer->onTouchUp(0, 400 + 0.5f * 532 / 3, 316);
    focusManager->clearAllKeyMarks();
    ASSERT_EQ(viewer->paths.size(), 1u);
    EXPECT_GT(viewer->paths[0].size(), 2u);

    viewer->onEvent(viewer->closeButton, EVENT_CHANGED);
    EXPECT_EQ(inputManager->inputRoot, &view);
    handleMenuCommand(MENU_TOOLS, TOOLS_LIGHT_PATH_VIEWER);
    EXPECT_EQ(screen_.parts().lightPathViewer(), viewer) << "made once";
    EXPECT_TRUE(viewer->paths.empty()) << "cleared when it opens again";
}
