// The render panel without drawing: construction from the settings, the layouts at 1024 x 768,
// drag and double tap, the option events, fillRenderSettings, the materials it takes, the keys it
// writes at exit, and the seams it answers.
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "core/files/GemcadFiles.h"
#include "core/raytrace/RayTraceEngine.h"
#include "render/RenderImage.h"
#include "render/RenderViewSeams.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/support/SeamScope.h"
#include "tests/support/WaitFor.h"
#include "ui/DocumentState.h"
#include "ui/UIColorPicker.h"
#include "ui/UIColorSliders.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISoftKB.h"
#include "ui/UIVerticalScrollbar.h"

namespace {

using render_test::PanelFixture;

// The panel is built on the first call of panel(), not in the fixture, so a test can still change
// the settings, the files in the home folder or the window size before the constructor reads them.
class RenderViewTest : public ::testing::Test {
protected:
    // Later calls return the panel already made, so state a test has set on it stays until
    // scene.panel is reset.
    RenderView& panel() { return scene.panel ? *scene.panel : scene.make(); }
    // Builds the panel if there is none yet, then searches its loaded library by exact name.
    // ADD_FAILURE marks the test failed without leaving the function, which is why a return of -1
    // follows it.
    int materialIndex(const char* name)
    {
        const auto& all = panel().materials.materials;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == name)
                return int(i);
        ADD_FAILURE() << name << " missing";
        return -1;
    }
    PanelFixture scene;
};

// Compares each edge within a thousandth of a unit, because the layout's edges are float sums and
// products such as 654.6 that need not come out exact.
void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 1e-3f);
    EXPECT_NEAR(r.y1, y1, 1e-3f);
    EXPECT_NEAR(r.x2, x2, 1e-3f);
    EXPECT_NEAR(r.y2, y2, 1e-3f);
}

// Notes who sent a toggle-expand event, so a test can tell the panel from its button. Other events
// are accepted and dropped, and a null hitTest keeps it out of pointer input.
struct ExpandListener final : UIControl {
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        if (code == EVENT_TOGGLE_EXPAND)
            senders.push_back(sender);
        return true;
    }
    std::vector<UIControl*> senders;
};

// Holds the modified flag in memory. A test sets it back to false between two steps to see which
// of them marked the design.
struct RecordingDocument final : DocumentStateSeam {
    bool designModified() const override { return modified; }
    void setDesignModified(bool m) override { modified = m; }
    const char* designPath() const override { return ""; }
    void setDesignPath(const char*) override { }
    bool modified = false;
};

// ---- Construction ----

TEST_F(RenderViewTest, AFreshFolderStartsOnQuartzWithTheDefaultSettings)
{
    RenderView& p = panel();
    EXPECT_EQ(scene.engine.startedWorkers, 6);
    EXPECT_EQ(p.materials.materials[size_t(p.materialList->selectedIndex)].name, "Quartz");
    const RenderMaterialValues m = p.getMaterialValues();
    EXPECT_EQ(m.name, "Quartz");
    EXPECT_FLOAT_EQ(m.refractiveIndex, 1.54f);
    EXPECT_FLOAT_EQ(m.dispersion, 0);
    EXPECT_FLOAT_EQ(m.clarityPercent, 100);
    EXPECT_FLOAT_EQ(m.colorDensity, 1);
    // With channels of at most 1, a sum of 3 can only be white.
    EXPECT_FLOAT_EQ(m.color[0] + m.color[1] + m.color[2], 3);
    EXPECT_FLOAT_EQ(p.getLowResolution(), 200);
    EXPECT_FLOAT_EQ(p.getHighResolution(), 400);
    EXPECT_FLOAT_EQ(p.getHeadShadowHalfAngle(), 10);
    EXPECT_EQ(p.textureSide, 1024);
    EXPECT_FLOAT_EQ(p.highResolutionSlider->maximum, 720);
    // The next line indexes the entries, so an empty list has to end the test here.
    ASSERT_FALSE(p.lightingModelList->entries.empty());
    EXPECT_STREQ(p.lightingModelList->entries[size_t(p.lightingModelList->selectedIndex)].text, "Random");
    EXPECT_FALSE(p.windowPicker->visible);
    EXPECT_TRUE(p.renderRequested);
    EXPECT_FALSE(p.fullLayout);
}

