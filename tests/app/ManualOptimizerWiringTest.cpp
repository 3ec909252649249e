// The manual optimizer in the program: a new layout of the main screen (a resize) has the
// optimizer's curves follow its graph area at its next draw.
#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderView.h"
#include "render/UIManualOptimizer.h"
#include "screens/MainView.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"

namespace {

class ManualOptimizerWiring : public ::testing::Test {
protected:
    ManualOptimizerWiring()
    {
        savedRoot_ = documentsRoot;
        setDocumentsRoot(docs_.path());
        createDocumentsFolders();
    }
    ~ManualOptimizerWiring() override
    {
        screen_.destroy();
        setDocumentsRoot(savedRoot_);
    }

    testing_support::TempHome home_;
    testing_support::TempDir docs_;
    std::string savedRoot_;
    testing_support::MainScreenScope screen_;
};

TEST_F(ManualOptimizerWiring, ALayoutOfTheMainScreenRaisesTheCurvesFlag)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(renderView, nullptr);
    screen_.parts.showTool(MainTool::ManualOptimizer);
    UIManualOptimizer* optimizer = screen_.parts.manualOptimizer();
    ASSERT_NE(optimizer, nullptr);
    optimizer->curvesFlag = false;
    view.layout();
    EXPECT_TRUE(optimizer->curvesFlag);
    optimizer->close();
}

} // namespace
