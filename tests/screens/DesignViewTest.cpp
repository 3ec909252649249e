// The design view without a window: camera, rays, picks, pointer input (mouse, touch, pinch),
// buttons, the starting block, the index ring and the edge meetpoint dialog, on a main screen at
// 1024 x 768 and UI scale 1 (one canvas unit is 1.28 pixels).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/geometry/Blanks.h"
#include "core/geometry/CutCalculator.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "screens/DesignView.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "screens/UISelectEdgeMeetpointDialog.h"
#include "tests/support/FixedWidgetTime.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/DocumentState.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertySlider.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

using testing_support::TempHome;

// Compares each component with an absolute tolerance, so a zero component may come out as a small
// rounding error of either sign.
void expectVec(const Vec3f& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 0.01f);
    EXPECT_NEAR(r.y1, y1, 0.01f);
    EXPECT_NEAR(r.x2, x2, 0.01f);
    EXPECT_NEAR(r.y2, y2, 0.01f);
}

// The main screen with its design view at 1024 x 768, in a private home folder, beside its real
// neighbours (the list, the mast panel); the widget clock fixed.
struct DesignScreen {
    // The clock is fixed before the screen is built, so whatever the widgets read while they are
    // made is already the test time.
    DesignScreen()
    {
        setWidgetTimeForTests(100);
        view = &scope.build();
    }
    // The screen goes first, while the fixed clock and the private home folder still exist. Touch
    // mode and the clock are globals, so they are put back for the tests that follow.
    ~DesignScreen()
    {
        scope.destroy();
        touchMode = 0;
        useRealWidgetTime();
    }

    // Declared before the scope, so the folder exists before the screen is built and is removed
    // after the scope has gone.
    TempHome home;
    testing_support::MainScreenScope scope;
    MainView* view = nullptr;
};

// Opens smallest-square.asc into the current design, the list's rows built for it (the list
// measures its rows with a font); false when it does not open.
bool openFixtureInto(MainView& view)
{
    if (!view.openDesign(testing_support::fixturePath("smallest-square.asc")))
        return false;
    std::unique_ptr<BitmapFont> font(widget_test::makeTestFont());
    BitmapFont* const previous = uiFont;
    // The font belongs to this function and is deleted on return. The global must point back to
    // the previous font before that, or later drawing would use a deleted one.
    uiFont = font.get();
    instructionsView->rebuild();
    uiFont = previous;
    return !instructionsView->rows.empty();
}

// Holds a built screen and short cuts for pointer input. The view pointer is read once in SetUp,
// so a test that builds the screen again has to go through the global designView afterwards.
class DesignViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen = std::make_unique<DesignScreen>();
        view = screen->view;
        dv = designView;
        ASSERT_NE(dv, nullptr);
    }
    void TearDown() override { screen.reset(); }
    // A failed ASSERT leaves this helper but not the test that called it. That is why the callers
    // check HasFatalFailure and return before they touch tiers that may not exist.
    void openFixture() { ASSERT_TRUE(openFixtureInto(*view)); }
    // A press and release through the input manager at canvas points, a second apart so that
    // no two taps make a double tap.
    void tap(float x, float y, int pointer = 0)
    {
        advanceClock(1);
        inputManager->dispatchTouchDown(pointer, x, y);
        inputManager->dispatchTouchUp(pointer, x, y);
    }
    // The whole distance is sent as a single move, so the view sees one change of (dx, dy) between
    // press and release.
    void drag(float x, float y, float dx, float dy)
    {
        advanceClock(1);
        inputManager->dispatchTouchDown(0, x, y);
        inputManager->dispatchTouchMove(0, x + dx, y + dy);
        inputManager->dispatchTouchUp(0, x + dx, y + dy);
    }
    // Keeps its own time and hands it to the widget clock. It starts at the same 100 the screen
    // sets, so the clock runs forward from there.
    void advanceClock(double seconds)
    {
        now += seconds;
        setWidgetTimeForTests(now);
    }
    // Calls the view's handler directly, without a hit test. A button can therefore be pressed
    // wherever it lies and whether or not it has been placed yet.
    void press(UIImageSelector* button) { dv->onEvent(button, EVENT_CHANGED, 0); }
    // Finds a tier by its angle in degrees, because an edit may change the tiers and with them an
    // index kept from before. Gives the first match within 0.01, or -1 without one.
    static int tierAt(double angle)
    {
        for (std::size_t i = 0; i < currentDesign->tiers.size(); ++i)
            if (std::fabs(currentDesign->tiers[i].angle - angle) < 0.01)
                return int(i);
        return -1;
    }
    UIRect viewport() const { return dv->viewportRect(); }

    std::unique_ptr<DesignScreen> screen;
    MainView* view = nullptr;
    DesignView* dv = nullptr;
    // The tier of the list's selected row; -1 without one.
    static int listTier() { return instructionsView->selectedTierIndex(); }
    double now = 100;
};

