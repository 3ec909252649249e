// The manual optimizer in the program: a new layout of the main screen (a resize) has the
// optimizer's curves follow its graph area at its next draw; its show drops the design view's
// fading lap plane.
#include <optional>

#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "render/RenderView.h"
#include "render/UIManualOptimizer.h"
#include "screens/DesignView.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/GlTestContext.h"
#include "ui/Texture.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

using ManualOptimizerWiring = app_test::ProgramScreenTest;

// The program's screen drawn in a real context of its client size, with the built skin.
class ManualOptimizerDrawn : public app_test::ProgramScreenFixture<testing_support::GlTest> {
protected:
    int contextWidth() const override { return testing_support::SCREEN_TEST_WIDTH; }
    int contextHeight() const override { return testing_support::SCREEN_TEST_HEIGHT; }
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        skin_.emplace();
    }
    void TearDown() override
    {
        screen_.destroy(); // its textures go while the context is there
        skin_.reset();
        forgetBoundTexture();
        GlTest::TearDown();
    }
    // One frame as the shell draws it.
    void frame()
    {
        beginCanvasFrame();
        inputManager->inputRoot->draw();
    }

    std::optional<testing_support::BuiltSkinScope> skin_;
};

TEST_F(ManualOptimizerDrawn, AfterAResizeTheCurvesStartAtTheNewGraphArea)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(renderView, nullptr);
    screen_.parts().showTool(MainTool::ManualOptimizer);
    UIManualOptimizer* optimizer = screen_.parts().manualOptimizer();
    ASSERT_NE(optimizer, nullptr);
    ASSERT_EQ(inputManager->inputRoot, optimizer);
    // Every sample measured at 50 %, as when a preview's samples have come in.
    for (TiltSample& sample : optimizer->tiltSamples)
        sample.ISO = 0.5f;
    optimizer->curvesFlag = true;
    frame();
    ASSERT_EQ(optimizer->curvePointCount, OPTIMIZER_TILT_SAMPLES);
    const UIRect before = optimizer->graphArea;
    const float* iso = optimizer->tiltCurves[0].points;
    EXPECT_FLOAT_EQ(iso[0], before.x1) << "drawn over the first layout's area";

    // What the window's resize does: the new client size, then the main screen laid out.
    setClientSize(1280, 1024);
    view.layout();
    frame();
    const UIRect& after = optimizer->graphArea;
    ASSERT_NE(after.x1, before.x1) << "the resize moved the graph";
    EXPECT_FLOAT_EQ(iso[0], after.x1);
    EXPECT_FLOAT_EQ(iso[1], after.cy) << "50 % at half the new height";
    EXPECT_FLOAT_EQ(iso[2 * (OPTIMIZER_TILT_SAMPLES - 1)], after.x2);
    optimizer->close();
}

TEST_F(ManualOptimizerWiring, ItsShowDropsTheLapPlaneTheDesignViewWasFading)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(designView, nullptr);
    designView->markerFade = 2;
    view.showTool(MainTool::ManualOptimizer); // the route of Tools > "Manual Optimizer"
    ASSERT_NE(screen_.parts().manualOptimizer(), nullptr);
    EXPECT_EQ(designView->markerFade, 0.0f) << "covered meanwhile; nothing to show on return";
    screen_.parts().manualOptimizer()->close();
}

} // namespace
