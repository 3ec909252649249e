// The instructions list with the main screen and fakes of what lies above it: layout at
// 1024 x 768, selection, dragging, the tier commands, the note and the read-only tool modes. The
// list's neighbours are the screen's own (the mast panel, the index wheel, the main view).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/LpzFile.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/geometry/TierEdits.h"
#include "core/settings/ConfigFile.h"
#include "platform/ShellRequests.h"
#include "platform/UpdateCheck.h"
#include "screens/DesignView.h"
#include "screens/IndexWheelView.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "tests/screens/InstructionTestSupport.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertySlider.h"
#include "ui/UIVerticalScrollbar.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

using namespace instruction_test;

namespace {

class FakeRender : public RenderRequestSeam {
public:
    void requestRender() override { ++requests; }
    int requests = 0;
};

// The parts above the screens: the tools the main view shows.
class FakeParts : public MainViewParts {
public:
    void showTool(MainTool tool) override { games += tool == MainTool::FallingGemGame ? 1 : 0; }
    int games = 0;
};

class InstructionsViewTest : public testing_support::GlTest {
protected:
    InstructionsViewTest() : GlTest(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT) { }

    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        previousFont = uiFont;
        uiFont = font.get();
        screen = std::make_unique<testing_support::MainScreenScope>();
        screen->seams.install<RenderRequestSeam>(&render);
        updateAvailable = 0;
        build();
    }

    // The main screen, and with it the list, built anew from the settings; smallest-square open.
    void build()
    {
        main = &screen->build();
        view = instructionsView;
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(loadDesignFile(*currentDesign, testing_support::fixturePath("smallest-square.asc").c_str(), true));
        view->reset();
        frameDelta = 1;
        frame();
    }

    void TearDown() override
    {
        // The screen goes while the context that drew it still exists.
        screen.reset();
        main = nullptr;
        uiFont = previousFont;
        useRealWidgetTime();
        GlTest::TearDown();
    }

    void frame()
    {
        gl->setUp2D();
        view->draw();
    }

    // A press and release at a later moment than the last (no double tap unless asked for).
    void tap(float x, float y, double gap = 1.0)
    {
        clock += gap;
        setWidgetTimeForTests(clock);
        view->onTouchDown(0, x, y);
        view->onTouchUp(0, x, y);
        frame();
    }

    void press(int button)
    {
        tierButtons(button)->onTouchDown(0, 0, 0);
        tierButtons(button)->onTouchUp(0, 0, 0);
        frame();
    }
    UIClickRect* tierButtons(int j) { return view->tierButtons[j]; }
    // The panel of a selected row at 1024 x 768: four buttons a line, two lines.
    void expectTierButtonsInPlace()
    {
        const float xs[4] = {50.5f, 143.5f, 236.5f, 329.5f};
        for (int j = 0; j < TIER_BUTTON_COUNT; ++j) {
            SCOPED_TRACE(j);
            EXPECT_FLOAT_EQ(tierButtons(j)->rect.cx, xs[j % 4]);
            EXPECT_FLOAT_EQ(tierButtons(j)->rect.cy, j < 4 ? 545 : 579);
        }
    }

    // A press, a move and a release routed by the input manager, as the shell sends them.
    void drag(float x1, float y1, float x2, float y2)
    {
        inputManager->dispatchTouchDown(0, x1, y1);
        inputManager->dispatchTouchMove(0, x2, y2);
        inputManager->dispatchTouchUp(0, x2, y2);
        frame();
    }

    std::string tierAngles() const
    {
        std::string text;
        for (const Tier& t : currentDesign->tiers)
            text += (text.empty() ? "" : " ") + std::to_string(int(t.angle + 0.5));
        return text;
    }
    int snapshots() const { return main->session().undoRing.head; }
    MastView& mast() const { return *main->views().mast; }

    std::unique_ptr<BitmapFont> font = fixedAdvanceFont();
    BitmapFont* previousFont = nullptr;
    FakeRender render;
    // The document state the screen's scope installs (a record of the globals).
    DocumentStateRecord document;
    std::unique_ptr<testing_support::MainScreenScope> screen;
    MainView* main = nullptr;
    InstructionsView* view = nullptr;
    double clock = 100;
};

// Row centres of smallest-square at 1024 x 768: the pavilion-side rows, then the crown ones.
constexpr float ROW_X = 100;
constexpr float FIRST_PAVILION_ROW_Y = 139.5f;
constexpr float FIRST_CROWN_ROW_Y = 192.5f;