TEST_F(DesignViewTest, RectanglesOfTheNormalAndExpandedLayout)
{
    expectRect(dv->rect, 380, 76, 681, 399.6f);
    expectRect(viewport(), 380, 104, 681, 368.4f);
    expectRect(dv->targetRect(true), 4, 76, 681, 596);
    // The viewport is 264.4 units high and zoom is half the model height it shows: 264.4 / (2 *
    // 1.4) = 94.43 canvas units for a model unit. A smaller zoom value therefore magnifies the
    // stone.
    EXPECT_NEAR(viewport().height() / (2 * dv->zoom), 94.43f, 0.01f) << "units per model unit at zoom 1.4";

    dv->placeButtons();
    struct Place {
        const char* name;
        UIImageSelector* button;
        float cx, cy;
    };
    const Place normal[] = {{"expand", dv->expandButton, 665, 92},
                            {"Add Meet", dv->addMeetButton, 412.8f, 386},
                            {"clear", dv->clearMeetsButton, 484, 386},
                            {"Set Starting Ratios...", dv->startingRatiosButton, 624.2f, 386},
                            {"OK", dv->okButton, 629, 386},
                            {"X", dv->cancelButton, 662.6f, 386}};
    for (const Place& p : normal) {
        SCOPED_TRACE(p.name);
        EXPECT_NEAR(p.button->cx, p.cx, 0.01f);
        EXPECT_NEAR(p.button->cy, p.cy, 0.01f);
    }
    // Left and right edges of the width, length and height fields: 28.8 units wide, 48 apart, and
    // centred on the same height, 386, as the buttons beside them.
    const float fieldX[3][2] = {{485, 513.8f}, {533, 561.8f}, {581, 609.8f}};
    UINumericEdit* fields[3] = {dv->widthField, dv->lengthField, dv->heightField};
    for (int i = 0; i < 3; ++i)
        expectRect(fields[i]->rect, fieldX[i][0], 376.4f, fieldX[i][1], 395.6f);

    // The expand button toggles the screen between the design alone and all views.
    view->onEvent(dv->expandButton, EVENT_CHANGED, 0);
    // Just one of the two calls may switch the mode, since a second toggle would end back at all
    // views. The way back below goes through the view's handler alone.
    dv->onEvent(dv->expandButton, EVENT_CHANGED, 0);
    EXPECT_EQ(view->viewMode(), VIEW_MODE_DESIGN);
    EXPECT_TRUE(dv->expanded);
    // At progress 0 the move has begun but the rectangle is still the old one; stepTransition
    // carries it on.
    EXPECT_EQ(dv->layoutChange.progress, 0.0f);
    dv->placeButtons();
    const Place expanded[] = {{"Solid", dv->solidButton, 55, 138},
                              {"Wireframe", dv->wireframeButton, 55, 189},
                              {"Hidden|Lines", dv->hiddenLinesButton, 55, 240},
                              {"Delete|Facet", dv->deleteFacetButton, 630, 189},
                              {"Frost|Facet", dv->frostFacetButton, 630, 240}};
    // Puts the view at the end of its move without running frames, so the places below are those
    // of the finished layout.
    dv->rect = dv->layoutChange.to;
    dv->placeButtons();
    for (const Place& p : expanded) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.button->visible);
        EXPECT_NEAR(p.button->cx, p.cx, 0.01f);
        EXPECT_NEAR(p.button->cy, p.cy, 0.01f);
    }
    dv->onEvent(dv->expandButton, EVENT_CHANGED, 0);
    EXPECT_EQ(view->viewMode(), VIEW_MODE_ALL);
    EXPECT_FALSE(dv->expanded);

    // The view is shown with all views and alone, hidden behind the list or the render panel.
    const bool shown[] = {true, false, true, false};
    // The mode value itself indexes the table, so this relies on the four modes running from 0 to
    // 3 in the table's order.
    for (int mode = VIEW_MODE_ALL; mode <= VIEW_MODE_RENDER; ++mode) {
        view->setViewMode(mode);
        EXPECT_EQ(bool(dv->visible), shown[mode]) << "mode " << mode;
        EXPECT_EQ(dv->expanded, mode == VIEW_MODE_DESIGN) << "mode " << mode;
    }
}

TEST_F(DesignViewTest, TheTransitionTakesATwentiethOfASecondOfFramesAndEndsOnTheTarget)
{
    // A copy, because the view's own rectangle changes with each step.
    const UIRect from = dv->rect;
    setDesignViewLayout(true);
    // The move lasts 0.05 s, so a frame of 0.025 s covers half of it: x1 goes from 380 to 192 on
    // its way to 4.
    frameDelta = 0.025f;
    dv->stepTransition();
    EXPECT_NEAR(dv->rect.x1, (from.x1 + 4) / 2, 1e-4f) << "half way after 1/40 s";
    EXPECT_NEAR(dv->rect.y2, (from.y2 + 596) / 2, 1e-4f);
    // 0.025 + 0.03 = 0.055 s, past the 0.05 s of the move. The progress has to stop at 1, or the
    // rectangle would run beyond its target.
    frameDelta = 0.03f; // the last frame overshoots the end
    dv->stepTransition();
    expectRect(dv->rect, 4, 76, 681, 596);
    dv->stepTransition();
    expectRect(dv->rect, 4, 76, 681, 596);
    // The frame time is a global, so it is set back to 0 for later tests.
    frameDelta = 0;
    // Interpolates rectangles here in spite of its name. A progress below 0 is held at 0 and gives
    // the starting rectangle.
    expectRect(lerpColor(from, dv->layoutChange.to, -1), from.x1, from.y1, from.x2, from.y2);
}

TEST_F(DesignViewTest, RaysThroughTheViewportCentre)
{
    const UIRect v = viewport();
    struct Case {
        float rotationX;
        float origin[3], direction[3];
    };
    // The ray starts 10 model units from the stone's centre and points at it. At -90 degrees it
    // looks along +y from the side, at 0 down from above, at 180 up from below.
    const Case cases[] = {{-90, {0, -10, 0}, {0, 1, 0}}, {0, {0, 0, 10}, {0, 0, -1}}, {180, {0, 0, -10}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotationX);
        dv->rotationX = c.rotationX;
        Vec3f o, d;
        dv->screenToRay(v.cx, v.cy, o, d);
        expectVec(o, c.origin[0], c.origin[1], c.origin[2]);
        expectVec(d, c.direction[0], c.direction[1], c.direction[2]);
    }
    // 94.43 canvas units above the centre lie one model unit up; the pinch does not count.
    dv->rotationX = 0;
    // A pinch in progress scales the drawing through pinchScale. If the ray used it too, the
    // expected offset of one model unit below would be wrong.
    dv->pinchScale = 3;
    Vec3f o, d;
    // Canvas y grows downward, so subtracting moves up the screen and gives a positive model y.
    // The offset appears in the ray's origin. The wider tolerance allows for 94.43 being rounded.
    dv->screenToRay(v.cx + 94.43f, v.cy - 94.43f, o, d);
    expectVec(o, 1, 1, 10, 2e-3f);
}

TEST_F(DesignViewTest, ATapSelectsTheFacetUnderItInDesignAndScratchAndItsRowInTheList)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    const int pavilion = tierAt(142);
    ASSERT_GE(pavilion, 0);
    // Marks a facet the tap does not hit, so the loop below shows that a pick clears the old marks
    // as well as setting the new one.
    currentDesign->tiers[0].facets[0].mark = FACET_MARK_SELECTED; // cleared by the pick
    tap(viewport().cx, viewport().cy);
    ASSERT_EQ(listTier(), pavilion);
    // The pick has to reach both copies of the stone: the design and the scratch design, whose
    // metrics the measurement lines use. Marks that differed would show one selection and edit
    // another.
    for (Design* d : {currentDesign, &currentDesign->getScratch()}) {
        for (std::size_t t = 0; t < d->tiers.size(); ++t)
            for (std::size_t f = 0; f < d->tiers[t].facets.size(); ++f) {
                // The view starts side-on at rotationX -90, so the facet at index angle 0 of the
                // 142 degree tier lies under the viewport's centre.
                const bool hit = int(t) == pavilion && std::fabs(d->tiers[t].facets[f].indexAngle) < 1e-6;
                EXPECT_EQ(d->tiers[t].facets[f].mark, hit ? FACET_MARK_SELECTED : FACET_MARK_NONE)
                    << (d == currentDesign ? "design" : "scratch") << " tier " << t << " facet " << f;
            }
    }

    // A miss changes no marks; a drag of 5 units or more picks nothing.
    instructionsView->selectRow(-1);
    tap(viewport().x1 + 2, viewport().y1 + 2);
    // The distance is the sum of both axes: 3 + 2 reaches the limit of 5, while the straight line
    // is only about 3.6. This case would pick a facet if the length were measured the other way.
    drag(viewport().cx, viewport().cy, 3, 2);
    EXPECT_EQ(listTier(), -1);
    // The mark from the first tap is still there after the miss and the drag.
    EXPECT_NE(currentDesign->findSelectedFacet(), nullptr);
}

