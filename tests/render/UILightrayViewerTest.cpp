// The light path viewer over the cube of a new design at 1024 x 768, UI scale 1: its rectangles,
// opening, the presses in its 3-D area (fire, turn, double tap), Fire mode, the wheel, the keys,
// the close button, the render panel's index and bounce limit, and one frame's pixels and GL state.
#include <GL/gl.h>

#include <cmath>

#include "render/UILightrayViewer.h"
#include "tests/render/RenderViewTestSupport.h"
#include "ui/ResourceFile.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"

namespace {

using render_test::PanelFixture;

// Positions are in canvas units, the units the touch handlers take, and not in pixels of the GL
// context.
struct Centre {
    float x, y;
};

// Canvas points of the top view at zoom 1.5: the 532-unit square area centred at (400, 316) spans
// model -1.5..1.5 on both axes, 177.33 units a model unit, y up.
constexpr Centre MODEL_HALF_RIGHT {488.6667f, 316};        // model (0.5, 0)
// Worked through: 400 + 0.2 x 177.33 = 435.4667, and 316 - 0.1 x 177.33 = 298.2667, subtracted
// because canvas y grows downward.
constexpr Centre MODEL_NEAR_CENTRE {435.4667f, 298.2667f}; // model (0.2, 0.1)
// This is also the top right corner of the 3-D area, so a press here is still aimed into the view
// and misses only the cube, whose faces lie at 1.
constexpr Centre MODEL_CORNER {666, 50};                   // model (1.5, 1.5): beside the cube

// Runs the viewer over a real render panel on a clock moved by hand, so that double taps depend on
// the times a test sets and not on how fast it runs.
class LightrayViewer : public testing::Test {
protected:
    void SetUp() override
    {
        setWidgetTimeForTests(clock);
        panel = &scene.make();
        viewer = std::make_unique<UILightrayViewer>(nullptr, *panel);
        viewer->show();
    }
    void TearDown() override
    {
        // Needed because a test may end with Ctrl still marked, as the view keys test does.
        if (focusManager)
            focusManager->clearAllKeyMarks();
        // The viewer was given a reference to the panel, so it goes while the scene that made the
        // panel still stands.
        viewer.reset();
        useRealWidgetTime();
    }
    // A press and release at a canvas point, with Ctrl held or not.
    void click(float x, float y, bool ctrl = false)
    {
        // A second apart: never a double tap.
        clock += 1;
        setWidgetTimeForTests(clock);
        if (ctrl)
            focusManager->markKey(KEY_CTRL);
        // Ctrl has to be marked before the press, since the press itself decides between firing
        // and turning.
        viewer->onTouchDown(0, x, y);
        viewer->onTouchUp(0, x, y);
        // Clears Ctrl even if the test had marked it itself before calling; mark it again after a
        // click if it is still wanted.
        focusManager->clearKeyMark(KEY_CTRL);
    }
    // Counts under the viewer's lock, which guards the paths.
    std::size_t pathCount()
    {
        MutexGuard guard(viewer->lock);
        return viewer->paths.size();
    }

    // Moved on only by click(). A test that sets the widget time directly leaves this behind, and
    // a later click would set the time back to this value plus one.
    double clock = 100;
    PanelFixture scene;
    RenderView* panel = nullptr;
    std::unique_ptr<UILightrayViewer> viewer;
};

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
    EXPECT_FLOAT_EQ(r.x2, x2);
    EXPECT_FLOAT_EQ(r.y2, y2);
}

// Buttons keep a centre and half sizes, while w and h are full sizes: a width of 85 is a halfWidth
// of 42.5.
void expectButton(const UIImageSelector& b, float cx, float cy, float w, float h, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(b.cx, cx);
    EXPECT_FLOAT_EQ(b.cy, cy);
    EXPECT_FLOAT_EQ(2 * b.halfWidth, w);
    EXPECT_FLOAT_EQ(2 * b.halfHeight, h);
}

} // namespace