TEST_F(RenderViewTest, ALibraryWithDefaultTakesItOverQuartz)
{
    // Has to be written before the first panel() call, because the library is read while the panel
    // is built. The unnamed stream closes at the end of the statement, so the text is on disk by
    // then. "default" stands second, which shows it is chosen by its name and not by its place.
    std::ofstream(scene.home.file("Lapizor/materials.xml"))
        << "<Lapizor_materials version=\"1100\">\n<material name=\"Quartz\" ri=\"1.54\"/>\n"
           "<material name=\"default\" ri=\"1.7\" dispersion=\"0.01\"/>\n</Lapizor_materials>\n";
    const RenderMaterialValues m = panel().getMaterialValues();
    EXPECT_EQ(m.name, "default");
    EXPECT_FLOAT_EQ(m.refractiveIndex, 1.7f);
    EXPECT_FLOAT_EQ(m.dispersion, 0.01f);
}

// Each pass sets the worker count before it builds a panel: 0 is raised to 1, 99 is cut to 16 and
// 3 is kept. These panels are made directly with nullptr, not by the fixture, and bring up the
// global rayTraceEngine.
TEST_F(RenderViewTest, WorkersAreHeldWithinOneToSixteenOnTheRealEngine)
{
    for (const auto& [setting, workers] : {std::pair {0, 1}, std::pair {99, 16}, std::pair {3, 3}}) {
        SCOPED_TRACE(setting);
        appConfig->setInt(NUM_RAYTRACER_WORKERS, setting);
        auto real = std::make_unique<RenderView>(nullptr);
        ASSERT_NE(rayTraceEngine, nullptr);
        EXPECT_EQ(rayTraceEngine->workerCount, workers);
        EXPECT_EQ(currentLightingModelName(), "Random");
        // This is the unique_ptr's reset, which destroys the panel, not RenderView::reset(). The
        // global engine pointer must be null again before the next pass builds another panel.
        real.reset();
        EXPECT_EQ(rayTraceEngine, nullptr) << "the destructor stops the engine";
    }
}

TEST_F(RenderViewTest, ALightingModelChosenIsLoadedByItsFileAndResetComesBackFaceUpBeside)
{
    // Locals are destroyed in reverse order: the panel goes first, then the seam is released, then
    // the document it points to. Declaring them in another order could leave the seam pointing at
    // a dead document.
    RecordingDocument document;
    testing_support::SeamScope seams;
    seams.install<DocumentStateSeam>(&document);
    RenderView real(nullptr);
    ASSERT_EQ(currentLightingModelName(), "Random");
    int isometric = -1;
    for (size_t i = 0; i < real.lightingModels.size(); ++i)
        if (real.lightingModels[i].name == "Isometric")
            isometric = int(i);
    ASSERT_GE(isometric, 0);
    // Assigning the index only changes the selection. The event sent by hand below is what makes
    // the panel load the model.
    real.lightingModelList->selectedIndex = isometric;
    real.renderRequested = false;
    real.onEvent(real.lightingModelList, EVENT_CHANGED);
    EXPECT_EQ(currentLightingModelName(), "Isometric");
    EXPECT_TRUE(real.renderRequested);
    EXPECT_FALSE(document.modified) << "the lighting is not the design's";

    // Layout, rotation and visibility are all moved away from their starting values first, so that
    // each check after reset() proves something was restored.
    real.setFullLayout(true);
    real.xRotationSlider->setValue(40);
    real.visible = 0;
    real.reset();
    EXPECT_TRUE(real.visible);
    EXPECT_FALSE(real.fullLayout);
    EXPECT_EQ(real.angleXDeg, 0);
    EXPECT_EQ(real.xRotationSlider->value, 0);
    // 380 is the panel's left edge beside the design view; in the full layout it is 4.
    EXPECT_FLOAT_EQ(real.rect.x1, 380);
    EXPECT_EQ(real.getMaterialValues().name, "Quartz");
}