TEST_F(DesignViewTest, WheelDragAndDoubleTapMoveTheCamera)
{
    const float cx = dv->rect.cx, cy = dv->rect.cy;
    struct Zoom {
        float start;
        int notches;
        float expected;
    };
    // A notch changes the zoom by 0.1 and the result is held between 0.1 and 1.5: 1.4 + 0.3 = 1.7
    // becomes 1.5, 1.4 - 1.4 = 0 becomes 0.1, and 1.4 - 0.3 = 1.1 stays.
    for (const Zoom& z : {Zoom {1.4f, 3, 1.5f}, Zoom {1.4f, -14, 0.1f}, Zoom {1.4f, -3, 1.1f}}) {
        SCOPED_TRACE(z.notches);
        dv->zoom = z.start;
        inputManager->dispatchWheel(z.notches, cx, cy);
        EXPECT_NEAR(dv->zoom, z.expected, 1e-5f);
    }
    dv->zoom = 1.4f;
    inputManager->dispatchWheel(-3, 100, 300);
    EXPECT_FLOAT_EQ(dv->zoom, 1.4f) << "a notch outside the view";

    // A drag turns the stone by 0.7 degrees a unit, so 40 units give 28. Sideways movement goes to
    // rotationZ, up and down to rotationX.
    drag(cx, cy, 40, 0);
    EXPECT_FLOAT_EQ(dv->rotationZ, 28);
    EXPECT_FLOAT_EQ(dv->rotationX, 270) << "brought into [0, 360)";
    dv->rotationZ = 0;
    drag(cx, cy, 0, 40);
    // 270 + 28: the angle goes on from the value the previous drag left in [0, 360).
    EXPECT_FLOAT_EQ(dv->rotationX, 298);
    // Set to a value outside [0, 360) on purpose: a drag that was accepted would at least bring it
    // to 270, so an unchanged -90 shows that nothing ran.
    dv->rotationX = -90;
    advanceClock(1);
    // Calls the handlers directly, so the press reaches the view although (10, 10) lies outside
    // its rectangle.
    dv->onTouchDown(0, 10, 10);
    dv->onTouchMove(0, 60, 60);
    dv->onTouchUp(0, 60, 60);
    EXPECT_FLOAT_EQ(dv->rotationX, -90) << "a press outside the view";
    EXPECT_EQ(dv->dragMode, 0);

    for (int side : {CUT_SIDE_PAVILION, CUT_SIDE_CROWN}) {
        SCOPED_TRACE(side);
        currentCutCalculator->side = side;
        tap(cx, cy);
        // The second tap comes 0.1 s after the first and 2 units away, near enough to count as a
        // double tap. The tap helper would not do here, as it lets a second pass first.
        advanceClock(0.1);
        dv->onTouchDown(0, cx + 2, cy + 2);
        dv->onTouchUp(0, cx + 2, cy + 2);
        // A double tap sets both angles outright instead of adding to them, so they can be
        // compared exactly. The side being cut decides which way the stone faces.
        const float expected = side == CUT_SIDE_PAVILION ? 180 : 0;
        EXPECT_EQ(dv->rotationX, expected);
        EXPECT_EQ(dv->rotationZ, expected);
    }
}

TEST_F(DesignViewTest, TwoPointersPinchTheZoomAndHoldBackTaps)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    const float cx = viewport().cx, cy = viewport().cy;
    // The pointers start 100 units apart, the distance later ones are measured against. The second
    // press also withdraws the tap the first one had allowed.
    dv->onTouchDown(0, cx - 50, cy);
    dv->onTouchDown(1, cx + 50, cy);
    EXPECT_TRUE(dv->pinching);
    EXPECT_FALSE(dv->tapAllowed);
    dv->onTouchDown(2, cx, cy + 10); // a third pointer is ignored
    EXPECT_EQ(dv->pointerCount, 2);
    dv->onTouchMove(1, cx + 150, cy);
    // Start distance over current distance, 100 / 200. The zoom itself stays as it was until a
    // pointer is lifted.
    EXPECT_FLOAT_EQ(dv->pinchScale, 0.5f);
    // The distance is now 0 and the division would give infinity, which would then be multiplied
    // into the zoom.
    dv->onTouchMove(0, cx + 150, cy); // both at one place: the last scale stays
    EXPECT_FLOAT_EQ(dv->pinchScale, 0.5f);
    EXPECT_TRUE(std::isfinite(dv->pinchScale));
    dv->onTouchUp(1, cx + 150, cy);
    // Lifting one pointer ends the pinch and folds its scale into the zoom, 1.4 * 0.5, then resets
    // the scale to 1 so that it is not applied twice.
    EXPECT_FLOAT_EQ(dv->zoom, 0.7f);
    EXPECT_EQ(dv->pinchScale, 1.0f);
    EXPECT_FALSE(dv->pinching);
    // The remaining pointer is released over the stone, where a tap would select a facet. Taps are
    // allowed again once no pointer is down.
    dv->onTouchUp(0, cx, cy);
    EXPECT_EQ(listTier(), -1) << "no tap after a pinch";
    EXPECT_TRUE(dv->tapAllowed);

    // A pinch outward is held at the upper limit.
    dv->onTouchDown(0, cx - 10, cy);
    dv->onTouchDown(1, cx + 10, cy);
    dv->onTouchMove(1, cx + 10, cy); // distance unchanged
    // Sets the start distance by hand: 100 / 20 = 5, and 0.7 * 5 = 3.5 is held at 1.5 when the
    // pinch ends.
    dv->pinchStartDistance = 100;
    dv->onTouchMove(1, cx + 10, cy);
    dv->onTouchUp(0, cx, cy);
    dv->onTouchUp(1, cx, cy);
    EXPECT_FLOAT_EQ(dv->zoom, 1.5f);

    // Two pointers pressed at one place: no start distance, so the scale stays 1.
    dv->onTouchDown(0, cx, cy);
    dv->onTouchDown(1, cx, cy);
    dv->onTouchMove(1, cx + 80, cy);
    EXPECT_EQ(dv->pinchScale, 1.0f);
    dv->onTouchUp(0, cx, cy);
    dv->onTouchUp(1, cx, cy);
    EXPECT_FLOAT_EQ(dv->zoom, 1.5f);
}