TEST_F(LightrayViewer, LaysOutItsFrameAreaAndControlsOnTheCanvas)
{
    expectRect(viewer->frameRect(), 20, 0, 780, 600, "frame, held inside the canvas");
    expectRect(viewer->titleStrip(), 20, 0, 780, 32, "title strip");
    // A square of 532 units, 666 - 134 and 582 - 50, centred at (400, 316). The model points at
    // the top of the file are derived from it and must change with it.
    expectRect(viewer->area, 134, 50, 666, 582, "3-D area");
    expectButton(*viewer->fireButton, 71, 62, 85, 34, "Fire|Ray");
    expectButton(*viewer->clearButton, 71, 113, 85, 34, "Clear|Rays");
    expectButton(*viewer->topButton, 733.5f, 62, 85, 34, "Top|View");
    expectButton(*viewer->frontButton, 733.5f, 113, 85, 34, "Front|View");
    expectButton(*viewer->sideButton, 733.5f, 164, 85, 34, "Side|View");
    expectButton(*viewer->closeButton, 759, 21, 34, 34, "close");
    EXPECT_EQ(viewer->children.back(), viewer->closeButton) << "the close button is the last child";
    EXPECT_EQ(viewer->transmissionBox->colourIndex, THEME_LABEL);
    EXPECT_EQ(viewer->transmissionBox->checked, 0);
}

TEST_F(LightrayViewer, OpensOverTheScreenWithTheStoneAndNoPaths)
{
    EXPECT_EQ(inputManager->inputRoot, viewer.get());
    // Six square faces of two triangles each.
    EXPECT_EQ(viewer->triangles.size(), 12u) << "the cube's faces";
    ASSERT_FLOAT_EQ(panel->getRefractiveIndex(), 1.54f);
    EXPECT_NEAR(viewer->criticalDeg, 40.49266f, 1e-4f) << "asin(1 / 1.54)";
    EXPECT_FLOAT_EQ(viewer->zoom, 1.5f);
    click(MODEL_HALF_RIGHT.x, MODEL_HALF_RIGHT.y, true);
    ASSERT_EQ(pathCount(), 1u);
    viewer->close();
    viewer->show();
    EXPECT_EQ(pathCount(), 0u) << "the paths of the last showing are gone";
}