TEST_F(InstructionsViewTest, ListLiesWhereTheLayoutPutsIt)
{
    EXPECT_FLOAT_EQ(view->rect.x1, 4);
    EXPECT_FLOAT_EQ(view->rect.x2, 376);
    EXPECT_FLOAT_EQ(view->rect.y1, 76);
    EXPECT_FLOAT_EQ(view->rect.y2, 596);
    EXPECT_FLOAT_EQ(view->pavilionHeadingRect.y1, 112);
    EXPECT_FLOAT_EQ(view->pavilionHeadingRect.y1 + InstructionsView::headingHeight(), 131);
    ASSERT_EQ(view->rows.size(), 4u);
    EXPECT_FLOAT_EQ(view->rows[0].rect.height(), 17);
    EXPECT_FLOAT_EQ(view->rows[0].rect.cy, FIRST_PAVILION_ROW_Y);
    EXPECT_FLOAT_EQ(view->crownHeadingRect.y1, 165);
    EXPECT_FLOAT_EQ(view->rows[2].rect.cy, FIRST_CROWN_ROW_Y);
    EXPECT_FLOAT_EQ(view->expandButton->cx, 360);
    EXPECT_FLOAT_EQ(view->expandButton->cy, 92);

    tap(ROW_X, FIRST_PAVILION_ROW_Y);
    expectTierButtonsInPlace();
}

// A load resets the list; the same file opened again gives the same tiers, which the list must not
// take for the rows it has just emptied.
TEST_F(InstructionsViewTest, AResetListsTheRowsOfTheSameDesignAgain)
{
    frame();
    ASSERT_EQ(view->rows.size(), 4u);
    view->reset();
    frame();
    EXPECT_EQ(view->rows.size(), 4u);
    EXPECT_FLOAT_EQ(view->pavilionHeadingRect.y1, 112);
    EXPECT_FLOAT_EQ(view->rows[0].rect.cy, FIRST_PAVILION_ROW_Y);
}

TEST_F(InstructionsViewTest, TheBannerShortensTheListAndExpandingKeepsItsRow)
{
    updateAvailable = 1;
    view->layout();
    EXPECT_FLOAT_EQ(view->rect.y2, 576);
    EXPECT_FLOAT_EQ(view->updateBanner->rect.y1, 576);
    setInstructionsViewLayout(true);
    frame();
    EXPECT_FLOAT_EQ(view->rect.x2, 681);
    EXPECT_FLOAT_EQ(view->rect.y2, 576);
    shellRequests = 0;
    view->updateBanner->onTouchDown(0, 10, 580);
    EXPECT_TRUE(shellRequests & SHELL_OPEN_UPDATE_PAGE);
    shellRequests = 0;
    updateAvailable = 0;
}