TEST_F(RenderViewTest, ExitWritesTheEightRenderKeysInOrderAndNoOther)
{
    // A value other than the default 200 shows that the current setting is written at exit, not
    // the default.
    panel().lowResolutionSlider->setValue(150);
    // Destroying the panel is what writes the keys and stops the engine, so the configuration is
    // read only after this.
    scene.panel.reset();
    std::vector<std::string> keys;
    for (const ConfigEntry& e : appConfig->entries())
        keys.push_back(e.key);
    // Comparing whole vectors checks the order and also fails on any additional key.
    const std::vector<std::string> expected = {RENDER_LOW_RES,
                                               RENDER_HIGH_RES,
                                               RENDER_NUM_BOUNCES,
                                               RENDER_BG_COLOR,
                                               RENDER_SEPARATE_WINDOW_COLOR,
                                               RENDER_WINDOW_COLOR,
                                               RENDER_HEADSHADOW_HALFANGLE,
                                               RENDER_HEADSHADOW_COLOR};
    EXPECT_EQ(keys, expected);
    EXPECT_FLOAT_EQ(appConfig->getFloat(RENDER_LOW_RES, 0), 150);
    EXPECT_EQ(scene.engine.stops, 1);
}

// ---- Layout at 1024 x 768, UI scale 1 ----

TEST_F(RenderViewTest, TheFullLayoutFillsTheMiddleWithImageOptionsRotationAndButtons)
{
    RenderView& p = panel();
    // The field alone moves nothing; layout() has to run after it to place the controls.
    p.fullLayout = true;
    p.layout();
    expectRect(p.rect, 4, 76, 681, 596);
    // The square is centred in the column left of the options: its middle is 173.25, halfway
    // between the panel's edge at 4 and the option panel's at 342.5.
    expectRect(p.imageSquare, 60, 100, 286.5f, 326.5f);
    EXPECT_FLOAT_EQ(p.expandButton->cx, 665);
    EXPECT_FLOAT_EQ(p.expandButton->cy, 92);
    expectRect(p.optionPanel, 342.5f, 108, 654.6f, 592);
    expectRect(p.scrollbar->rect, 654.6f, 108, 677, 592);
    expectRect(p.rotationPanel, 8, 508, 328.5f, 592);
    // With a width of 108.8 the first button spans 8 to 116.8 and the second 120.8 to 229.6, a gap
    // of 4. Their bottom edge is 486.4 + 13.6 = 500, which is 8 above the rotation panel.
    EXPECT_NEAR(p.saveImageButton->cx, 62.4f, 1e-3f);
    EXPECT_NEAR(p.recordButton->cx, 175.2f, 1e-3f);
    for (UIImageSelector* b : {p.saveImageButton, p.recordButton}) {
        EXPECT_NEAR(b->cy, 486.4f, 1e-3f);
        EXPECT_NEAR(2 * b->halfWidth, 108.8f, 1e-3f);
        EXPECT_NEAR(2 * b->halfHeight, 27.2f, 1e-3f);
        EXPECT_TRUE(b->visible);
    }
    EXPECT_FLOAT_EQ(p.scrollRange, 303);
}

TEST_F(RenderViewTest, BesideTheDesignViewOnlyTheImageShows)
{
    RenderView& p = panel();
    expectRect(p.rect, 380, 403.6f, 681, 596);
    expectRect(p.imageSquare, 384, 427.6f, 548.4f, 592);
    EXPECT_FALSE(p.scrollbar->visible);
    EXPECT_FALSE(p.saveImageButton->visible);
    EXPECT_FALSE(p.recordButton->visible);
    EXPECT_EQ(p.hitTest(0, 500, 500), &p);
    // One unit left of the panel's edge at 380, so the panel must not claim the point.
    EXPECT_EQ(p.hitTest(0, 379, 500), nullptr);
}

// The scrollbar's value is a fraction of scrollRange, so a changed range needs a new value if the
// options are to stay where they are on screen.
TEST_F(RenderViewTest, TheWindowColourRowKeepsTheScrolledDistance)
{
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    p.scrollbar->setValue(1);
    p.separateWindowCheckbox->checked = 1;
    p.onEvent(p.separateWindowCheckbox, EVENT_CHANGED);
    EXPECT_TRUE(p.windowPicker->visible);
    EXPECT_FLOAT_EQ(p.scrollRange, 383);
    // The row adds 80 to the range, so the old distance of 303 is now 303 / 383, about 0.79 of it.
    // Keeping the value at 1 would have jumped to 383.
    EXPECT_NEAR(p.scrollbar->value * p.scrollRange, 303, 1e-3f);
    p.separateWindowCheckbox->checked = 0;
    p.onEvent(p.separateWindowCheckbox, EVENT_CHANGED);
    EXPECT_FLOAT_EQ(p.scrollRange, 303);
    EXPECT_FLOAT_EQ(p.scrollbar->value, 1);
}

