// The size and yield calculator in the program: Tools > "Size / Yield Calculator" opens it over
// the main screen, with the material of the render panel's refractive index.
#include <string>

#include <gtest/gtest.h>

#include "app/MainScreen.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderView.h"
#include "render/UIYieldCalculatorDialog.h"
#include "screens/MainView.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIInputManager.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"

namespace {

using YieldCalculatorWiring = app_test::ProgramScreenTest;

const char* chosenMaterial(const UIYieldCalculatorDialog& dialog)
{
    const UIPropertyList& list = *dialog.materialList;
    return list.entries[size_t(list.selectedIndex)].text;
}

TEST_F(YieldCalculatorWiring, TheToolsMenuOpensItWithThePanelsMaterial)
{
    MainView& view = screen_.build(makeRenderPanel);
    ASSERT_NE(renderView, nullptr);
    ASSERT_TRUE(view.openDesign(testing_support::fixturePath("smallest-square.asc")));
    {
        MutexGuard guard(renderView->lock);
        renderView->values.refractiveIndex = 2.42f;
    }
    handleMenuCommand(MENU_TOOLS, TOOLS_YIELD_CALCULATOR);
    UIYieldCalculatorDialog* dialog = screen_.parts().yieldCalculator();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->open);
    EXPECT_EQ(inputManager->inputRoot, dialog);
    EXPECT_STREQ(chosenMaterial(*dialog), "Diamond");
    EXPECT_FLOAT_EQ(dialog->sgEdit->value, 3.52f);
    EXPECT_NEAR(dialog->widthEdit->value, 10, 1e-4);

    // Closed, it gives the screen back; the next show asks the panel again.
    dialog->close();
    EXPECT_EQ(inputManager->inputRoot, &view);
    {
        MutexGuard guard(renderView->lock);
        renderView->values.refractiveIndex = 1.54f;
    }
    handleMenuCommand(MENU_TOOLS, TOOLS_YIELD_CALCULATOR);
    EXPECT_EQ(screen_.parts().yieldCalculator(), dialog);
    EXPECT_STREQ(chosenMaterial(*dialog), "Quartz");
    dialog->close();
}

} // namespace
