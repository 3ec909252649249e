// Every tool over the main screen and the print commands reach the render panel through the one
// interface the main screen hands them (ui/RenderPanel.h): with a fake panel in the panel's place,
// each tool's opening and closing asks the fake, and nothing else stands in for it.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/MainScreenParts.h"
#include "games/FallingGemEasterEgg.h"
#include "print/DesignSheets.h"
#include "render/UILightrayViewer.h"
#include "render/UIManualOptimizer.h"
#include "render/UITiltPerformanceDialog.h"
#include "render/UIYieldCalculatorDialog.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/FakeRenderPanel.h"
#include "tests/support/PdfTestSupport.h"
#include "tests/support/TestPaths.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"

namespace {

// A render panel that is no `RenderView`, in the panel's place among the views: a diamond's
// index, 9 bounces; it notes what it is asked.
class FakeRenderPanel final : public UIControl, public testing_support::FakeRenderPanel {
public:
    explicit FakeRenderPanel(UIControl* listener) : UIControl(listener)
    {
        refractiveIndex = 2.42f;
        bounceLimit = 9;
    }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
};

class ToolRenderPanel : public app_test::ProgramScreenTest {
protected:
    void SetUp() override
    {
        view = &screen_.build([this](UIControl& listener, const DesignView&) {
            auto made = std::make_unique<FakeRenderPanel>(&listener);
            fake = made.get();
            RenderPanelParts parts;
            parts.panel = made.get();
            parts.control = std::move(made);
            return parts;
        });
        ASSERT_NE(fake, nullptr);
        ASSERT_TRUE(view->openDesign(testing_support::fixturePath("smallest-square.asc")));
        fake->heard.clear();
    }

    print_test::PrintFolders folders;
    MainView* view = nullptr;
    FakeRenderPanel* fake = nullptr;
};

TEST_F(ToolRenderPanel, EveryToolAsksTheScreensPanelWhenItOpensAndCloses)
{
    using Heard = std::set<std::string>;
    struct Case {
        const char* tool;
        std::function<void(MainView&, MainScreenParts&)> open;
        Heard onOpen;
        // Closes the tool (none: a command that does not stay open).
        std::function<void(MainScreenParts&)> close;
        Heard onClose;
    };
    const Case cases[] = {
        {"tilt performance",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE); },
         {"texture side"},
         [](MainScreenParts& p) { p.tiltDialog()->close(); },
         {"render"}},
        {"manual optimizer",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_MANUAL_OPTIMIZER); },
         {"texture side", "engine", "index"},
         [](MainScreenParts& p) { p.manualOptimizer()->close(); },
         {"engine", "render"}},
        {"light path viewer, a ray fired",
         [](MainView&, MainScreenParts& p) {
             handleMenuCommand(MENU_TOOLS, TOOLS_LIGHT_PATH_VIEWER);
             focusManager->markKey(KEY_CTRL); // a Ctrl-click at the model point (0.5, 0) fires
             p.lightPathViewer()->onTouchDown(0, 400 + 0.5f * 532 / 3, 316);
             p.lightPathViewer()->onTouchUp(0, 400 + 0.5f * 532 / 3, 316);
             focusManager->clearAllKeyMarks();
         },
         {"index", "bounces"},
         [](MainScreenParts& p) { p.lightPathViewer()->close(); },
         {}},
        {"yield calculator",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_YIELD_CALCULATOR); },
         {"index"},
         [](MainScreenParts& p) { p.yieldCalculator()->close(); },
         {}},
        {"falling-gem game",
         [](MainView& v, MainScreenParts&) { v.showTool(MainTool::FallingGemGame); },
         {"settings"},
         [](MainScreenParts& p) { p.fallingGemGame()->close(); },
         {"render"}},
        {"print", [](MainView&, MainScreenParts& p) { p.printDesignSheet(true); }, {"index"}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        MainScreenParts& parts = screen_.parts();
        fake->heard.clear();
        c.open(*view, parts);
        EXPECT_EQ(fake->heard, c.onOpen);
        if (c.close) {
            EXPECT_NE(inputManager->inputRoot, view) << "the tool is open over the screen";
            fake->heard.clear();
            c.close(parts);
            EXPECT_EQ(fake->heard, c.onClose);
        }
        EXPECT_EQ(inputManager->inputRoot, view);
    }
    EXPECT_FALSE(view->errorDialog->open) << "the sheet was printed";
}

TEST_F(ToolRenderPanel, TheToolsShowWhatThePanelSays)
{
    handleMenuCommand(MENU_TOOLS, TOOLS_LIGHT_PATH_VIEWER);
    ASSERT_NE(screen_.parts().lightPathViewer(), nullptr);
    EXPECT_NEAR(screen_.parts().lightPathViewer()->criticalDeg, 24.4075f, 1e-4f) << "asin(1 / 2.42)";
    screen_.parts().lightPathViewer()->close();

    handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE);
    ASSERT_NE(screen_.parts().tiltDialog(), nullptr);
    EXPECT_EQ(screen_.parts().tiltDialog()->previewSide, 256);
    screen_.parts().tiltDialog()->close();

    screen_.parts().printDesignSheet(true);
    const std::string text = print_test::pdfLayoutText(folders.root().file("gem_print0.pdf"));
    EXPECT_NE(text.find("Angles for R.I. = 2.420"), std::string::npos) << text.substr(0, 600);
}

} // namespace