TEST_F(RenderViewTest, ATallWindowLeavesNothingToScroll)
{
    // Set before panel() so that the panel is built for the tall window.
    setClientSize(1024, 4000);
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    EXPECT_EQ(p.scrollRange, 0);
    // A value other than 0 with a range of 0 is the hard case: turning a kept distance back into a
    // fraction would divide 0 by 0 and give NaN.
    p.scrollbar->setValue(0.5f);
    p.separateWindowCheckbox->checked = 1;
    p.onEvent(p.separateWindowCheckbox, EVENT_CHANGED);
    EXPECT_EQ(p.scrollRange, 0) << "the shown row still fits";
    EXPECT_EQ(p.scrollbar->value, 0);
    EXPECT_FALSE(std::isnan(p.scrollbar->value));
}

// ---- Pointer input ----

TEST_F(RenderViewTest, DraggingTurnsHalfADegreePerUnitAndWraps)
{
    RenderView& p = panel();
    const float x = p.imageSquare.cx, y = p.imageSquare.cy;
    setWidgetTimeForTests(10);
    ASSERT_TRUE(p.onTouchDown(0, x, y));
    ASSERT_TRUE(p.dragging);
    p.onTouchMove(0, x, y + 400);
    // 400 units at half a degree each are 200 degrees, which wraps to -160. The X slider shows the
    // negated angle, hence 160 on the next line.
    EXPECT_FLOAT_EQ(p.angleXDeg, -160);
    EXPECT_FLOAT_EQ(p.xRotationSlider->value, 160);
    p.onTouchUp(0, x, y + 400);
    // Brings the angle back to 0, so the next drag's 800 units make exactly 400 degrees.
    p.xRotationSlider->setValue(0);
    // A full second after the last press, so this one starts a drag; two presses 0.2 s apart would
    // be taken for a double tap.
    setWidgetTimeForTests(11);
    p.onTouchDown(0, x, y);
    p.onTouchMove(0, x, y + 800);
    // Past a full turn the expected angle is 0, not the 40 degrees that subtracting 360 would
    // leave.
    EXPECT_FLOAT_EQ(p.angleXDeg, 0) << "400 degrees is beyond a turn";
    p.onTouchMove(0, x + 100, y + 800);
    EXPECT_FLOAT_EQ(p.angleYDeg, 50);
    EXPECT_FLOAT_EQ(p.yRotationSlider->value, 50);
    p.onTouchUp(0, x + 100, y + 800);
    EXPECT_FALSE(p.dragging);

    p.yRotationSlider->setValue(170);
    EXPECT_FLOAT_EQ(p.angleYDeg, 170);
    setWidgetTimeForTests(20);
    p.onTouchDown(0, x, y);
    p.onTouchMove(0, x + 40, y);
    // 170 plus 20 degrees passes 180 and comes out as 190 - 360 = -170.
    EXPECT_FLOAT_EQ(p.angleYDeg, -170);
    p.onTouchUp(0, x + 40, y);
    // The test time replaces the widgets' clock beyond this test, and this fixture has no TearDown
    // to put the real one back.
    useRealWidgetTime();
}

TEST_F(RenderViewTest, ADoubleTapOnTheImageFacesTheStoneUpAndOffItDoesNothing)
{
    RenderView& p = panel();
    const float x = p.imageSquare.cx, y = p.imageSquare.cy;
    p.xRotationSlider->setValue(30);
    EXPECT_FLOAT_EQ(p.angleXDeg, -30) << "the X slider shows the angle negated";
    p.yRotationSlider->setValue(15);

    setWidgetTimeForTests(5);
    // The panel's corner lies outside the image, which starts 4 units further in. Two quick
    // presses here must neither reset the angles nor start a drag.
    p.onTouchDown(0, p.rect.x1 + 1, p.rect.y1 + 1);
    setWidgetTimeForTests(5.1);
    p.onTouchDown(0, p.rect.x1 + 1, p.rect.y1 + 1);
    EXPECT_FLOAT_EQ(p.angleXDeg, -30);
    EXPECT_FALSE(p.dragging);

    setWidgetTimeForTests(6);
    p.onTouchDown(0, x, y);
    p.onTouchUp(0, x, y);
    // Cleared between the two taps, so the request checked below can come only from the second
    // one.
    p.renderRequested = false;
    setWidgetTimeForTests(6.2);
    // The second tap is 0.2 s later and 3 units off on both axes, and still counts as a double
    // tap.
    p.onTouchDown(0, x + 3, y - 3);
    EXPECT_EQ(p.angleXDeg, 0);
    EXPECT_EQ(p.angleYDeg, 0);
    // Negative zero equals 0, so the comparison above cannot notice it, yet it prints with a minus
    // sign. Negating a slider value of 0 would produce it.
    EXPECT_FALSE(std::signbit(p.angleXDeg)) << "no \"-0.0\" over the image";
    EXPECT_FALSE(p.dragging);
    EXPECT_TRUE(p.renderRequested);
    useRealWidgetTime();
}