TEST_F(DesignViewTest, TheZoomRatioSettingAndItsUnusableValues)
{
    struct Case {
        float ratio;
        float minZoom;
    };
    // The smallest zoom is 1 / ratio, so 4 gives 0.25. Ratios that are not finite or not above 1
    // fall back to 0.1. Without that, 0 would divide by zero, and a ratio below 1 would put the
    // lower limit above the upper one.
    const Case cases[] = {{10, 0.1f},   {4, 0.25f}, {0, 0.1f},   {-3, 0.1f},
                          {0.5f, 0.1f}, {1, 0.1f},  {NAN, 0.1f}, {INFINITY, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_FLOAT_EQ(minZoomFromRatio(c.ratio), c.minZoom);
    }
    appConfig->setFloat("MAX_ZOOM_RATIO", 4);
    // The setting is read while the view is built, so the screen has to be built again. The dv
    // pointer was read before this, hence designView below.
    view = &screen->scope.build();
    EXPECT_FLOAT_EQ(designView->minZoom, 0.25f);
    // 1.4 - 2.0 would be negative; the new limit stops it at 0.25.
    inputManager->dispatchWheel(-20, designView->rect.cx, designView->rect.cy);
    EXPECT_FLOAT_EQ(designView->zoom, 0.25f);
}

TEST_F(DesignViewTest, DisplayTogglesKeepOneOfSolidAndWireframe)
{
    struct Step {
        UIImageSelector* DesignView::*button;
        bool solid, wireframe, hidden;
    };
    // The rows depend on each other, as each starts from the state the one before left. In the
    // second and the fifth row the press would switch off the last of the two displays, so nothing
    // changes.
    const Step steps[] = {
        {&DesignView::solidButton, false, true, false},    {&DesignView::wireframeButton, false, true, false},
        {&DesignView::solidButton, true, true, false},     {&DesignView::wireframeButton, true, false, false},
        {&DesignView::solidButton, true, false, false},    {&DesignView::wireframeButton, true, true, false},
        {&DesignView::hiddenLinesButton, true, true, true}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        press(dv->*s.button);
        EXPECT_EQ(dv->showSolid, s.solid);
        EXPECT_EQ(dv->showWireframe, s.wireframe);
        EXPECT_EQ(dv->showHiddenLines, s.hidden);
    }
    // Without the solid display the hidden lines button is disabled and drawn at a quarter of its
    // opacity. placeButtons brings the button's state up to date.
    dv->showSolid = false;
    dv->placeButtons();
    EXPECT_FALSE(dv->hiddenLinesButton->enabled);
    EXPECT_FLOAT_EQ(dv->hiddenLinesButton->alphaFactor, 0.25f);
}

TEST_F(DesignViewTest, DeleteAndFrostTheTappedFacetWithOneSnapshotEach)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    view->onEvent(dv->expandButton, EVENT_TOGGLE_EXPAND, 0);
    dv->onEvent(dv->expandButton, EVENT_CHANGED, 0);
    dv->layout();
    const int pavilion = tierAt(142);
    const std::size_t facets = currentDesign->tiers[std::size_t(pavilion)].facets.size();

    tap(viewport().cx, viewport().cy);
    dv->placeButtons();
    EXPECT_TRUE(dv->frostFacetButton->enabled);
    // The cursor of the undo ring counts the snapshots, so one more means that the edit can be
    // undone in a single step.
    int before = view->session().undoRing.cursor;
    press(dv->frostFacetButton);
    EXPECT_EQ(view->session().undoRing.cursor, before + 1);
    EXPECT_TRUE(designModified);
    const Facet* frosted = nullptr;
    // Looks the tier up again after the edit and reads the facets from the design itself, to find
    // the one whose frosting is no longer 0.
    for (const Facet& f : currentDesign->tiers[std::size_t(tierAt(142))].facets)
        if (f.frosting > 0)
            frosted = &f;
    ASSERT_NE(frosted, nullptr);
    EXPECT_FLOAT_EQ(frosted->frosting, 0.5f);

    // Cleared so that the deletion has to set it again by itself, not lean on the frosting before
    // it.
    designModified = false;
    tap(viewport().cx, viewport().cy);
    before = view->session().undoRing.cursor;
    press(dv->deleteFacetButton);
    EXPECT_EQ(view->session().undoRing.cursor, before + 1);
    EXPECT_TRUE(designModified);
    const int after = tierAt(142);
    ASSERT_GE(after, 0) << "the tier keeps its other facets";
    EXPECT_EQ(facets, 4u);
    EXPECT_EQ(currentDesign->tiers[std::size_t(after)].facets.size(), 3u);
}

