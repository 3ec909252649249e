// The Tools menu in the program: each row's command, through the main view and the program's own
// MainScreenParts, puts the row's own dialog over the main screen, and its close gives the screen
// back. The main view's dispatch alone is MainViewTest's; here a tool the parts fail to show is
// caught as well, by the row that names it.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "render/UILightrayViewer.h"
#include "render/UIManualOptimizer.h"
#include "render/UITiltPerformanceDialog.h"
#include "render/UIYieldCalculatorDialog.h"
#include "screens/MainView.h"
#include "screens/UICuttingAssistant.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/TestPaths.h"
#include "ui/UIDialog.h"
#include "ui/UIInputManager.h"
#include "ui/UIMenu.h"

namespace {

using ToolsMenuWiring = app_test::ProgramScreenTest;

// The dialog a row's command shows, null while it has never been made.
using DialogOfRow = std::function<UIDialog*(MainView&, MainScreenParts&)>;

// Closes whatever a wrong row left over the screen, so that the next row starts from the main view.
void uncoverMainView(MainView& view)
{
    for (int dialogs = 0; inputManager->inputRoot != &view && dialogs < 8; ++dialogs) {
        auto* dialog = dynamic_cast<UIDialog*>(inputManager->inputRoot);
        if (!dialog)
            break;
        dialog->close();
    }
}

TEST_F(ToolsMenuWiring, EveryToolsRowShowsItsOwnDialogOverTheScreenAndItsCloseGivesTheScreenBack)
{
    // A new Tools row gets its line here.
    const std::map<std::string, DialogOfRow> dialogs = {
        {"Tilt Performance", [](MainView&, MainScreenParts& p) -> UIDialog* { return p.tiltDialog(); }},
        {"Manual Optimizer", [](MainView&, MainScreenParts& p) -> UIDialog* { return p.manualOptimizer(); }},
        {"Size / Yield Calculator", [](MainView&, MainScreenParts& p) -> UIDialog* { return p.yieldCalculator(); }},
        {"Light Path Viewer", [](MainView&, MainScreenParts& p) -> UIDialog* { return p.lightPathViewer(); }},
        {"Cutting Assistant", [](MainView& v, MainScreenParts&) -> UIDialog* { return v.cuttingAssistant; }},
    };
    MainView& view = screen_.build(makeRenderPanel);
    // A continuous girdle, without which the optimizer shows an error instead.
    ASSERT_TRUE(view.openDesign(testing_support::fixturePath("smallest-square.asc")));
    const std::vector<MenuItem>& rows = view.menus[MENU_TOOLS]->items;
    ASSERT_FALSE(rows.empty());
    std::set<std::string> met;
    for (const MenuItem& row : rows) {
        SCOPED_TRACE(row.text);
        met.insert(row.text);
        const auto line = dialogs.find(row.text);
        if (line == dialogs.end()) {
            ADD_FAILURE() << "the Tools row \"" << row.text << "\" has no line in this test's table";
            continue;
        }
        ASSERT_EQ(inputManager->inputRoot, &view) << "each row starts from the main view";
        handleMenuCommand(MENU_TOOLS, row.id);
        UIDialog* dialog = line->second(view, screen_.parts());
        if (!dialog) {
            ADD_FAILURE() << "the Tools row \"" << row.text << "\" made no dialog of its own";
            uncoverMainView(view);
            continue;
        }
        EXPECT_EQ(inputManager->inputRoot, dialog) << "the Tools row \"" << row.text << "\" shows its own dialog";
        dialog->close();
        EXPECT_EQ(inputManager->inputRoot, &view)
            << "the close of the Tools row \"" << row.text << "\" gives the main view back";
        uncoverMainView(view);
    }
    for (const auto& [text, dialog] : dialogs)
        EXPECT_EQ(met.count(text), 1u) << "the table's line \"" << text << "\" is no Tools row";
}

} // namespace