TEST_F(RenderViewTest, TheSaveMaterialIconIsPressedOnlyWhereItIsDrawn)
{
    RenderView& p = panel();
    // The icon can be hit when two conditions hold together: Ctrl is marked and the full layout is
    // on. The test drops one of them at a time.
    focusManager->markKey(KEY_CTRL);
    p.saveMaterialButton->setGeometry(500, 500, 28, 28);
    EXPECT_EQ(p.hitTest(0, 500, 500), &p) << "beside the design view the icon is not drawn";
    p.fullLayout = true;
    p.layout();
    // Placed again because layout() has run since and may have moved the icon away from the tested
    // point.
    p.saveMaterialButton->setGeometry(500, 500, 28, 28);
    EXPECT_EQ(p.hitTest(0, 500, 500), p.saveMaterialButton);
    focusManager->clearKeyMark(KEY_CTRL);
    EXPECT_NE(p.hitTest(0, 500, 500), p.saveMaterialButton);
}

TEST_F(RenderViewTest, TheWheelScrollsTheOptionsOnlyInTheFullLayout)
{
    RenderView& p = panel();
    p.onWheel(2, p.rect.cx, p.rect.cy);
    EXPECT_EQ(p.scrollbar->value, 0);
    p.fullLayout = true;
    p.layout();
    p.onWheel(2, p.optionPanel.cx, p.optionPanel.cy);
    EXPECT_FLOAT_EQ(p.scrollbar->value, 0.1f);
    // The pointer's place counts as well as the layout: over the image the wheel leaves the
    // options at 0.1.
    p.onWheel(1, p.imageSquare.cx, p.imageSquare.cy);
    EXPECT_FLOAT_EQ(p.scrollbar->value, 0.1f);
}

// ---- Events ----

TEST_F(RenderViewTest, TheExpandButtonAsksTheListenerAndMaterialRowsMarkTheDesign)
{
    ExpandListener owner;
    RecordingDocument document;
    testing_support::SeamScope seams;
    seams.install<DocumentStateSeam>(&document);
    RenderView& p = panel();
    p.listener = &owner;
    p.onEvent(p.expandButton, EVENT_CHANGED);
    ASSERT_EQ(owner.senders.size(), 1u);
    // The listener must see the panel as the sender, not the button that was pressed.
    EXPECT_EQ(owner.senders[0], &p);

    p.renderRequested = false;
    // A slider's setValue reaches the panel by itself, while the material list below needs its
    // event sent by hand after the index is assigned.
    p.bouncesSlider->setValue(9);
    EXPECT_FALSE(document.modified) << "render options are not the design's";
    EXPECT_TRUE(p.renderRequested);
    p.refractiveIndexSlider->setValue(1.7f);
    EXPECT_TRUE(document.modified);
    EXPECT_FLOAT_EQ(p.getRefractiveIndex(), 1.7f);

    document.modified = false;
    p.materialList->selectedIndex = materialIndex("Diamond");
    p.onEvent(p.materialList, EVENT_CHANGED);
    EXPECT_TRUE(document.modified);
    EXPECT_FLOAT_EQ(p.getRefractiveIndex(), 2.42f);
    EXPECT_EQ(p.getMaterialValues().name, "Diamond");

    p.onEvent(p.recordButton, EVENT_CHANGED);
    EXPECT_TRUE(p.dragRecording->armed()) << "Record Animation only arms";
    EXPECT_FALSE(p.dragRecording->recording());
}

