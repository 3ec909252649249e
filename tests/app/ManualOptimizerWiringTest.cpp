// The manual optimizer in the program: a new layout of the main screen (a resize) has the
// optimizer's curves follow its graph area at its next draw.
#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "render/RenderView.h"
#include "render/UIManualOptimizer.h"
#include "screens/DesignView.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"

namespace {

using ManualOptimizerWiring = app_test::ProgramScreenTest;

TEST_F(ManualOptimizerWiring, ALayoutOfTheMainScreenRaisesTheCurvesFlag)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(renderView, nullptr);
    screen_.parts().showTool(MainTool::ManualOptimizer);
    UIManualOptimizer* optimizer = screen_.parts().manualOptimizer();
    ASSERT_NE(optimizer, nullptr);
    optimizer->curvesFlag = false;
    view.layout();
    EXPECT_TRUE(optimizer->curvesFlag);
    optimizer->close();
}

TEST_F(ManualOptimizerWiring, ItsShowDropsTheLapPlaneTheDesignViewWasFading)
{
    screen_.build(makeRenderPanel);
    ASSERT_NE(designView, nullptr);
    designView->markerFade = 2;
    screen_.parts().showTool(MainTool::ManualOptimizer);
    ASSERT_NE(screen_.parts().manualOptimizer(), nullptr);
    EXPECT_EQ(designView->markerFade, 0.0f) << "covered meanwhile; nothing to show on return";
    screen_.parts().manualOptimizer()->close();
}

} // namespace