TEST_F(DesignViewTest, StartingRatiosShapeTheBlockAndOkKeepsItWithoutASnapshot)
{
    ASSERT_TRUE(isInitialBlank());
    dv->placeButtons();
    EXPECT_TRUE(dv->startingRatiosButton->visible);
    EXPECT_EQ(dv->startingRatiosButton->caption, "Set Starting Ratios...");
    press(dv->startingRatiosButton);
    EXPECT_TRUE(dv->startingRatiosMode);
    EXPECT_FLOAT_EQ(dv->widthField->getValue(), 1);

    struct Case {
        float w, l, h;
        // Expected maxX, maxY and crownMaxZ. The ratios are divided by the largest, so that one
        // reaches 1: 2, 1, 0.5 give width 1 along y, length 0.5 along x and height 0.25. A width
        // of 0.05 counts as 0.1.
        double half[3];
    };
    const Case cases[] = {{2, 1, 0.5f, {0.5, 1, 0.25}}, {0.05f, 1, 1, {1, 0.1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        dv->widthField->setValue(c.w);
        dv->lengthField->setValue(c.l);
        dv->heightField->setValue(c.h);
        // One event is enough after three new values, because the block is shaped from all three
        // fields, whichever of them reports the change.
        dv->onEvent(dv->heightField, EVENT_CHANGED, 0);
        const Design& s = currentDesign->getScratch();
        EXPECT_EQ(s.tiers.size(), 4u);
        EXPECT_NEAR(s.metrics.maxX, c.half[0], 1e-6);
        EXPECT_NEAR(s.metrics.maxY, c.half[1], 1e-6);
        EXPECT_NEAR(s.metrics.crownMaxZ, c.half[2], 1e-6);
    }
    press(dv->cancelButton);
    EXPECT_FALSE(dv->startingRatiosMode);
    // The trial block has four tiers and the starting cube three, so the count tells which of them
    // the scratch design holds.
    EXPECT_EQ(currentDesign->getScratch().tiers.size(), 3u) << "the cube back";

    press(dv->startingRatiosButton);
    dv->widthField->setValue(2);
    dv->lengthField->setValue(1);
    dv->heightField->setValue(0.5f);
    dv->onEvent(dv->widthField, EVENT_CHANGED, 0);
    // Taken just before OK. Accepting the block moves it into the design itself but adds no undo
    // step and does not mark the design as modified.
    const int cursor = view->session().undoRing.cursor;
    press(dv->okButton);
    EXPECT_FALSE(dv->startingRatiosMode);
    EXPECT_EQ(currentDesign->tiers.size(), 4u);
    EXPECT_NEAR(currentDesign->metrics.maxY, 1, 1e-6);
    EXPECT_EQ(view->session().undoRing.cursor, cursor);
    EXPECT_FALSE(designModified);
}

TEST_F(DesignViewTest, MeetButtonsCaptionsAndTheDepthAfterClearing)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        int picked;
        bool addMeet, clear;
        const char* caption;
    };
    // Up to two meets can be picked: at two Add Meet gives way, and with none there is nothing to
    // clear. The caption takes its plural from two upward.
    const Case cases[] = {
        {0, true, false, "Clear 0 meet"}, {1, true, true, "Clear 1 meet"}, {2, false, true, "Clear 2 meets"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        currentCutCalculator->pickedCount = c.picked;
        dv->placeButtons();
        EXPECT_EQ(bool(dv->addMeetButton->visible), c.addMeet);
        EXPECT_EQ(bool(dv->clearMeetsButton->visible), c.clear);
        EXPECT_EQ(dv->clearMeetsButton->caption, c.caption);
    }
    // The slider and the calculator are set separately, since the silent setter does not report a
    // change. Both start away from 2, so the checks below show that clearing resets each of them.
    mastView->setDepthSliderSilently(1.5);
    currentCutCalculator->setDepth(1.5);
    press(dv->clearMeetsButton);
    EXPECT_EQ(currentCutCalculator->pickedCount, 0);
    EXPECT_EQ(mastView->depthSlider->getValue(), 2.0f) << "the mast's depth slider back at 2";
    EXPECT_DOUBLE_EQ(currentCutCalculator->getDepth(), 2.0) << "which the calculator hears";

    // Add Meet empties the pending cuts; in touch mode the crosshair starts in the middle.
    touchMode = 1;
    // A left-over cut that entering meet mode has to drop.
    currentDesign->pendingCuts.push_back(CutPlane {});
    press(dv->addMeetButton);
    EXPECT_TRUE(dv->meetMode);
    EXPECT_TRUE(currentDesign->pendingCuts.empty());
    EXPECT_TRUE(dv->hovering);
    EXPECT_FLOAT_EQ(dv->hoverPoint[0], dv->rect.cx);
    dv->placeButtons();
    EXPECT_TRUE(dv->addButton->visible);
    EXPECT_TRUE(dv->cancelButton->visible);
    press(dv->cancelButton);
    EXPECT_FALSE(dv->meetMode);
    EXPECT_FALSE(dv->hovering);
}

TEST_F(DesignViewTest, TouchMeetModeMovesTheCrosshairByItsHandleAndAddPicksThere)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    touchMode = 1;
    press(dv->addMeetButton);
    // Drawing the crosshair normally sets the handle's rectangle and offset. Nothing is drawn
    // here, so the test puts them in by hand.
    dv->handleRect.set(500, 200, 540, 240);
    dv->handleOffset[0] = 20;
    dv->handleOffset[1] = -20;
    dv->onTouchDown(0, 520, 220);
    EXPECT_EQ(dv->dragMode, 2);
    // The crosshair is the pointer less the handle's offset: (530 - 20, 230 + 20) = (510, 250).
    // The finger stays on the handle and does not cover the point being aimed at.
    dv->onTouchMove(0, 530, 230);
    EXPECT_FLOAT_EQ(dv->hoverPoint[0], 510);
    EXPECT_FLOAT_EQ(dv->hoverPoint[1], 250);
    dv->onTouchUp(0, 530, 230);
    EXPECT_TRUE(dv->meetMode) << "a touch release does not pick";

    // The crosshair on the girdle corner seen from above (crown side up): Add picks a vertex.
    dv->rotationX = 0;
    dv->rotationZ = 0;
    const UIRect v = viewport();
    // Canvas units for one model unit at the present zoom, the same scale that screenToRay uses.
    const float unit = v.height() / (2 * dv->zoom);
    // Adding maxY moves down the canvas, so this aims at the square outline's corner on the
    // negative y side.
    const float x = v.cx + unit * float(currentDesign->metrics.maxX),
                y = v.cy + unit * float(currentDesign->metrics.maxY);
    dv->hoverPoint[0] = x;
    dv->hoverPoint[1] = y;
    press(dv->addButton);
    EXPECT_FALSE(dv->meetMode);
    // A vertex is taken at once and ends meet mode, while an edge first has to go through the
    // dialog.
    EXPECT_EQ(currentCutCalculator->pickedCount, 1);
}

