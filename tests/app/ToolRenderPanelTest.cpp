// Every tool over the main screen, the print commands and the main view's own dialogs (the notes
// editor, the preferences) reach the render panel through the one interface the main screen hands
// them (ui/RenderPanel.h): with a fake panel in the panel's place, each tool's opening and closing
// asks the fake, and nothing else stands in for it.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainScreenParts.h"
#include "games/FallingGemEasterEgg.h"
#include "platform/DocumentsRoot.h"
#include "print/DesignSheets.h"
#include "render/UILightrayViewer.h"
#include "render/UIManualOptimizer.h"
#include "render/UITiltPerformanceDialog.h"
#include "render/UIYieldCalculatorDialog.h"
#include "screens/MainView.h"
#include "screens/UINotesEditor.h"
#include "screens/UIPreferencesDialog.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/FakeRenderPanel.h"
#include "tests/support/PdfTestSupport.h"
#include "tests/support/TestPaths.h"
#include "ui/ThemePalette.h"
#include "ui/UIDialog.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"
#include "ui/UINumericEdit.h"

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
        // The print's folder is the documents root now: the program's folders in it, as start-up
        // makes them (an opened design's recents file goes in one).
        ASSERT_TRUE(createDocumentsFolders());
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
        // The tool's dialog, null while it was never made; the loop closes it (none: a command
        // that does not stay open).
        std::function<UIDialog*(MainView&, MainScreenParts&)> dialog;
        Heard onClose;
    };
    const Case cases[] = {
        {"tilt performance",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE); },
         {"texture side"},
         [](MainView&, MainScreenParts& p) -> UIDialog* { return p.tiltDialog(); },
         {"render"}},
        {"manual optimizer",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_MANUAL_OPTIMIZER); },
         {"texture side", "engine", "index"},
         [](MainView&, MainScreenParts& p) -> UIDialog* { return p.manualOptimizer(); },
         {"engine", "render"}},
        {"light path viewer, a ray fired",
         [](MainView&, MainScreenParts& p) {
             handleMenuCommand(MENU_TOOLS, TOOLS_LIGHT_PATH_VIEWER);
             // A viewer never made is the loop's failure to report.
             UILightrayViewer* viewer = p.lightPathViewer();
             if (!viewer)
                 return;
             focusManager->markKey(KEY_CTRL); // a Ctrl-click at the model point (0.5, 0) fires
             viewer->onTouchDown(0, 400 + 0.5f * 532 / 3, 316);
             viewer->onTouchUp(0, 400 + 0.5f * 532 / 3, 316);
             focusManager->clearAllKeyMarks();
         },
         {"index", "bounces"},
         [](MainView&, MainScreenParts& p) -> UIDialog* { return p.lightPathViewer(); },
         {}},
        {"yield calculator",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_TOOLS, TOOLS_YIELD_CALCULATOR); },
         {"index"},
         [](MainView&, MainScreenParts& p) -> UIDialog* { return p.yieldCalculator(); },
         {}},
        {"falling-gem game",
         [](MainView& v, MainScreenParts&) { v.showTool(MainTool::FallingGemGame); },
         {"settings"},
         [](MainView&, MainScreenParts& p) -> UIDialog* { return p.fallingGemGame(); },
         {"render"}},
        {"print", [](MainView&, MainScreenParts& p) { p.printDesignSheet(true); }, {"index"}, nullptr, {}},
        // A design without an index range shows the panel's index.
        {"notes editor",
         [](MainView&, MainScreenParts&) { handleMenuCommand(MENU_EDIT, EDIT_INFO_COMMENTS); },
         {"index"},
         [](MainView& v, MainScreenParts&) -> UIDialog* { return v.notesEditor; },
         {}},
        // The theme's panel colour becomes the render's background (the theme stays Dark).
        {"preferences, defaults restored",
         [](MainView& v, MainScreenParts&) {
             handleMenuCommand(MENU_EDIT, EDIT_PREFERENCES);
             v.preferencesDialog->onEvent(v.preferencesDialog->restoreButton, EVENT_CHANGED);
         },
         {"background"},
         [](MainView& v, MainScreenParts&) -> UIDialog* { return v.preferencesDialog; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        MainScreenParts& parts = screen_.parts();
        fake->heard.clear();
        c.open(*view, parts);
        EXPECT_EQ(fake->heard, c.onOpen);
        if (c.dialog) {
            // Compared, never followed while null: a tool its command failed to make fails here
            // and the other tools are still judged.
            UIDialog* dialog = c.dialog(*view, parts);
            if (!dialog) {
                ADD_FAILURE() << c.tool << ": its dialog was never made";
                continue;
            }
            EXPECT_EQ(inputManager->inputRoot, dialog) << "the tool is open over the screen";
            fake->heard.clear();
            dialog->close();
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

    handleMenuCommand(MENU_EDIT, EDIT_INFO_COMMENTS);
    EXPECT_FLOAT_EQ(view->notesEditor->riMinField->getValue(), 2.42f);
    EXPECT_FLOAT_EQ(view->notesEditor->riMaxField->getValue(), 2.42f);
    view->notesEditor->close();

    handleMenuCommand(MENU_EDIT, EDIT_PREFERENCES);
    fake->background = {0, 0, 0, 0};
    view->preferencesDialog->onEvent(view->preferencesDialog->restoreButton, EVENT_CHANGED);
    const RgbaColor& panel = themePalette[THEME_PANEL];
    EXPECT_EQ((std::vector<float> {fake->background.r, fake->background.g, fake->background.b}),
              (std::vector<float> {panel.r, panel.g, panel.b}));
    view->preferencesDialog->close();
}

} // namespace