// Scripted runs read and shoot the list once its rectangle and button panel have arrived
// ("Instructions:still").
TEST_F(InstructionsViewTest, TheListReportsItsRestOnlyOnceItsPanelAndRectangleHaveArrived)
{
    testing_support::TempDir folder;
    testing_support::ScopedEnv rects(TEST_RECTS_ENV_NAME, folder.file("rects").c_str());
    const auto drawnStill = [&] {
        frame();
        flushTestRects(); // as the frame pass does after each draw
        return lastTestRectsText().find(" Instructions:still\n") != std::string::npos;
    };
    EXPECT_TRUE(drawnStill()) << "listed at rest";
    frameDelta = 0.005f; // a slide of 68 units at 2000 a second: 7 frames; the change of size: 10
    const struct {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"a row selected: the button panel slides in", [&] { tap(ROW_X, FIRST_CROWN_ROW_Y); }},
        {"the row deselected: the panel slides away", [&] { tap(ROW_X, FIRST_CROWN_ROW_Y); }},
        {"expanded: the list changes size", [&] { setInstructionsViewLayout(true); }},
        {"back beside the other views", [&] { setInstructionsViewLayout(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        int frames = 0;
        for (; !drawnStill() && frames < 100; ++frames) {
            ASSERT_TRUE(view->layoutChange.moving() || view->buttonPanelOffset != view->buttonPanelTarget())
                << "no label while something moves (frame " << frames << ")";
        }
        EXPECT_GT(frames, 3) << "it moved over several frames";
        EXPECT_LT(frames, 100) << "arrived";
        EXPECT_TRUE(drawnStill()) << "a frame after the arrival is at rest too";
    }
    frameDelta = 1;
}

TEST_F(InstructionsViewTest, HeadingsChooseTheSideOfTheNextCut)
{
    tap(ROW_X, view->crownHeadingRect.y1 + 5);
    EXPECT_EQ(currentCutCalculator->side, CUT_SIDE_CROWN);
    tap(ROW_X, view->pavilionHeadingRect.y1 + 5);
    EXPECT_EQ(currentCutCalculator->side, CUT_SIDE_PAVILION);
}

TEST_F(InstructionsViewTest, ShortPressesSelectAndLongDragsMoveWithinTheirSide)
{
    const int before = snapshots();
    clock += 1;
    setWidgetTimeForTests(clock);
    view->onTouchDown(0, ROW_X, FIRST_PAVILION_ROW_Y);
    view->onTouchMove(0, ROW_X + 5, FIRST_PAVILION_ROW_Y + 5);
    view->onTouchUp(0, ROW_X + 5, FIRST_PAVILION_ROW_Y + 5);
    frame();
    EXPECT_EQ(view->selectedRow, 0);
    EXPECT_EQ(snapshots(), before);
    EXPECT_EQ(tierAngles(), "90 142 20 10");

    tap(ROW_X, FIRST_PAVILION_ROW_Y); // the selected row: deselected
    EXPECT_EQ(view->selectedRow, -1);

    clock += 1;
    setWidgetTimeForTests(clock);
    view->onTouchDown(0, ROW_X, FIRST_PAVILION_ROW_Y);
    for (float y : {150.0f, 176.0f, 250.0f, 400.0f}) {
        view->onTouchMove(0, ROW_X, y);
        frame();
    }
    view->onTouchUp(0, ROW_X, 400);
    frame();
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_EQ(tierAngles(), "142 90 20 10"); // the crown tiers stay after
    ASSERT_GE(view->selectedRow, 0);
    EXPECT_EQ(view->rows[size_t(view->selectedRow)].tierIndex, 1);
}

TEST_F(InstructionsViewTest, MoveUpOnTheFirstTierOfASideKeepsTheOrderButStoresASnapshot)
{
    const int before = snapshots();
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    press(TIER_BUTTON_MOVE_UP);
    EXPECT_EQ(tierAngles(), "90 142 20 10");
    EXPECT_EQ(snapshots(), before + 1);
    press(TIER_BUTTON_MOVE_DOWN);
    EXPECT_EQ(tierAngles(), "90 142 10 20");
    EXPECT_EQ(view->rows[size_t(view->selectedRow)].tierIndex, 3);
}

TEST_F(InstructionsViewTest, FrostedTurnsOnBelowHalfAndOffFromHalf)
{
    // A tier of eight facets: smallest-square's four crown facets twice over are not at hand, so
    // the girdle tier is given eight.
    Design& d = *currentDesign;
    d.tiers[3].facets.resize(8, d.tiers[3].facets[0]);
    d.getScratch().copyFrom(d);
    frame();
    struct Case {
        int frosted;
        float expected;
    };
    for (const Case& c : {Case {3, 0.5f}, Case {4, 0.0f}}) {
        SCOPED_TRACE(c.frosted);
        for (size_t k = 0; k < 8; ++k)
            d.tiers[3].facets[k].frosting = int(k) < c.frosted ? 0.5f : 0.0f;
        view->selectTier(3);
        frame();
        ASSERT_GE(view->selectedRow, 0);
        press(TIER_BUTTON_FROSTED);
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(d.tiers[3].facets[k].frosting, c.expected);
            EXPECT_EQ(d.getScratch().tiers[3].facets[k].frosting, c.expected);
        }
    }
}

TEST_F(InstructionsViewTest, ABlankFaceCannotBeHiddenOrDeleted)
{
    currentDesign->resetToCube(1.15); // every tier still a face of the blank
    frame();
    ASSERT_TRUE(isBlankFaceTier(view->rows[0].tierIndex));
    const int before = snapshots();
    tap(ROW_X, FIRST_PAVILION_ROW_Y);
    ASSERT_EQ(view->selectedRow, 0);
    document.setDesignModified(false);
    press(TIER_BUTTON_SHOW_HIDE);
    EXPECT_TRUE(document.designModified());
    EXPECT_EQ(currentDesign->tiers[size_t(view->rows[0].tierIndex)].visible, 1);
    press(TIER_BUTTON_DELETE);
    EXPECT_EQ(currentDesign->tiers.size(), 3u);
    EXPECT_EQ(snapshots(), before);
}

TEST_F(InstructionsViewTest, ShowHideKeepsTheTierSelectedAndStoresNoSnapshot)
{
    const int before = snapshots();
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    const int tier = view->rows[size_t(view->selectedRow)].tierIndex;
    press(TIER_BUTTON_SHOW_HIDE);
    EXPECT_EQ(currentDesign->tiers[size_t(tier)].visible, 0);
    EXPECT_EQ(view->rows[size_t(view->selectedRow)].tierIndex, tier);
    EXPECT_LT(currentDesign->tiers[size_t(tier)].id, 1 << 24);
    EXPECT_EQ(snapshots(), before);
    EXPECT_GT(render.requests, 0);
}

TEST_F(InstructionsViewTest, DeleteRemovesTheSelectedTier)
{
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    press(TIER_BUTTON_DELETE);
    EXPECT_EQ(tierAngles(), "90 142 10");
    EXPECT_EQ(view->selectedRow, -1);
}

TEST_F(InstructionsViewTest, NotesAreStoredUpTo255CharactersAndTheGameWordsKeepTheOldNote)
{
    FakeParts parts;
    screen->seams.install<MainViewParts>(&parts);
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    const int tier = view->rows[size_t(view->selectedRow)].tierIndex;
    struct Case {
        std::string typed;
        std::string stored;
        int games;
    };
    const Case cases[] = {
        {std::string(300, 'n'), std::string(255, 'n'), 0},
        {"HheeTATAqz", std::string(255, 'n'), 1},
        {"HOMEhomeEnterEnterTabAltTabAltQZ", std::string(255, 'n'), 2},
        {"polish", "polish", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Typed into the focused field and ended with Enter, with no frame drawn between.
        focusManager->focused = view->noteField;
        view->noteField->onFocusGained();
        view->noteField->onKey(KEY_BACKSPACE);
        for (char ch : c.typed)
            view->noteField->onKey(KeyCode(ch));
        view->noteField->onKey(KEY_ENTER);
        EXPECT_FALSE(view->noteField->editing);
        EXPECT_EQ(std::string(currentDesign->tiers[size_t(tier)].instructions), c.stored);
        EXPECT_EQ(parts.games, c.games) << "the game through the main view";
        EXPECT_EQ(designModified, c.games == 0 || c.stored == "polish");
        designModified = false;
    }
}

TEST_F(InstructionsViewTest, EditTierTakesTheTierOutAndEscapeGivesItBack)
{
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    const Tier edited = currentDesign->tiers[size_t(view->rows[size_t(view->selectedRow)].tierIndex)];
    IndexWheelView& wheel = *main->views().indexWheel;
    ASSERT_EQ(wheel.symmetry, 8) << "a new design's";
    press(TIER_BUTTON_EDIT);
    EXPECT_EQ(currentDesign->tiers.size(), 3u);
    EXPECT_EQ(main->session().editedTierIndex, 2);
    ASSERT_NE(main->session().tierEditBackup, nullptr);
    EXPECT_EQ(main->session().tierEditBackup->tiers.size(), 4u);
    EXPECT_EQ(currentCutCalculator->side, CUT_SIDE_CROWN);
    // The crown tier at 20 degrees: the mast shows and sends its angle and depth.
    EXPECT_FLOAT_EQ(mast().angleSlider->getValue(), float(edited.angle));
    EXPECT_FLOAT_EQ(mast().depthSlider->getValue(), float(edited.depth));
    EXPECT_DOUBLE_EQ(mast().cutAngle, edited.angle);
    EXPECT_DOUBLE_EQ(mast().cutDepth, edited.depth);
    EXPECT_EQ(wheel.symmetry, 4) << "the wheel set up from the tier's four facets";
    EXPECT_EQ(wheel.mirror, 0);
    EXPECT_EQ(view->selectedRow, -1);
    main->onKey(KEY_ESCAPE);
    EXPECT_EQ(tierAngles(), "90 142 20 10");
}

// Giving up a re-cut is no edit: the design, its unsaved-changes flag and the undo ring are as they
// were before "Edit|Tier", whatever the ring held (a redo pending stays, and no redo appears that
// would take the tier out again).
TEST_F(InstructionsViewTest, GivingUpARecutLeavesTheDesignItsFlagAndTheRingAsTheyWere)
{
    const struct {
        const char* name;
        bool escape; // else the mast's "CANCEL"
        // The last crown tier deleted and the delete undone: modified, a redo pending. The re-cut
        // takes out the other crown tier, so that a redo of the re-cut is told from the delete's.
        bool undoneFirst;
    } cases[] = {
        {"CANCEL on a design just opened", false, false},
        {"Escape on a design just opened", true, false},
        {"CANCEL with a redo pending", false, true},
        {"Escape with a redo pending", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        document.setDesignModified(false);
        if (c.undoneFirst) {
            tap(ROW_X, FIRST_CROWN_ROW_Y + 17);
            press(TIER_BUTTON_DELETE);
            ASSERT_EQ(tierAngles(), "90 142 20");
            main->session().undo();
            frame();
        }
        const UndoRing& ring = main->session().undoRing;
        const std::string angles = tierAngles();
        const bool modified = document.designModified();
        const int cursor = ring.cursor, head = ring.head, tail = ring.tail;
        const bool canUndo = ring.canUndo(), canRedo = ring.canRedo();

        tap(ROW_X, FIRST_CROWN_ROW_Y, 5);
        press(TIER_BUTTON_EDIT);
        ASSERT_TRUE(main->session().recutting());
        ASSERT_NE(tierAngles(), angles);
        if (c.escape)
            main->onKey(KEY_ESCAPE);
        else
            mast().onEvent(mast().resetButton, EVENT_CHANGED);
        frame();

        EXPECT_FALSE(main->session().recutting());
        EXPECT_EQ(main->views().design->markerFade, 0.0f) << "nothing of the cancelled cut stays drawn";
        EXPECT_EQ(tierAngles(), angles);
        EXPECT_EQ(document.designModified(), modified);
        EXPECT_EQ(ring.cursor, cursor);
        EXPECT_EQ(ring.head, head);
        EXPECT_EQ(ring.tail, tail);
        EXPECT_EQ(ring.canUndo(), canUndo);
        EXPECT_EQ(ring.canRedo(), canRedo);
        main->session().redo();
        EXPECT_EQ(tierAngles(), c.undoneFirst ? "90 142 20" : angles) << "a redo redoes what was undone, nothing else";
    }
}

TEST_F(InstructionsViewTest, ToolModesMakeTheListReadOnlyUntilTheyEnd)
{
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    ASSERT_EQ(view->selectedRow, 2);
    for (int mode : {2, 5, 6}) {
        SCOPED_TRACE(mode);
        mast().mode = mode; // as the list reads the panel's mode when it draws
        frame();
        EXPECT_FALSE(view->interactive);
        EXPECT_EQ(view->selectedRow, -1);
        tap(ROW_X, FIRST_CROWN_ROW_Y);
        EXPECT_EQ(view->selectedRow, -1);
        view->onEvent(tierButtons(TIER_BUTTON_DELETE), EVENT_CHANGED);
        EXPECT_EQ(currentDesign->tiers.size(), 4u);
        mast().mode = MAST_MODE_CUT;
        frame();
        EXPECT_TRUE(view->interactive);
        tap(ROW_X, FIRST_CROWN_ROW_Y);
        EXPECT_EQ(view->selectedRow, 2);
    }
}

TEST_F(InstructionsViewTest, RowsOfAnotherTierListAreNeverEdited)
{
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    view->rows[size_t(view->selectedRow)].tierIndex = 9; // as if built from a longer preview
    view->onEvent(tierButtons(TIER_BUTTON_DELETE), EVENT_CHANGED);
    view->onEvent(tierButtons(TIER_BUTTON_EDIT), EVENT_CHANGED);
    EXPECT_EQ(currentDesign->tiers.size(), 4u);
}

TEST_F(InstructionsViewTest, ACutPreviewClearsTheSelection)
{
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    setPendingTier(*currentDesign, 150, 4, 0, 0.2);
    currentDesign->previewCuts(false, true);
    ASSERT_FALSE(currentDesign->scratch->newFacets.empty());
    frame();
    EXPECT_EQ(view->selectedRow, -1);
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    EXPECT_EQ(view->selectedRow, -1);
}

} // namespace

namespace {

TEST_F(InstructionsViewTest, ALongListScrollsByTheWheelInsideIt)
{
    Design& d = *currentDesign;
    for (int i = 0; i < 40; ++i)
        d.tiers.push_back(planeTier(100 + i, {0, 90, 180, 270}));
    frame();
    frame(); // the scrollbar now shown: the rows are wrapped to its narrower list
    ASSERT_GT(view->maxScroll, 0);
    EXPECT_TRUE(view->scrollbar->visible);
    const float top = view->rows[0].rect.y1;
    view->onWheel(2, 100, 300);
    EXPECT_FLOAT_EQ(view->scrollbar->value, 0.1f);
    view->onWheel(-1, 700, 300); // outside the list
    EXPECT_FLOAT_EQ(view->scrollbar->value, 0.1f);
    frame();
    EXPECT_FLOAT_EQ(view->rows[0].rect.y1, top - 0.1f * view->maxScroll);
    view->onWheel(-5, 100, 300);
    EXPECT_FLOAT_EQ(view->scrollbar->value, 0.0f);
}

} // namespace

namespace {

TEST_F(InstructionsViewTest, PreformMarksAGuideTierInTheDesignAndItsScratchWithoutASnapshot)
{
    currentDesign->getScratch().copyFrom(*currentDesign);
    const int before = snapshots();
    tap(ROW_X, FIRST_PAVILION_ROW_Y + 17); // the 142° tier
    const int tier = view->rows[size_t(view->selectedRow)].tierIndex;
    press(TIER_BUTTON_PREFORM);
    EXPECT_EQ(currentDesign->tiers[size_t(tier)].guide, 1);
    EXPECT_EQ(currentDesign->getScratch().tiers[size_t(tier)].guide, 1);
    EXPECT_STREQ(currentDesign->tiers[size_t(tier)].name, "PF1");
    EXPECT_EQ(snapshots(), before);
    EXPECT_TRUE(designModified);
    EXPECT_EQ(view->rows[1].lines[0].text, "{96-24-48-72}");
    press(TIER_BUTTON_MORE); // no action
    EXPECT_EQ(currentDesign->tiers[size_t(tier)].guide, 1);
}

} // namespace

namespace {

class FrostSliderTest : public InstructionsViewTest {
protected:
    void SetUp() override
    {
        InstructionsViewTest::SetUp();
        if (IsSkipped())
            return;
        appConfig->setBool(ENABLE_FROSTING_SLIDER, true);
        build();
        ASSERT_NE(view->frostSlider, nullptr);
    }
};

TEST_F(InstructionsViewTest, WithoutTheSettingTheFrostedButtonStaysAndNoSliderIsBuilt)
{
    EXPECT_EQ(view->frostSlider, nullptr);
    EXPECT_STREQ(tierButtons(TIER_BUTTON_FROSTED)->label, "Frosted");
    EXPECT_TRUE(tierButtons(TIER_BUTTON_FROSTED)->enabled);
    EXPECT_EQ(view->children.size(), 3u + TIER_BUTTON_COUNT + 1u);
}

TEST_F(FrostSliderTest, TheSliderTakesTheSeventhButtonsPlaceAndTheButtonsKeepTheirLayout)
{
    UIClickRect* frosted = tierButtons(TIER_BUTTON_FROSTED);
    EXPECT_STREQ(frosted->label, "");
    EXPECT_FALSE(frosted->enabled);
    // Built after the tier buttons, before the banner.
    ASSERT_EQ(view->children.size(), 3u + TIER_BUTTON_COUNT + 2u);
    EXPECT_EQ(view->children[3 + TIER_BUTTON_COUNT], view->frostSlider);
    EXPECT_EQ(view->children.back(), view->updateBanner);
    EXPECT_FALSE(view->frostSlider->visible); // no row selected: the panel is away

    tap(ROW_X, FIRST_CROWN_ROW_Y);
    expectTierButtonsInPlace();
    // The seventh button spans x 190..283, y 562..596: the track and the field on its middle.
    const UIPropertySlider& slider = *view->frostSlider;
    EXPECT_TRUE(slider.visible);
    EXPECT_FLOAT_EQ(slider.trackRect.x1, 194);
    EXPECT_FLOAT_EQ(slider.trackRect.x2, 239);
    EXPECT_FLOAT_EQ(slider.trackRect.y1, 569);
    EXPECT_FLOAT_EQ(slider.trackRect.y2, 589);
    EXPECT_FLOAT_EQ(slider.field->rect.x1, 243);
    EXPECT_FLOAT_EQ(slider.field->rect.x2, 279);
    EXPECT_STREQ(slider.field->suffix, "%");
    EXPECT_STREQ(slider.field->format, "%.0f");

    struct Hit {
        float x, y;
        UIControl* expected;
    };
    const Hit hits[] = {
        {216, 579, view->frostSlider},
        {261, 579, slider.field},
        {200, 563, view->frostSlider},
        {236.5f, 558, tierButtons(TIER_BUTTON_MOVE_DOWN)}, // the slider's empty label row lies here
        {143.5f, 579, tierButtons(TIER_BUTTON_PREFORM)},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.x << ", " << h.y);
        EXPECT_EQ(view->hitTest(0, h.x, h.y), h.expected);
    }
}

TEST_F(FrostSliderTest, MovingTheSliderFrostsTheTierInTheDesignAndItsScratchWithoutASnapshot)
{
    Design& d = *currentDesign;
    d.getScratch().copyFrom(d);
    tap(ROW_X, FIRST_CROWN_ROW_Y);
    const size_t tier = size_t(view->rows[size_t(view->selectedRow)].tierIndex);
    const int before = snapshots();
    const int renders = render.requests;
    designModified = false;
    const UIRect track = view->frostSlider->trackRect;

    struct Case {
        float toX;
        float frosting;
    };
    // A quarter along the track, then past its right end.
    for (const Case& c : {Case {track.x1 + 0.25f * track.width(), 0.25f}, Case {track.x2 + 30, 1.0f}}) {
        SCOPED_TRACE(c.frosting);
        drag(track.x1 + 1, track.cy, c.toX, track.cy);
        for (const Design* design : {&d, &d.getScratch()})
            for (const Facet& facet : design->tiers[tier].facets)
                EXPECT_FLOAT_EQ(facet.frosting, c.frosting);
    }
    EXPECT_TRUE(designModified);
    EXPECT_EQ(snapshots(), before);
    EXPECT_GT(render.requests, renders);
    for (size_t t = 0; t < d.tiers.size(); ++t)
        EXPECT_EQ(d.tiers[t].facets[0].frosting, t == tier ? 1.0f : 0.0f);

    // Another row: the knob shows that tier's frosting, the first tier keeps its own and showing
    // it changes nothing.
    designModified = false;
    tap(ROW_X, FIRST_CROWN_ROW_Y + 17);
    frame();
    EXPECT_FALSE(designModified);
    EXPECT_FLOAT_EQ(view->frostSlider->getValue(), 0);
    EXPECT_FLOAT_EQ(d.tiers[tier].facets[0].frosting, 1.0f);
}

// The texts of the rows with the program's own font, drawn as a frame of the program draws them at
// the window sizes cutters use: each text inside its column (long names and notes cut and ended
// with "..."), the angles whole. What stays in a column is judged by the pixels drawn. The
// context holds the largest window; a smaller one takes its lower left corner, from where the
// viewport and the clip boxes count.
class InstructionTextsTest : public testing_support::GlTest {
protected:
    static constexpr int LARGEST_WIDTH = 1920, LARGEST_HEIGHT = 1200;
    InstructionTextsTest() : GlTest(LARGEST_WIDTH, LARGEST_HEIGHT) { }
    void SetUp() override
    {
        GlTest::SetUp();
        if (!IsSkipped())
            skin.emplace();
    }
    void TearDown() override
    {
        screen.reset();
        skin.reset();
        GlTest::TearDown();
    }

    // The pixels of the canvas box [x1, x2) x [y1, y2) in the frame read back that differ from
    // the row area's colour: a text's glyphs where nothing else is drawn.
    int inkIn(float x1, float y1, float x2, float y2) const
    {
        const float scale = float(clientWidth) / CANVAS_WIDTH; // pixels per canvas unit
        const int top = LARGEST_HEIGHT - clientHeight;
        const RgbaColor& area = themePalette[THEME_OPTION_PANEL];
        const int r = int(area.r * 255 + 0.5f), g = int(area.g * 255 + 0.5f), b = int(area.b * 255 + 0.5f);
        int ink = 0;
        for (int py = int(std::ceil(y1 * scale)); float(py) + 0.5f < y2 * scale; ++py)
            for (int px = int(std::ceil(x1 * scale)); float(px) + 0.5f < x2 * scale; ++px) {
                const testing_support::Rgba8 p = frame[size_t(top + py) * LARGEST_WIDTH + size_t(px)];
                ink += std::abs(p.r - r) > 2 || std::abs(p.g - g) > 2 || std::abs(p.b - b) > 2 ? 1 : 0;
            }
        return ink;
    }

    std::optional<testing_support::BuiltSkinScope> skin;
    std::unique_ptr<testing_support::MainScreenScope> screen;
    std::vector<testing_support::Rgba8> frame;
};

TEST_F(InstructionTextsTest, EachTextStaysInItsColumnAtEverySize)
{
    const struct {
        int width, height;
        bool expanded;
    } cases[] = {{1024, 768, false}, {1920, 1200, false}, {800, 600, false}, {1024, 768, true}, {1920, 1200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.expanded ? " expanded" : ""));
        screen.reset();
        screen = std::make_unique<testing_support::MainScreenScope>(c.width, c.height);
        screen->build();
        InstructionsView& view = *instructionsView;
        ASSERT_TRUE(loadDesignFile(*currentDesign, testing_support::fixturePath("long-tier-names.asc").c_str(), true));
        view.reset();
        setInstructionsViewLayout(c.expanded);
        frameDelta = 1;
        for (int i = 0; i < 2; ++i) {
            gl->setUp2D();
            beginCanvasFrame();
            view.draw();
        }
        frame = gl->readPixels();
        ASSERT_EQ(themePalette[THEME_OPTION_PANEL].a, 1.0f) << "the row area as filled";
        ASSERT_EQ(view.rows.size(), 7u);
        const InstructionColumns columns = instructionColumns(uiFont, MAST_MODE_CUT, view.anglePrecision);
        const float x = view.rect.x1;
        const float frameX = view.rect.x2 - uiMargin; // the row area's right edge, its frame the unit left of it
        int cutNames = 0, notes = 0;
        for (const InstructionRow& row : view.rows) {
            SCOPED_TRACE(row.name);
            ASSERT_LE(row.rect.y2, view.rect.y2 - uiMargin) << "the row in view";
            const float y1 = row.rect.y1 + uiMargin / 2, y2 = y1 + uiSmallTextSize;
            const ShownText& name = row.shownName;
            EXPECT_GT(inkIn(name.rect.x1, y1, name.rect.x2, y2), 0) << "the name drawn where the list says";
            // Between each text's room and the line or frame after it, nothing is drawn.
            EXPECT_EQ(inkIn(x + columns.angleColumn - uiMargin, y1, x + columns.angleColumn, y2), 0) << "the name";
            EXPECT_EQ(inkIn(x + columns.indexColumn - uiMargin / 2, y1, x + columns.indexColumn, y2), 0) << "the angle";
            // The note's room ends a margin short of the frame; where the line that ends the index
            // lines' content stands in that margin, the span begins right of it.
            const float noteRoomEnd = std::max(frameX - uiMargin, x + view.contentWidth + 1);
            EXPECT_EQ(inkIn(noteRoomEnd, y1, frameX - 1, y2), 0) << "the note";

            EXPECT_LE(name.rect.x2, x + columns.angleColumn - uiMargin + 1e-3f) << name.text;
            const bool cut = name.text != row.name;
            const std::string kept = cut ? name.text.substr(0, name.text.size() - 3) : name.text;
            EXPECT_EQ(row.name.substr(0, kept.size()), kept) << "the name's start";
            if (cut) {
                ++cutNames;
                EXPECT_FALSE(kept.empty()) << "a letter or more before the dots";
                EXPECT_EQ(name.text.substr(kept.size()), "...");
            }
            EXPECT_EQ(row.shownAngle.text, row.angleText) << "an angle is never cut";
            EXPECT_GE(row.shownAngle.rect.x1, x + columns.angleColumn);
            EXPECT_LT(row.shownAngle.rect.x2, x + columns.indexColumn);
            EXPECT_GT(row.shownIndex.rect.x1, x + columns.indexColumn);
            EXPECT_LE(row.shownIndex.rect.x2, frameX);
            if (!row.shownNote.text.empty()) {
                ++notes;
                EXPECT_GE(row.shownNote.rect.x1, row.shownIndex.rect.x1);
                EXPECT_LE(row.shownNote.rect.x2, frameX - uiMargin + 1e-3f) << row.shownNote.text;
            }
        }
        EXPECT_GT(cutNames, 0) << "the fixture's names are longer than the column";
        if (c.expanded) {
            EXPECT_EQ(notes, 2) << "the expanded list shows both notes";
        }
    }
}

} // namespace