// 1.54f is really a little below 1.54. Multiplied by 100 in double it gives 153.999996, which a
// cut would turn into 1.53; in float the product rounds to 154 and 1.54 survives. The exact
// comparisons rely on this.
TEST_F(RenderViewTest, RefractiveIndicesAreCutToHundredthsInSinglePrecision)
{
    RenderView& p = panel();
    p.refractiveIndexSlider->setValue(1.54f);
    EXPECT_EQ(p.refractiveIndexSlider->shownValue, 1.54f);
    p.refractiveIndexSlider->setValue(1.5449f);
    EXPECT_EQ(p.getRefractiveIndex(), 1.54f);
}

// ---- fillRenderSettings ----

TEST_F(RenderViewTest, QuartzFillsAJobOfTheLowResolution)
{
    RenderView& p = panel();
    RenderJob job;
    // Values other than 0, so the checks below show that filling a job clears its owner and item.
    job.owner = 5;
    job.item = 7;
    p.fillRenderSettings(job);
    EXPECT_EQ(job.owner, 0);
    EXPECT_EQ(job.item, 0);
    EXPECT_EQ(job.size, 200);
    EXPECT_EQ(job.bounceLimit, 6);
    EXPECT_FLOAT_EQ(job.clarity, 1);
    EXPECT_FLOAT_EQ(job.refractiveIndex, 1.54f);
    // The cosine of the default half angle of 10 degrees, compared exactly.
    EXPECT_EQ(job.headShadowCosine, 0.9848077f);
    EXPECT_EQ(job.eye.x, 0);
    EXPECT_EQ(job.eye.y, 0);
    EXPECT_EQ(job.eye.z, 65);
    EXPECT_EQ(job.redIndex, 0) << "no channel indices without dispersion";
    for (int c = 0; c < 3; ++c) {
        // Until the separate window colour is ticked, the window takes the background's colour.
        EXPECT_EQ(job.windowColor[c], job.backgroundColor[c]);
        EXPECT_EQ(job.stoneColor[c], 1);
        EXPECT_EQ(job.headShadowColor[c], 0);
        // Reads r, g and b as three consecutive floats starting at r.
        EXPECT_EQ(job.backgroundColor[c], (&themePalette[THEME_PANEL].r)[c]) << "RENDER_BG_COLOR's default";
    }
    p.windowPicker->setColor({0.1f, 0.2f, 0.3f, 1});
    p.separateWindowCheckbox->checked = 1;
    p.onEvent(p.separateWindowCheckbox, EVENT_CHANGED);
    p.fillRenderSettings(job);
    EXPECT_FLOAT_EQ(job.windowColor[2], 0.3f);
}

TEST_F(RenderViewTest, DiamondGetsItsThreeChannelIndices)
{
    RenderView& p = panel();
    p.selectMaterial(materialIndex("Diamond"));
    RenderJob job;
    p.fillRenderSettings(job);
    EXPECT_FLOAT_EQ(job.dispersion, 0.044f);
    // Dispersion spreads the channels around the material's 2.42: red falls about 0.0104 below it,
    // green and blue rise above it. The comparisons are exact, so even a reordered float
    // calculation could fail them.
    EXPECT_EQ(job.redIndex, 2.4095566f);
    EXPECT_EQ(job.greenIndex, 2.4297590f);
    EXPECT_EQ(job.blueIndex, 2.4398601f);
}

// One thread fills jobs and reads values while this one keeps switching materials, resolution and
// background, as tools do while the user works in the panel.
TEST_F(RenderViewTest, ToolThreadsReadWhileTheUiThreadChangesValues)
{
    RenderView& p = panel();
    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::thread tool([&] {
        RenderJob job;
        while (!stop) {
            p.fillRenderSettings(job);
            const float ri = p.getRefractiveIndex();
            // The two materials in turn are Quartz and Diamond, so any other index would be a
            // half-made change seen by the reader.
            EXPECT_TRUE(ri == 1.54f || ri == 2.42f);
            EXPECT_GT(p.getLowResolution() + p.getHighResolution() + p.getHeadShadowHalfAngle(), 0);
            (void)p.getMaterialValues();
            ++reads;
        }
    });
    const int quartz = materialIndex("Quartz"), diamond = materialIndex("Diamond");
    int i = 0;
    // EXPECT and not ASSERT: a return from here would destroy a thread that is still joinable, and
    // that ends the whole program. The flag and the join below have to be reached even when the
    // wait fails.
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            p.selectMaterial(i % 2 ? diamond : quartz);
            p.lowResolutionSlider->setValue(float(100 + i % 300));
            p.setBackgroundColor({float(i % 7) / 7, 0.5f, 0.5f, 1});
            // Both conditions are needed: 2000 changes alone could finish before the tool thread
            // has read anything.
            return ++i >= 2000 && reads >= 10;
        },
        "ten reads of the tool thread"));
    // Must come before join(), as the tool thread's loop ends only on this flag.
    stop = true;
    tool.join();
}