TEST_F(DesignViewTest, AnEdgePickOpensTheDialogAndAddAddsItsPoint)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    dv->rotationX = dv->rotationZ = 180;
    dv->zoom = 1.5f;
    press(dv->addMeetButton);
    // At zoom 1.5 a model unit is 264.4 / 3 = 88.13 canvas units. The point lies 44.1 units left
    // of and below the centre, half a model unit each way, which is the middle of the edge and
    // away from both of its vertices.
    tap(486.4f, 280.3f);
    UISelectEdgeMeetpointDialog& dialog = *dv->edgeDialog;
    ASSERT_TRUE(dialog.open);
    EXPECT_FALSE(dv->meetMode);
    EXPECT_TRUE(dv->edgePointShown);
    const Vec3f ends[2] = {dialog.edgeStart, dialog.edgeEnd};
    // The pick may give the two ends in either order, so they are told apart by height before they
    // are compared.
    const bool forward = ends[0].z > ends[1].z;
    expectVec(forward ? ends[0] : ends[1], 1, -1, 0.21555f);
    expectVec(forward ? ends[1] : ends[0], 0, 0, -0.56573f);

    // The middle preset gives the same point from either end, so the order does not matter: z is
    // (0.21555 - 0.56573) / 2 = -0.17509.
    dialog.onEvent(dialog.presetButtons[2], EVENT_CHANGED, 0);
    expectVec(dialog.pointAt(), 0.5f, -0.5f, -0.17509f);
    dialog.onEvent(dialog.addButton, EVENT_CHANGED, 0);
    EXPECT_FALSE(dialog.open);
    EXPECT_FALSE(dv->edgePointShown);
    ASSERT_EQ(currentCutCalculator->pickedCount, 1);
    EXPECT_NEAR(currentCutCalculator->pickedPoints[0].z, -0.17509, 1e-4);
    // The dialog took over the input while it was open; the main screen has to get it back or it
    // would stay deaf.
    EXPECT_EQ(inputManager->inputRoot, view);

    // A mouse release far from its press neither picks nor ends meet mode.
    press(dv->addMeetButton);
    advanceClock(1);
    inputManager->dispatchTouchDown(0, 486.4f, 280.3f);
    // 12 units between press and release make this a drag, so the edge under the press is not
    // picked and the user can aim again.
    inputManager->dispatchTouchUp(0, 486.4f + 12, 280.3f);
    EXPECT_TRUE(dv->meetMode);
}

TEST_F(DesignViewTest, MeasurementLinesOfTheFixture)
{
    openFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    const DesignMetrics& m = currentDesign->getScratch().metrics;
    // Character 179 is the superscript three in Latin-1, kept as a single byte.
    const std::string cube = std::string("Vol/W") + char(179) + " = 0.232";
    EXPECT_EQ(designMeasurementLines(m, true),
              (std::vector<std::string> {"L/W = 1.000", cube, "12 + 4 girdles = 16 facets"}));
    // Without the flag the volume line is left out and the facet count is given as one sum, 12 + 4
    // = 16.
    EXPECT_EQ(designMeasurementLines(m, false), (std::vector<std::string> {"L/W = 1.000", "16 facets"}));
    dv->placeButtons();
    EXPECT_FALSE(dv->startingRatiosButton->visible) << "only for the initial blank";
}

// The view drawn into a real 1024 x 768 context.
class DesignViewDrawTest : public testing_support::GlTest {
protected:
    // The context has the size of the main screen's window, so canvas units turn into pixels with
    // the factor 1.28.
    DesignViewDrawTest() : GlTest(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT) { }
};

TEST_F(DesignViewDrawTest, DrawsTheStoneInItsViewportAndLeavesThe2DState)
{
    DesignScreen screen;
    ASSERT_TRUE(openFixtureInto(*screen.view));
    DesignView& dv = *designView;
    for (bool hiddenLines : {false, true}) {
        SCOPED_TRACE(hiddenLines);
        dv.showHiddenLines = hiddenLines;
        beginCanvasFrame();
        dv.draw();
        testing_support::expectFixed2DStateRestored(1024, 768);
        // Canvas to pixels: x 1.28. The viewport's centre shows the stone, its corner the panel.
        const testing_support::Rgba8 panel = gl->pixel(int(390 * 1.28f), int(110 * 1.28f));
        const testing_support::Rgba8 stone = gl->pixel(int(530.5f * 1.28f), int(236.2f * 1.28f));
        // Compares the colours without alpha.
        EXPECT_NE(std::tie(stone.r, stone.g, stone.b), std::tie(panel.r, panel.g, panel.b));
        const testing_support::Rgba8 outside = gl->pixel(int(200 * 1.28f), int(200 * 1.28f));
        EXPECT_NE(std::tie(outside.r, outside.g, outside.b), std::tie(panel.r, panel.g, panel.b));
    }
}

