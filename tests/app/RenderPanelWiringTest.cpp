// The render panel in the program: made in its place among the main screen's views, an inset of
// the design view, answering the seams the program installs, following the view modes and its
// expand button, and saving its eight settings when the program deletes it at exit.
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "app/MainScreen.h"
#include "app/MainScreenParts.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "core/raytrace/LightingModel.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderView.h"
#include "render/RenderViewSeams.h"
#include "screens/DesignView.h"
#include "screens/IndexWheelView.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MastView.h"
#include "tests/app/ProgramScreenTest.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIPropertyList.h"

namespace {

// A fresh home and documents folder (the panel writes its built-in lighting models there), and
// the main screen built with the program's render panel.
class RenderPanelWiring : public app_test::ProgramScreenTest {
protected:
    MainView& build() { return screen_.build(makeRenderPanel); }

    // The position of a control among the main view's children (-1: not a child).
    static int childIndex(const MainView& view, const UIControl* control)
    {
        const auto it = std::find(view.children.begin(), view.children.end(), control);
        return it == view.children.end() ? -1 : int(it - view.children.begin());
    }
};

// The program's seams go before the screen does, also after a failed assertion.
struct InstalledSeams {
    InstalledSeams() { installSeams(); }
    ~InstalledSeams() { removeSeams(); }
};

TEST_F(RenderPanelWiring, IsBuiltBetweenTheDesignViewAndTheMastAsTheDesignViewsInset)
{
    MainView& view = build();
    ASSERT_NE(renderView, nullptr);
    const std::vector<int> order = {childIndex(view, indexWheelView), childIndex(view, instructionsView),
                                    childIndex(view, designView), childIndex(view, renderView),
                                    childIndex(view, mastView)};
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_GE(order.front(), 0);
    // The panel is the inset of this design view: its rectangle while it is expanded, none else.
    ASSERT_TRUE(renderView->expandedDesignViewRect);
    designView->expanded = true;
    designView->rect.set(10, 20, 300, 400);
    const std::optional<UIRect> corner = renderView->expandedDesignViewRect();
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(std::tie(corner->x1, corner->y1, corner->x2, corner->y2), std::make_tuple(10.0f, 20.0f, 300.0f, 400.0f));
    designView->expanded = false;
    EXPECT_FALSE(renderView->expandedDesignViewRect().has_value());

    // Beside the design view at 1024 x 768: (380, 403.6)-(681, 596).
    view.layout();
    EXPECT_FLOAT_EQ(renderView->rect.x1, 380);
    EXPECT_NEAR(renderView->rect.y1, 403.6f, 1e-3f);
    EXPECT_FLOAT_EQ(renderView->rect.x2, 681);
    EXPECT_FLOAT_EQ(renderView->rect.y2, 596);

    view.deleteRenderPanel();
    EXPECT_EQ(renderView, nullptr);
    EXPECT_EQ(childIndex(view, mastView), order.back() - 1) << "the panel is no child any more";
}

TEST_F(RenderPanelWiring, ItsSeamsAnswerWhileTheProgramHasThemInstalled)
{
    MainView& view = build();
    ASSERT_NE(renderView, nullptr);
    InstalledSeams installed;

    renderView->renderRequested = false;
    seam<RenderRequestSeam>().requestRender();
    EXPECT_TRUE(renderView->renderRequested);
    // The tools' door to the panel is the panel itself.
    EXPECT_EQ(view.views().render, static_cast<RenderPanel*>(renderView));
    EXPECT_EQ(&screen_.parts().renderPanel(), static_cast<RenderPanel*>(renderView));
    renderView->renderRequested = false;
    screen_.parts().renderPanel().requestRender();
    EXPECT_TRUE(renderView->renderRequested);

    {
        MutexGuard guard(renderView->lock);
        renderView->values.refractiveIndex = 1.76f;
    }
    EXPECT_FLOAT_EQ(view.views().render->getRefractiveIndex(), 1.76f);
    // The design writers take the wheel's index half and the panel's material half.
    currentDesign->base = 0;
    indexWheelView->startIndex = 5;
    const DesignWriteSettings settings = currentDesignWriteSettings(*currentDesign);
    EXPECT_EQ(settings.startIndex, 5);
    EXPECT_FLOAT_EQ(settings.refractiveIndex, 1.76f);

    EXPECT_EQ(view.views().renderControl, renderView) << "the design view's corner passes input to it";

    seam<RenderPanelErrorSeam>().showError("Error", "Could not save file");
    ASSERT_NE(view.errorDialog, nullptr);
    EXPECT_TRUE(view.errorDialog->open);
    EXPECT_STREQ(view.errorDialog->title, "Error");
    EXPECT_STREQ(view.errorDialog->message, "Could not save file");

    removeSeams();
    EXPECT_FALSE(seamInstalled<RenderRequestSeam>());
    EXPECT_FALSE(seamInstalled<RenderPanelErrorSeam>());
    installSeams();
}

TEST_F(RenderPanelWiring, FollowsTheViewModesAndItsExpandButton)
{
    MainView& view = build();
    ASSERT_NE(renderView, nullptr);
    struct Case {
        int mode;
        bool visible, full;
    };
    for (const Case& c : {Case {VIEW_MODE_INSTRUCTIONS, false, false}, Case {VIEW_MODE_DESIGN, true, false},
                          Case {VIEW_MODE_RENDER, true, true}, Case {VIEW_MODE_ALL, true, false}}) {
        SCOPED_TRACE(c.mode);
        view.setViewMode(c.mode);
        EXPECT_EQ(renderView->visible != 0, c.visible);
        EXPECT_EQ(renderView->fullLayout, c.full);
    }
    // Its expand button: the render alone, and back to all the views.
    view.onEvent(renderView, EVENT_TOGGLE_EXPAND, 0);
    EXPECT_EQ(view.viewMode(), VIEW_MODE_RENDER);
    EXPECT_TRUE(renderView->fullLayout);
    EXPECT_FALSE(designView->visible);
    view.onEvent(renderView, EVENT_TOGGLE_EXPAND, 0);
    EXPECT_EQ(view.viewMode(), VIEW_MODE_ALL);
    EXPECT_FALSE(renderView->fullLayout);
}

TEST_F(RenderPanelWiring, ALoadedDesignSelectsItsLightingModel)
{
    build();
    ASSERT_NE(renderView, nullptr);
    EXPECT_EQ(currentLightingModelName(), "Random");
    std::snprintf(currentDesign->renderInfo.lightingModel, sizeof currentDesign->renderInfo.lightingModel, "cosine");
    mainViewParts().designLoaded();
    const int selected = renderView->lightingModelList->selectedIndex;
    ASSERT_GE(selected, 0);
    EXPECT_EQ(renderView->lightingModels[size_t(selected)].name, "Cosine");
    EXPECT_EQ(currentLightingModelName(), "Cosine");
}

TEST_F(RenderPanelWiring, TheLayoutSetterStartsThePanelsChangeAndWithoutAPanelDoesNothing)
{
    screen_.build();
    ASSERT_EQ(renderView, nullptr);
    setRenderPanelLayout(true); // no panel: nothing

    build();
    ASSERT_NE(renderView, nullptr);
    EXPECT_FALSE(renderView->fullLayout);
    setRenderPanelLayout(true);
    EXPECT_TRUE(renderView->fullLayout);
    const UIRect full = renderView->layoutRect(true);
    EXPECT_FLOAT_EQ(renderView->layoutChange.to.x1, full.x1);
    EXPECT_FLOAT_EQ(renderView->layoutChange.to.y2, full.y2);
}

TEST_F(RenderPanelWiring, ExitWritesTheEightRenderKeysAndNoOther)
{
    build();
    ASSERT_NE(renderView, nullptr);
    screen_.view()->deleteRenderPanel();
    std::vector<std::string> keys;
    for (const ConfigEntry& entry : appConfig->entries())
        if (entry.key.rfind("RENDER_", 0) == 0)
            keys.push_back(entry.key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string> {RENDER_BG_COLOR, RENDER_HEADSHADOW_COLOR, RENDER_HEADSHADOW_HALFANGLE,
                                               RENDER_HIGH_RES, RENDER_LOW_RES, RENDER_NUM_BOUNCES,
                                               RENDER_SEPARATE_WINDOW_COLOR, RENDER_WINDOW_COLOR}));
    EXPECT_FLOAT_EQ(appConfig->getFloat(RENDER_LOW_RES, 0), 200);
    EXPECT_FLOAT_EQ(appConfig->getFloat(RENDER_HIGH_RES, 0), 400);
}

} // namespace