// ---- Materials and seams ----

TEST_F(RenderViewTest, ASavedMaterialIsSelectedByNameAndNamesTheWrittenDesign)
{
    // The panel asks for the material's name through this global keyboard, so it has to exist
    // before the save event. The test owns it, and deletes it and clears the pointer at the end.
    softKeyboard = new UISoftKB();
    RenderView& p = panel();
    p.refractiveIndexSlider->setValue(1.5449f);
    p.stoneColorPicker->setColor({1, 0.5f, 0, 1});
    p.onEvent(p.stoneColorPicker, EVENT_CHANGED);
    p.onEvent(p.saveMaterialButton, EVENT_CHANGED);
    EXPECT_STREQ(softKeyboard->prompt, "Save material as...");
    EXPECT_EQ(softKeyboard->listener, &p);
    softKeyboard->setText("Test");
    // Closing the keyboard hands the entered name to the panel, its listener, which then adds the
    // material and selects it.
    softKeyboard->close();
    EXPECT_EQ(p.materials.materials[size_t(p.materialList->selectedIndex)].name, "Test");
    EXPECT_EQ(p.getMaterialValues().name, "Test");

    // The writer combines two sources: the panel's material values for the current design, and
    // this fallback for any other design. The lighting model keeps its default even for the
    // current one.
    const DesignWriteSettingsSeam::FromDesign indexHalf;
    RenderView::WriteSettings writer(p, indexHalf);
    const DesignWriteSettings s = writer.settingsFor(*currentDesign);
    EXPECT_EQ(s.material, "Test");
    EXPECT_FLOAT_EQ(s.refractiveIndex, 1.54f);
    EXPECT_FLOAT_EQ(s.color[1], 0.5f);
    EXPECT_EQ(s.lightingModel, DesignWriteSettings().lightingModel);
    const Design other;
    EXPECT_EQ(writer.settingsFor(other).material, designWriteSettingsFromDesign(other).material)
        << "only the design on screen takes the panel's values";
    delete softKeyboard;
    softKeyboard = nullptr;
}

TEST_F(RenderViewTest, TheLinkAnswersRenderRequestsAndThePanelsDoorItsIndexAndBackground)
{
    RenderView& p = panel();
    // The scope is local, so the seam is released before the fixture destroys the panel that holds
    // the link.
    testing_support::SeamScope seams;
    seams.install<RenderRequestSeam>(&p.link);
    p.renderRequested = false;
    seam<RenderRequestSeam>().requestRender();
    EXPECT_TRUE(p.renderRequested);
    // Calling through the base reference checks what other code gets from the panel when it knows
    // just the RenderPanel interface.
    RenderPanel& door = p;
    p.refractiveIndexSlider->setValue(2.0f);
    EXPECT_FLOAT_EQ(door.getRefractiveIndex(), 2.0f);
    p.renderRequested = false;
    door.setBackgroundColor({0.25f, 0.5f, 0.75f, 1});
    EXPECT_TRUE(p.renderRequested);
    RenderJob job;
    p.fillRenderSettings(job);
    EXPECT_FLOAT_EQ(job.backgroundColor[0], 0.25f);
    EXPECT_FLOAT_EQ(job.backgroundColor[2], 0.75f);
}

// 2.41 lies close to Diamond's 2.42 but is not taken for it. The design's own index is kept in an
// entry placed at the head of the list, which is then the selected one.
TEST_F(RenderViewTest, ALoadedDesignSelectsItsMaterialOrAFromFileEntry)
{
    RenderView& p = panel();
    DesignRenderInfo info;
    info.refractiveIndex = 2.41f;
    p.selectDesignMaterial(info);
    EXPECT_EQ(p.materialList->selectedIndex, 0);
    EXPECT_STREQ(p.materialList->entries[0].text, "(from file)");
    EXPECT_FLOAT_EQ(p.getRefractiveIndex(), 2.41f);
}

} // namespace