// The lap plane and marker fade and the move to a new rectangle keep the frames coming until
// they end; meet mode holds the markers without frames. Scripted runs see the rest as "Design
// View:still".
TEST_F(DesignViewDrawTest, TheViewAsksForFramesWhileItFadesOrMovesAndNotAtRest)
{
    const testing_support::FixedWidgetTime now(100);
    testing_support::TempDir folder;
    // Set before the screen is built, so that the drawing below records its test rectangles in the
    // temporary folder.
    testing_support::ScopedEnv rects(TEST_RECTS_ENV_NAME, folder.file("rects").c_str());
    DesignScreen screen;
    ASSERT_TRUE(openFixtureInto(*screen.view));
    DesignView& dv = *designView;
    frameDelta = 0.01f;
    // Fade and progress are put straight into the view. A fade above 0 asks for frames unless meet
    // mode holds it, and a progress below 1 does so as well. The still mark is the opposite of
    // asking.
    struct Case {
        const char* what;
        float fade, layoutProgress;
        bool meetMode, asks, still;
    } cases[] = {
        {"the markers fading", 1.5f, 1, false, true, false},
        {"the view moving to its new rectangle", 0, 0.5f, false, true, false},
        {"the markers held in meet mode", 2, 1, true, false, true},
        {"at rest", 0, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dv.markerFade = c.fade;
        dv.layoutChange.progress = c.layoutProgress;
        dv.meetMode = c.meetMode;
        // Drops what the building of the screen or the previous case asked for, so that the check
        // sees this draw alone.
        clearFrameRequests();
        beginCanvasFrame();
        dv.draw();
        flushTestRects(); // as the frame pass does after each draw
        EXPECT_EQ(framesRequestedAt(now.seconds()), c.asks);
        EXPECT_EQ(lastTestRectsText().find(" Design View:still\n") != std::string::npos, c.still)
            << lastTestRectsText();
    }
    dv.meetMode = false;
    // Frame time and requests are globals, so both are put back for later tests.
    frameDelta = 0;
    clearFrameRequests();
}

// The lap plane and the nearest-vertex marker show a change of the mast or the index the cutter
// made; a load, an undo and a redo put the sliders back without one, so the view shows neither.
TEST_F(DesignViewDrawTest, NoLapPlaneOrMarkerAfterALoadAnUndoOrARedo)
{
    DesignScreen screen;
    DesignView& dv = *designView;
    frameDelta = 0; // the fade stays where it is while the view is drawn
    const auto picture = [&] {
        beginCanvasFrame();
        dv.draw();
        return gl->readPixels();
    };
    // Whether the view draws anything beyond the stone: its picture with the fade at 0 differs.
    const auto markersShown = [&] {
        // Draws the same view twice, with the fade as it is and with 0, and compares the colours.
        // With the frame time at 0 the first draw does not change the fade, so a difference can
        // come only from the markers. The fade is then put back.
        const std::vector<testing_support::Rgba8> shown = picture();
        const float fade = dv.markerFade;
        dv.markerFade = 0;
        const std::vector<testing_support::Rgba8> bare = picture();
        dv.markerFade = fade;
        return !std::equal(shown.begin(), shown.end(), bare.begin(), bare.end(),
                           [](const testing_support::Rgba8& a, const testing_support::Rgba8& b) {
                               return std::tie(a.r, a.g, a.b) == std::tie(b.r, b.g, b.b);
                           });
    };
    ASSERT_TRUE(openFixtureInto(*screen.view));
    EXPECT_FALSE(markersShown()) << "after a load";
    // An edit is needed first, so that undo and redo have something to go back and forth over.
    handleMenuCommand(MENU_EDIT, EDIT_FLIP_CROWN_PAVILION);
    screen.view->session().undo();
    EXPECT_FALSE(markersShown()) << "after an undo";
    screen.view->session().redo();
    EXPECT_FALSE(markersShown()) << "after a redo";
    // The mast's own change shows them.
    ASSERT_NE(mastView, nullptr);
    mastView->onEvent(mastView->depthSlider, EVENT_CHANGED, 0);
    // The change starts the fade at its full value of 2.
    EXPECT_EQ(dv.markerFade, 2.0f);
    EXPECT_TRUE(markersShown()) << "after the depth slider moved";
}

TEST_F(DesignViewDrawTest, TheCrosshairsHandleSitsTowardTheMiddleOfTheView)
{
    DesignScreen screen;
    DesignView& dv = *designView;
    touchMode = 1;
    dv.meetMode = true;
    dv.hovering = true;
    const UIRect& r = dv.rect;
    // The handle's distance is a fifth of the view's width, 0.2 * 301 = 60.2, or four row units if
    // that is less. On a diagonal both parts are multiplied by 0.707, which keeps the distance
    // nearly the same.
    const float d = std::min(0.2f * r.width(), 4 * uiRowUnit), e = 0.707f * d;
    struct Case {
        float fx, fy; // place in the view, 0..1
        float dx, dy;
    };
    // Near an edge the handle goes to the opposite side, so it stays inside the view. In the very
    // middle neither side is nearer, and it goes down and to the right.
    const Case cases[] = {{0.1f, 0.1f, e, e},  {0.1f, 0.5f, d, 0},  {0.1f, 0.9f, e, -e},
                          {0.5f, 0.1f, 0, d},  {0.5f, 0.5f, e, e},  {0.5f, 0.9f, 0, -d},
                          {0.9f, 0.1f, -e, e}, {0.9f, 0.5f, -d, 0}, {0.9f, 0.9f, -e, -e}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fx << " " << c.fy);
        dv.hoverPoint[0] = r.x1 + c.fx * r.width();
        dv.hoverPoint[1] = r.y1 + c.fy * r.height();
        beginCanvasFrame();
        dv.drawCrosshair();
        EXPECT_NEAR(dv.handleOffset[0], c.dx, 1e-3f);
        EXPECT_NEAR(dv.handleOffset[1], c.dy, 1e-3f);
        EXPECT_NEAR(dv.handleRect.width(), 2 * uiRowUnit, 1e-3f);
        EXPECT_NEAR(dv.handleRect.cx, dv.hoverPoint[0] + c.dx, 1e-3f);
    }
    // Dragging the handle keeps its offset.
    dv.dragMode = 2;
    dv.handleOffset[0] = 7;
    dv.handleOffset[1] = -3;
    dv.drawCrosshair();
    EXPECT_FLOAT_EQ(dv.handleOffset[0], 7);
    EXPECT_FLOAT_EQ(dv.handleOffset[1], -3);
}

TEST(DesignViewRing, TicksLabelsAndFade)
{
    struct Ring {
        int gear, ticks;
        std::vector<std::string> firstLabels;
    };
    // The ticks divide the gear evenly: 96 / 16 gives labels 6 apart and 77 / 11 labels 7 apart.
    // 17 is prime and keeps the single tick at the top. The first label is the gear itself in
    // angle brackets.
    const Ring rings[] = {{96, 16, {"<96>", "6", "12", "18"}}, {77, 11, {"<77>", "7", "14"}}, {17, 1, {"<17>"}}};
    for (const Ring& r : rings) {
        SCOPED_TRACE(r.gear);
        const int n = indexRingDivisions(r.gear);
        EXPECT_EQ(n, r.ticks);
        for (std::size_t j = 0; j < r.firstLabels.size(); ++j)
            EXPECT_EQ(indexRingLabel(r.gear, n, int(j)), r.firstLabels[j]);
    }
    // The last tick, 15 * 6 = 90; the next one would be the gear's own label again.
    EXPECT_EQ(indexRingLabel(96, 16, 15), "90");
    EXPECT_EQ(indexRingDivisions(0), 1) << "a gear without teeth";
    // Fully shown up to 10, then falling in a straight line to 0 at 15, so 12.5 gives one half.
    const float fades[][2] = {{0, 1}, {5, 1}, {10, 1}, {12.5f, 0.5f}, {15, 0}, {40, 0}};
    for (const auto& f : fades)
        EXPECT_FLOAT_EQ(indexRingFade(f[0]), f[1]) << f[0];

    // The fade runs from 2 to 0 in 6 s, a third each second. Down to 1 the markers are fully
    // shown, which takes the 300 frames of 0.01 s; the lower bound allows for rounding in the sum.
    float fade = 2;
    for (int frame = 0; frame < 300; ++frame)
        fade = stepMarkerFade(fade, 0.01f, false);
    EXPECT_GE(fade, 0.999f) << "fully shown for 3 s";
    // One frame more than 3 s needs, so that rounding cannot leave a small rest. The value stops
    // at 0 and does not go below it.
    for (int frame = 0; frame < 301; ++frame)
        fade = stepMarkerFade(fade, 0.01f, false);
    EXPECT_EQ(fade, 0.0f) << "gone at 6 s";
    EXPECT_EQ(stepMarkerFade(0.3f, 1, true), 2.0f) << "held in meet mode";
}