TEST_F(LightrayViewer, CtrlClickFiresARayFromTheClickedPointOfTheDrawnStone)
{
    const Centre at = MODEL_NEAR_CENTRE;
    click(at.x, at.y, true);
    ASSERT_EQ(pathCount(), 1u);
    const LightPath& path = viewer->paths[0];
    // The ray meets the top face squarely, so it is not bent and x and y stay those of the click;
    // z falls from the start at 2.25 to the top face at 1.
    ASSERT_EQ(path.size(), 4u);
    EXPECT_NEAR(path[0].position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(path[0].position.y, 0.1f, 1e-5f);
    EXPECT_NEAR(path[0].position.z, 2.25f, 1e-5f) << "1.25 before the stone";
    EXPECT_NEAR(path[1].position.z, 1, 1e-5f);
    EXPECT_FLOAT_EQ(viewer->targetXDeg, 0) << "a fired ray turns nothing";

    click(MODEL_CORNER.x, MODEL_CORNER.y, true);
    EXPECT_EQ(pathCount(), 1u) << "a ray beside the stone stores nothing";
}

TEST_F(LightrayViewer, FromTheFrontARayEntersWhereTheStoneIsDrawn)
{
    // Both the drawn angle and its target are set, so the view stands at the front at once with no
    // easing left. The click is traced back through the drawn angle.
    viewer->angleXDeg = viewer->targetXDeg = -90;
    click(400, 316, true);
    ASSERT_EQ(pathCount(), 1u);
    const Vec3f& entry = viewer->paths[0][1].position;
    EXPECT_NEAR(entry.x, 0, 1e-5f);
    EXPECT_NEAR(entry.y, -1, 1e-5f);
    // The middle of the area is not model z 0 in this view: a press at its exact centre enters the
    // front face at -0.1.
    EXPECT_NEAR(entry.z, -0.1f, 1e-5f);
}

TEST_F(LightrayViewer, PlainDragTurnsTheViewAndDoubleTapPutsItBackOnTop)
{
    viewer->onTouchDown(0, 300, 300);
    viewer->onTouchMove(0, 310, 304);
    viewer->onTouchUp(0, 310, 304);
    // Half a degree a unit at zoom 1.5: 10 units right, 4 down.
    EXPECT_FLOAT_EQ(viewer->targetYDeg, 7.5f);
    // Movement across turns about Y and movement down turns about X, here by 0.75 degrees a unit:
    // 10 x 0.75 = 7.5 and 4 x 0.75 = 3.
    EXPECT_FLOAT_EQ(viewer->targetXDeg, 3);
    EXPECT_EQ(pathCount(), 0u);
    viewer->onTouchMove(0, 400, 400);
    EXPECT_FLOAT_EQ(viewer->targetYDeg, 7.5f) << "released: no more turning";

    // Long after the drag's press at time 100, so this tap counts as the first of a new pair.
    setWidgetTimeForTests(200);
    viewer->onTouchDown(0, 300, 300);
    viewer->onTouchUp(0, 300, 300);
    setWidgetTimeForTests(200.1);
    // The second tap comes 0.1 s later and 2 and 3 units away: a double tap need not hit the same
    // point twice.
    viewer->onTouchDown(0, 302, 303);
    viewer->onTouchUp(0, 302, 303);
    EXPECT_FLOAT_EQ(viewer->targetXDeg, 0);
    EXPECT_FLOAT_EQ(viewer->targetYDeg, 0);
}

TEST_F(LightrayViewer, FireModeFiresThePlainPressOnceThenEnds)
{
    // Button presses are delivered as the event the button would send, without going through hit
    // testing.
    viewer->onEvent(viewer->fireButton, EVENT_CHANGED);
    EXPECT_TRUE(viewer->fireMode);
    const Centre at = MODEL_HALF_RIGHT;
    click(at.x, at.y);
    EXPECT_EQ(pathCount(), 1u);
    EXPECT_FALSE(viewer->fireMode);
    viewer->onEvent(viewer->clearButton, EVENT_CHANGED);
    EXPECT_EQ(pathCount(), 0u);
}

TEST_F(LightrayViewer, WheelOverTheAreaZoomsWithinItsRange)
{
    viewer->onWheel(1, 400, 316);
    // The viewer opens at its largest zoom, so a notch inward changes nothing.
    EXPECT_FLOAT_EQ(viewer->zoom, 1.5f);
    viewer->onWheel(-1, 400, 316);
    EXPECT_NEAR(viewer->zoom, 1.4f, 1e-6f);
    // Left of the area, which starts at 134, but still within the window's frame.
    viewer->onWheel(-3, 60, 300);
    EXPECT_NEAR(viewer->zoom, 1.4f, 1e-6f) << "outside the area";
    // Twenty steps of 0.1 down from 1.4 would end at -0.6, so the result shows the lower limit at
    // work.
    for (int i = 0; i < 20; ++i)
        viewer->onWheel(-1, 400, 316);
    EXPECT_FLOAT_EQ(viewer->zoom, 0.1f);
}

TEST_F(LightrayViewer, KeysChooseTheViewsAndCtrlDClearsAndIsPassedOn)
{
    struct Case {
        KeyCode key;
        float x, y;
    };
    // '1' comes last because its angles are also those at opening; it proves something only after
    // another view has been chosen.
    for (const Case& c : {Case {'2', -90, 0}, Case {'3', -90, 90}, Case {'1', 0, 0}}) {
        EXPECT_TRUE(viewer->onKey(c.key));
        EXPECT_FLOAT_EQ(viewer->targetXDeg, c.x);
        EXPECT_FLOAT_EQ(viewer->targetYDeg, c.y);
    }
    click(MODEL_HALF_RIGHT.x, MODEL_HALF_RIGHT.y, true);
    EXPECT_FALSE(viewer->onKey('D')) << "without Ctrl";
    EXPECT_EQ(pathCount(), 1u);
    focusManager->markKey(KEY_CTRL);
    // The key is acted on and still reported as unhandled, which lets it travel on to the
    // listeners.
    EXPECT_FALSE(viewer->onKey('D')) << "passed on";
    EXPECT_EQ(pathCount(), 0u);
    EXPECT_FALSE(viewer->onKey('x'));
}

// Hears the keys the viewer passes on, as the main view does.
struct KeyListener final : UIControl {
    bool onKey(KeyCode key) override
    {
        heard.push_back(key);
        return true;
    }
    // Takes no touches; it is here for keys alone.
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
    std::vector<KeyCode> heard;
};

TEST_F(LightrayViewer, CtrlDReachesTheListenersBelowTheViewer)
{
    KeyListener below;
    // The listener is a local object and the viewer outlives it until TearDown, so the pointer is
    // taken out again at the end of the test.
    viewer->listener = &below;
    click(MODEL_HALF_RIGHT.x, MODEL_HALF_RIGHT.y, true);
    // Key presses go to the focused control, so without this the checks below would say nothing
    // about the viewer.
    ASSERT_EQ(focusManager->focused, viewer.get());
    focusManager->markKey(KEY_CTRL);
    focusManager->keyPress('D');
    focusManager->clearKeyMark(KEY_CTRL);
    focusManager->keyPress('2');
    EXPECT_EQ(pathCount(), 0u);
    EXPECT_EQ(below.heard, std::vector<KeyCode> {'D'}) << "'2' is the viewer's own";
    viewer->listener = nullptr;
}

TEST_F(LightrayViewer, TitleStripDragsTheWindowWhichSnapsBackInsideTheCanvas)
{
    viewer->onTouchDown(0, 400, 16);
    viewer->onTouchMove(0, 430, 26);
    // No frame is drawn here, so layout is run by hand to bring the rectangles up to date.
    viewer->layout();
    expectRect(viewer->frameRect(), 50, 10, 810, 610, "dragged: it may leave the canvas");
    viewer->onTouchUp(0, 430, 26);
    // The same call that let the window hang out during the drag now pulls it in: 810 is 10 past
    // the canvas edge at 800, so x moves from 50 to 40, and y from 10 to 0.
    viewer->layout();
    expectRect(viewer->frameRect(), 40, 0, 800, 600, "released: held inside, at the right edge");
    EXPECT_FLOAT_EQ(viewer->targetYDeg, 0) << "a drag of the window turns nothing";
}

TEST_F(LightrayViewer, ViewButtonsTurnAndTheViewEasesTowardThem)
{
    viewer->onEvent(viewer->frontButton, EVENT_CHANGED);
    viewer->easeView(0.05f);
    // A 0.05 s frame keeps 0.9462686 - 0.05 x 7.462686 = 0.5731343 of the 90 degrees left to go.
    EXPECT_NEAR(viewer->angleXDeg, -38.41791f, 1e-4f);
    viewer->onEvent(viewer->sideButton, EVENT_CHANGED);
    EXPECT_FLOAT_EQ(viewer->targetYDeg, 90);
    viewer->onEvent(viewer->topButton, EVENT_CHANGED);
    EXPECT_FLOAT_EQ(viewer->targetXDeg, 0);
}

// Scripted runs wait for the still view ("Light Path:still") instead of comparing pictures.
TEST_F(LightrayViewer, TheViewIsEasingUntilItArrivesAtItsTarget)
{
    EXPECT_FALSE(viewer->viewEasing()) << "opened at its target";
    viewer->onEvent(viewer->frontButton, EVENT_CHANGED);
    EXPECT_TRUE(viewer->viewEasing());
    // The count ends the loop if the view fails to arrive, so the test fails and does not hang.
    int frames = 0;
    for (; viewer->viewEasing() && frames < 200; ++frames)
        viewer->easeView(0.05f);
    EXPECT_LT(frames, 200) << "arrived";
    // Compared exactly on purpose: taking a share of the remaining angle each frame only closes in
    // on the target, so the last step has to set it.
    EXPECT_EQ(viewer->angleXDeg, -90) << "an arrived view rests on its target";
    const float restingXDeg = viewer->angleXDeg, restingYDeg = viewer->angleYDeg;
    viewer->easeView(0.05f);
    EXPECT_EQ(viewer->angleXDeg, restingXDeg) << "a frame drawn after it arrived draws it where it was";
    EXPECT_EQ(viewer->angleYDeg, restingYDeg);
}

TEST_F(LightrayViewer, CloseButtonGivesTheScreenBack)
{
    viewer->onEvent(viewer->closeButton, EVENT_CHANGED);
    EXPECT_EQ(viewer->open, 0);
    // The panel is the root that receives input again once the viewer is closed.
    EXPECT_EQ(inputManager->inputRoot, panel);
}

TEST_F(LightrayViewer, HitsItsFrameAndNothingOutside)
{
    EXPECT_EQ(viewer->hitTest(0, 20, 600), viewer.get()) << "edges included";
    EXPECT_EQ(viewer->hitTest(0, 400, 316), viewer.get());
    EXPECT_EQ(viewer->hitTest(0, 10, 300), nullptr);
    // A control inside the frame is found ahead of the viewer itself.
    EXPECT_EQ(viewer->hitTest(0, 71, 62), viewer->fireButton);
}

TEST_F(LightrayViewer, PathsFollowTheRenderPanelsBounceLimit)
{
    panel->bouncesSlider->setValue(9);
    // The panel takes over the slider's value when it hears the event, which is sent by hand here.
    panel->onEvent(panel->bouncesSlider, EVENT_CHANGED);
    ASSERT_EQ(panel->getBounceLimit(), 9);
    LightPath path(1);
    // The direction has length 1, as sqrt(1 + 0.25 + 1) = 1.5. It meets the faces at 48.2 or 70.5
    // degrees from their normals, both above the critical 40.5. Reflection at the cube's faces
    // only flips signs, so these angles stay the same and the ray cannot leave before the limit.
    viewer->traceRay(path, {0, 0, 0}, Vec3f {1, 0.5f, 1} / 1.5f, -1, 0, 1.54f, true, false, 1);
    // The path starts with one point, and a limit of 9 adds ten more.
    EXPECT_EQ(path.size(), 1u + 10u) << "trapped by total reflection: the limit and one";
}

// ---- One frame in a real GL context ----

class LightrayViewerFrame : public testing_support::GlTest {
protected:
    // The 800 x 600 canvas fills this context at 1.28 pixels a unit, the factor used for the pixel
    // positions below.
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }
    void TearDown() override
    {
        // Viewer and scene go before the base class takes the GL context down, and the remembered
        // texture binding is dropped so that it is not taken as valid in the next context.
        viewer.reset();
        scene.reset();
        forgetBoundTexture();
        GlTest::TearDown();
    }
    // Held by pointer so that it is built in the test body, when the context exists, and can be
    // released before the context goes.
    std::unique_ptr<PanelFixture> scene;
    RenderPanel::CurrentDesign noPanel; // the current design's index
    std::unique_ptr<UILightrayViewer> viewer;
};