// A neighbour shows the lap plane in the view (the mast's slider; the index wheel's in its own
// tests); the tools that cover the view stop its fade.
TEST_F(DesignViewTest, TheNeighboursSetTheMarkerFadeAndTheCoveringToolsClearIt)
{
    dv->markerFade = 0;
    mastView->onEvent(mastView->angleSlider, EVENT_CHANGED);
    EXPECT_EQ(dv->markerFade, 2.0f) << "the mast's angle slider";
    for (MainTool tool : {MainTool::ManualOptimizer, MainTool::FallingGemGame}) {
        // Set again for each tool, so that the second one has something to clear as well.
        dv->markerFade = 2;
        view->showTool(tool);
        EXPECT_EQ(dv->markerFade, 0.0f);
    }
}

// The dialog made before the first resize (virtualHeight 480, so centred at (400, 240)), then
// laid out in the 1024 x 768 window.
class EdgeDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        setClientSize(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
        inputManager = new UIInputManager();
        setInputRoot(&root);
        createCutCalculators();
    }
    void TearDown() override
    {
        // The dialog goes first, while the calculators, the input manager and its parent still
        // exist.
        delete dialog;
        destroyCutCalculators();
        delete inputManager;
        inputManager = nullptr;
        resetUiMetrics();
    }
    // Stands in for the dialog's parent. It counts the closed events and reports each event as
    // handled; the comma operator adds to the count and then returns true.
    struct Root : UIControl {
        int closed = 0;
        bool onEvent(UIControl*, UIEventCode code, int64_t) override { return closed += code == EVENT_CLOSED, true; }
        UIControl* hitTest(int, float, float) override { return nullptr; }
        void draw() override { }
    } root;
    // Made with the fixture itself, so before SetUp sets the window's size.
    UISelectEdgeMeetpointDialog* dialog = new UISelectEdgeMeetpointDialog(&root);
};

TEST_F(EdgeDialogTest, PresetsLightWithinTheirToleranceAndSetTheSlider)
{
    const float exact[EDGE_PRESET_COUNT] = {0.25f, 1 / 3.f, 0.5f, 2 / 3.f, 0.75f};
    EXPECT_FLOAT_EQ(dialog->fractionSlider->getValue(), 0.5f);
    for (int i = 0; i < EDGE_PRESET_COUNT; ++i) {
        SCOPED_TRACE(i);
        dialog->onEvent(dialog->presetButtons[i], EVENT_CHANGED, 0);
        // Compared exactly: a preset puts the true third into the slider, not a value rounded to
        // the digits shown.
        EXPECT_EQ(dialog->fractionSlider->getValue(), exact[i]);
        EXPECT_TRUE(dialog->presetLit(i));
    }
    // 0.3342 lies about 0.0009 above a third and still lights the button, while 0.3343 is just too
    // far away.
    dialog->fractionSlider->setValue(0.3342f);
    EXPECT_TRUE(dialog->presetLit(1));
    dialog->fractionSlider->setValue(0.3343f);
    EXPECT_FALSE(dialog->presetLit(1));

    dialog->edgeStart = {0, 0, 0};
    dialog->edgeEnd = {1, 2, 3};
    // A third of the way from the origin to (1, 2, 3) is (0.333, 0.667, 1). At 0 and 1 the ends
    // come back without rounding, so they can be compared directly.
    dialog->fractionSlider->setValue(1 / 3.f);
    expectVec(dialog->pointAt(), 0.3333f, 0.6667f, 1);
    dialog->fractionSlider->setValue(0);
    EXPECT_EQ(dialog->pointAt(), dialog->edgeStart);
    dialog->fractionSlider->setValue(1);
    EXPECT_EQ(dialog->pointAt(), dialog->edgeEnd);
}

TEST_F(EdgeDialogTest, LayoutBeforeTheFirstResizeAndTheTitleBarDrag)
{
    dialog->layoutWindow();
    // 320 by 160 units around (400, 240), the centre the dialog was given when it was made.
    expectRect(dialog->windowRect, 240, 160, 560, 320);
    EXPECT_NEAR(dialog->titleRect.y2, 192, 0.01f);
    for (int i = 0; i < EDGE_PRESET_COUNT; ++i) {
        SCOPED_TRACE(i);
        // Five buttons 62.4 apart; the last, at 275.2 + 4 * 62.4 = 524.8, stands right above the
        // Add button.
        EXPECT_NEAR(dialog->presetButtons[i]->cx, 275.2f + 62.4f * float(i), 0.01f);
        EXPECT_NEAR(dialog->presetButtons[i]->cy, 213.6f, 0.01f);
    }
    EXPECT_NEAR(dialog->addButton->cx, 524.8f, 0.01f);
    EXPECT_NEAR(dialog->addButton->cy, 298.4f, 0.01f);
    EXPECT_NEAR(dialog->closeButton->cx, 539, 0.01f);
    EXPECT_NEAR(dialog->closeButton->cy, 181, 0.01f);

    EXPECT_EQ(dialog->hitTest(0, 300, 170), dialog);
    // The title bar takes the pointer because it moves the window; an empty place in the body
    // takes nothing.
    EXPECT_EQ(dialog->hitTest(0, 300, 250), nullptr);
    dialog->onTouchDown(0, 300, 170);
    dialog->onTouchMove(0, 320, 180);
    dialog->onTouchUp(0, 320, 180);
    dialog->layoutWindow();
    // The drag of (20, 10) is added to the place of the window and is kept by the next layout.
    expectRect(dialog->windowRect, 260, 170, 580, 330);
}

TEST_F(EdgeDialogTest, TheCloseButtonAddsNothingAndAddReportsAdded)
{
    dialog->show();
    EXPECT_EQ(inputManager->inputRoot, dialog);
    // Closing gives the input back to the control that had it before, whichever button was used.
    dialog->onEvent(dialog->closeButton, EVENT_CHANGED, 0);
    EXPECT_FALSE(dialog->added);
    EXPECT_FALSE(dialog->open);
    EXPECT_EQ(inputManager->inputRoot, &root);
    dialog->show();
    dialog->onEvent(dialog->addButton, EVENT_CHANGED, 0);
    EXPECT_TRUE(dialog->added);
    // Both ways of closing tell the parent, one event each. The parent has to look at the added
    // flag to know whether there is a point to take.
    EXPECT_EQ(root.closed, 2);
}

} // namespace