TEST_F(LightrayViewerFrame, DrawsThePathInItsColourAndLeavesThe2DState)
{
    scene = std::make_unique<PanelFixture>();
    applyTheme(false, THEME_DEFAULT_HUE);
    {
        Design& scratch = currentDesign->getScratch();
        // The scratch design is locked while its mesh is built, and the enclosing block releases
        // it before the viewer opens.
        MutexGuard guard(scratch.lock);
        scratch.buildMesh();
    }
    viewer = std::make_unique<UILightrayViewer>(nullptr, noPanel);
    viewer->show();
    // Fired from above at the model point (-0.4, 0): straight down through the cube.
    const float x = 329.0667f;
    focusManager->markKey(KEY_CTRL);
    viewer->onTouchDown(0, x, 316);
    viewer->onTouchUp(0, x, 316);
    focusManager->clearAllKeyMarks();
    ASSERT_EQ(viewer->paths.size(), 1u);
    // Seen from the front, the straight path through the cube is a vertical line at x.
    viewer->angleXDeg = viewer->targetXDeg = -90;
    gl->setUp2D();
    beginCanvasFrame();
    viewer->draw();
    // The 3-D drawing changes GL state, and whatever is drawn after the viewer relies on the 2-D
    // state being back.
    testing_support::expectFixed2DStateRestored(1024, 768);

    const RgbaColor& c = themePalette[THEME_CURVE_WINDOW];
    // 329.0667 x 1.28 = 421.2, so column 421. The line may fall on either side of that boundary,
    // which is why the column to its left counts too.
    const int px = int(std::lround(x * 1.28f));
    int onLine = 0;
    for (int y = 200; y < 600; y += 10) {
        const testing_support::Rgba8 p = gl->pixel(px, y);
        const testing_support::Rgba8 q = gl->pixel(px - 1, y);
        auto matches = [&](const testing_support::Rgba8& s) {
            return std::abs(s.r - int(c.r * 255)) <= 2 && std::abs(s.g - int(c.g * 255)) <= 2 &&
                   std::abs(s.b - int(c.b * 255)) <= 2;
        };
        onLine += matches(p) || matches(q) ? 1 : 0;
    }
    // Forty rows are sampled and thirty must match, leaving room for rows where something else is
    // drawn over the line.
    EXPECT_GE(onLine, 30) << "the path's line in the light path colour down the area";
    // A point well to the right of the path but still over the cube: if it matched as well, the
    // colour would not be the line's alone.
    const testing_support::Rgba8 off = gl->pixel(int(std::lround(560 * 1.28f)), 300);
    EXPECT_FALSE(std::abs(off.r - int(c.r * 255)) <= 2 && std::abs(off.g - int(c.g * 255)) <= 2 &&
                 std::abs(off.b - int(c.b * 255)) <= 2);
    // The picture is saved only when the variable is set; the checks do not depend on it.
    if (const char* dir = std::getenv("LAPIZOR_SHOTS"))
        gl->savePng(std::string(dir) + "/light-path-viewer-frame.png");
}
