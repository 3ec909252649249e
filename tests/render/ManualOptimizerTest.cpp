// The manual optimizer dialog at 1024 x 768, UI scale 1, with the skin's font, against the
// scripted engine: its layout, the grid's jobs and squares, a tap's preview and its sharper pass,
// turning the preview, the optimizer's index in dispersive jobs, "Apply" and "Cancel", the tilt
// samples of a previewed square and their graph; and the centre square of a 3 x 3 grid against a
// direct render of the design, both on the real engine.
#include "render/UIManualOptimizer.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "core/files/GemcadFiles.h"
#include "core/model/Mutex.h"
#include "core/raytrace/RayTraceEngine.h"
#include "render/RenderImage.h"
#include "render/UITiltPerformanceDialog.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/WaitFor.h"
#include "ui/BitmapFont.h"
#include "ui/EditSession.h"
#include "ui/ResourceFile.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMinMaxSlider.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"

namespace {

// Field by field, every float bit for bit (the padding of the record is not compared).
bool sameTriangles(const std::vector<MeshTriangle>& a, const std::vector<MeshTriangle>& b)
{
    // Different lengths fail here, which also keeps the loop below from reading past the end of
    // `b`.
    if (a.size() != b.size())
        return false;
    // The comparison is of bytes, so 0 and -0 differ while two equal NaN patterns match. Each
    // triangle gives the same 18 floats, so one size serves for both sides.
    const auto floats = [](const MeshTriangle& t) {
        return std::vector<float> {t.vertex0.x,   t.vertex0.y,     t.vertex0.z,  t.vertex1.x,  t.vertex1.y,
                                   t.vertex1.z,   t.vertex2.x,     t.vertex2.y,  t.vertex2.z,  t.normal.x,
                                   t.normal.y,    t.normal.z,      t.centroid.x, t.centroid.y, t.centroid.z,
                                   t.planeOffset, t.radiusSquared, t.frosting};
    };
    for (size_t i = 0; i < a.size(); ++i) {
        const std::vector<float> x = floats(a[i]), y = floats(b[i]);
        if (std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) != 0 || a[i].octantMask != b[i].octantMask ||
            a[i].tableFlag != b[i].tableFlag)
            return false;
    }
    return true;
}

// Drives the dialog through its touch and event handlers, with the scene's scripted engine behind
// it. Work moves on only as frames are drawn: a job queued in one frame is submitted and collected
// in later ones. So a test looks at `queuedJobs` straight after one frame(), and at squares,
// samples and curves after drain().
class ManualOptimizerTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip or failed ASSERT in the base leaves only the base's SetUp, so it has to be asked
        // about here. Returning early leaves `scene` null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = std::make_unique<render_test::PanelFixture>();
        skin.emplace();
        ASSERT_NE(uiFont, nullptr) << "the built font";
        lock.init();
        design = std::make_unique<Design>();
        ASSERT_TRUE(readAscFile(*design, testing_support::fixturePath("smallest-square.asc").c_str(), true));
        // The global is set before the scene is made and the dialog is built, so both start with
        // this design as the current one.
        currentDesign = design.get();
        scene->make();
        session = std::make_unique<EditSession>(lock, [] {});
        // The session and the panel are passed by reference, so both have to exist before the
        // dialog and outlive it.
        optimizer = std::make_unique<UIManualOptimizer>(nullptr, *session, *scene->panel);
    }
    void TearDown() override
    {
        // The dialog goes before the session and the panel it was built on, the reverse of their
        // making.
        optimizer.reset();
        session.reset();
        if (scene)
            scene->panel.reset();
        // Takes the global off this test's design and back to the scene's own stone, or to null
        // where SetUp stopped before the scene was made.
        currentDesign = scene ? scene->stone.get() : nullptr;
        skin.reset();
        scene.reset();
        lock.destroy();
        forgetBoundTexture();
        GlTest::TearDown();
    }
    void frame()
    {
        beginCanvasFrame();
        optimizer->draw();
    }
    // Frames until every queued and submitted job is collected.
    void drain()
    {
        // Both conditions are needed, as a submitted job may have left the queue without being
        // collected. The cap of 400 frames lets a job that never finishes fail the test's own
        // checks instead of hanging the run.
        for (int i = 0; i < 400 && (!scene->engine.queuedJobs.empty() || scene->engine.pending); ++i)
            frame();
    }
    void tap(float x, float y)
    {
        // Down and up at one point with no move between make a tap rather than a turn. The point
        // is in canvas units, not in pixels.
        optimizer->onTouchDown(0, x, y);
        optimizer->onTouchUp(0, x, y);
    }
    // The centre of square (row i, column j).
    UIPoint squareCentre(int i, int j) const
    {
        // The squares are as high as they are wide, so the step q taken from the width serves the
        // rows too. At 5 divisions and a width of 480, q is 96, and the centre of square (1, 1)
        // lies 144 right of and 144 below the grid's corner.
        const UIRect& g = optimizer->gridRect;
        const float q = g.width() / float(optimizer->grid.divisions);
        return {g.x1 + (float(j) + 0.5f) * q, g.y1 + (float(i) + 0.5f) * q};
    }

    // The queued tilt sample jobs (items 1000 and on), in queue order.
    std::vector<const RenderJob*> queuedSamples() const
    {
        // The jobs stay owned by the queue, so these pointers hold only until a later frame or a
        // cancel takes a job out of it. Check them before calling drain().
        std::vector<const RenderJob*> jobs;
        for (const auto& job : scene->engine.queuedJobs)
            if (job->item >= OPTIMIZER_FIRST_TILT_ITEM)
                jobs.push_back(job.get());
        return jobs;
    }
    int measuredSamples() const
    {
        // An ISO above 0 is the mark of a measured sample. It works because a stone with no ISO at
        // all is stored with 0.000001, as AnAllWindowStoneStillPlots checks.
        return int(std::count_if(std::begin(optimizer->tiltSamples), std::end(optimizer->tiltSamples),
                                 [](const TiltSample& t) { return t.ISO > 0; }));
    }
    // Shown with its grid drawn, square (1, 1) tapped.
    void previewSquareOneOne()
    {
        // The grid has to be laid out by a first frame before a square's centre can be found.
        // Draining before the tap leaves the queue empty, so what is queued afterwards belongs to
        // the preview. No frame follows the tap: the caller draws the one that queues the samples.
        optimizer->show();
        frame();
        drain();
        const UIPoint c = squareCentre(1, 1);
        tap(c.x, c.y);
    }

    std::unique_ptr<render_test::PanelFixture> scene;
    std::optional<testing_support::BuiltSkinScope> skin;
    Mutex lock;
    std::unique_ptr<Design> design;
    std::unique_ptr<EditSession> session;
    std::unique_ptr<UIManualOptimizer> optimizer;
};

} // namespace

TEST_F(ManualOptimizerTest, LaysOutAt1024By768)
{
    optimizer->show();
    frame();
    const UIRect& g = optimizer->gridRect;
    // The grid starts right of a column as wide as the label "200" plus a margin. It is measured
    // with the font rather than written as a number, so a changed font moves the expected value
    // too.
    const float w0 = uiFont->measureText("200", uiSmallTextSize) + uiMargin;
    EXPECT_FLOAT_EQ(g.x1, w0);
    EXPECT_NEAR(g.y1, 41, 1e-3);
    EXPECT_NEAR(g.width(), 480, 1e-3);
    EXPECT_NEAR(g.height(), 467, 1e-3);
    EXPECT_NEAR(g.width() / 5, 96, 1e-3) << "q at N 5";
    EXPECT_NEAR(optimizer->previewRect.width(), 244 - w0, 1e-3);
    EXPECT_TRUE(optimizer->bothPanels);
    EXPECT_EQ(optimizer->previewTab->visible, 0);
    EXPECT_EQ(optimizer->graphTab->visible, 0);
    const UIImageSelector* apply = optimizer->applyButton;
    const UIImageSelector* cancel = optimizer->closeButton;
    // The numbers hang together: each button is 68 wide, and the centres are 759.2 - 677.6 = 81.6
    // apart, which leaves a gap of 13.6 between the two.
    EXPECT_NEAR(apply->cx, 677.6, 1e-3);
    EXPECT_NEAR(apply->cy, 578.4, 1e-3);
    EXPECT_NEAR(cancel->cx, 759.2, 1e-3);
    EXPECT_NEAR(cancel->cy, 578.4, 1e-3);
    EXPECT_NEAR(2 * apply->halfWidth, 68, 1e-3);
    EXPECT_NEAR(2 * apply->halfHeight, 27.2, 1e-3);
    EXPECT_NEAR(2 * cancel->halfWidth, 68, 1e-3);
    EXPECT_FALSE(optimizer->applyButton->enabled) << "no preview square yet";
}

// The program's first window, 800 x 600 pixels (u 1.28), leaves no room for preview and graph
// together: the tabs show one of them in the preview's square, and the three rows stay below it
// whichever is shown, so a press anywhere in the square reaches the optimizer, not a row.
TEST_F(ManualOptimizerTest, AtEightHundredBySixHundredTheTabsShareThePreviewsSquareAndTheRowsStayBelow)
{
    // The fixture's context is 1024 x 768, so the smaller size has to be set before the dialog is
    // shown and laid out.
    setClientSize(800, 600);
    optimizer->show();
    frame();
    // Tab 0 is the graph and tab 1 the preview. Both are clicked, so the checks do not depend on
    // which one is shown at first.
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab == 1 ? "Preview" : "Graph");
        (tab == 1 ? optimizer->previewTab : optimizer->graphTab)->click();
        frame();
        EXPECT_EQ(optimizer->shownTab, tab);
        ASSERT_FALSE(optimizer->bothPanels);
        EXPECT_EQ(optimizer->previewTab->visible, 1);
        const UIRect& p = optimizer->previewRect;
        const UIRect& f = optimizer->graphFrame;
        EXPECT_TRUE(f.x1 == p.x1 && f.y1 == p.y1 && f.x2 == p.x2 && f.y2 == p.y2)
            << "the graph in the preview's square";
        for (const UIStackableControl* row : std::initializer_list<const UIStackableControl*> {
                 optimizer->lightingModelList, optimizer->refractiveIndexSlider, optimizer->divisionsSlider}) {
            // A row may touch the square's lower edge but not cross it, and has to end within the
            // canvas.
            EXPECT_GE(row->rowRect.y1, p.y2);
            EXPECT_LE(row->rowRect.y2, virtualHeight);
        }
        // Ten by ten points, from 5% to 95% of each side, so the edges shared with neighbouring
        // controls are left out.
        for (float fx = 0.05f; fx < 1; fx += 0.1f)
            for (float fy = 0.05f; fy < 1; fy += 0.1f)
                ASSERT_EQ(optimizer->hitTest(0, p.x1 + fx * p.width(), p.y1 + fy * p.height()), optimizer.get())
                    << fx << " " << fy;
    }
}

TEST_F(ManualOptimizerTest, ShowTakesOverAndQueuesTheGridWhoseSquaresAreDrawnWhenReady)
{
    // The count is compared with its value before show(), as building the scene or the dialog may
    // already have cancelled jobs.
    const int before = scene->engine.cancelAlls;
    optimizer->show();
    EXPECT_GT(scene->engine.cancelAlls, before) << "the take-over at show";
    frame();
    ASSERT_EQ(scene->engine.queuedJobs.size(), 25u);
    // A square's item number is its row times the divisions plus its column, so square (0, 1) is
    // item 1 and the last of 25 is item 24.
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(scene->engine.queuedJobs[size_t(k)]->item, k);
    drain();
    for (int k = 0; k < 25; ++k) {
        EXPECT_EQ(optimizer->grid.squares[k].ready, 1) << k;
        EXPECT_GT(optimizer->grid.squares[k].rect.width(), 95.9f) << k;
    }
    // The scripted colour (0.5, 0.25, 1) drawn in the centre of square (0, 0).
    const UIPoint c = squareCentre(0, 0);
    unsigned char rgba[4] = {};
    // The canvas is 800 x 600 units on 1024 x 768 pixels, hence the factor 1.28. OpenGL counts
    // rows from the bottom, so y is taken from 768. The colour 0.5, 0.25, 1 comes to 127.5, 63.75
    // and 255, and the tolerance of 2 covers the rounding.
    glReadPixels(int(c.x * 1.28f), 768 - int(c.y * 1.28f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_NEAR(rgba[0], 127, 2);
    EXPECT_NEAR(rgba[1], 63, 2);
    EXPECT_NEAR(rgba[2], 255, 2);
}

TEST_F(ManualOptimizerTest, ATapPreviewsTheSquareThenRefinesOnceAndAGridChangeClearsIt)
{
    optimizer->show();
    frame();
    drain();
    const UIPoint c = squareCentre(0, 1);
    tap(c.x, c.y);
    EXPECT_EQ(optimizer->grid.previewSquare, 1);
    EXPECT_TRUE(optimizer->applyEnabled());
    // Forgets the sizes submitted for the grid, so the list compared below holds the preview's two
    // passes alone.
    scene->engine.submitted.clear();
    frame(); // the preview submitted at low resolution
    frame(); // collected; the sharper pass submitted
    frame(); // collected
    frame();
    const int low = int(scene->panel->getLowResolution()), high = int(scene->panel->getHighResolution());
    // With equal sizes there would be no second pass to tell from the first; that case has its own
    // test below.
    ASSERT_NE(low, high);
    EXPECT_EQ(scene->engine.submitted, (std::vector<int> {low, high}));
    EXPECT_TRUE(optimizer->grid.previewReady);

    // Other divisions give other variants, so the previewed square no longer stands for anything
    // and "Apply" has to go off with it. Fewer squares also get larger pictures, 300 at 3
    // divisions.
    optimizer->divisionsSlider->setValue(3);
    EXPECT_EQ(optimizer->grid.previewSquare, -1);
    EXPECT_FALSE(optimizer->applyEnabled());
    EXPECT_EQ(optimizer->grid.thumbnailSize, 300);
}

TEST_F(ManualOptimizerTest, WithLowEqualToHighThePreviewIsSubmittedOncePerChange)
{
    scene->panel->lowResolutionSlider->setValue(200);
    scene->panel->highResolutionSlider->setValue(200);
    ASSERT_EQ(scene->panel->getLowResolution(), scene->panel->getHighResolution());
    optimizer->show();
    frame();
    drain();
    const UIPoint c = squareCentre(2, 2);
    tap(c.x, c.y);
    scene->engine.submitted.clear();
    // Ten frames are far more than one pass needs, so a second submission of the same size would
    // show up in the list.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(scene->engine.submitted, (std::vector<int> {200}));
}

// The optimizer takes the design's index from the render panel: its field shows it to the
// hundredth as the design's file and the render's caption do (not cut to the hundredth below), and
// its jobs trace with it whole, as the render panel does.
TEST_F(ManualOptimizerTest, TheOptimizerShowsAndTracesTheDesignsOwnIndex)
{
    // The float nearest to 1.77 is about 1.76999998, so cutting to two places would show 1.76.
    // 1.768 and 1.766 both round up to 1.77, and 2.4249 rounds down to 2.42.
    const struct {
        float index; // as the design's reader gave it
        const char* shown;
    } cases[] = {{1.77f, "1.77"},  {float(1.7699999999), "1.77"}, {1.768f, "1.77"}, {1.766f, "1.77"}, {1.54f, "1.54"},
                 {2.4249f, "2.42"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        DesignRenderInfo info;
        info.refractiveIndex = c.index;
        scene->panel->selectDesignMaterial(info);
        optimizer->show();
        frame();
        EXPECT_STREQ(optimizer->refractiveIndexSlider->field->getText(), c.shown);
        ASSERT_FALSE(scene->engine.queuedJobs.empty());
        EXPECT_FLOAT_EQ(scene->engine.queuedJobs[0]->refractiveIndex, c.index);
        // Closing and emptying the queue makes `queuedJobs[0]` of the next round a job of the next
        // index, not one left from this round.
        optimizer->close();
        drain();
        scene->engine.queuedJobs.clear();
    }
    // Moved by the cutter, the slider's index is traced.
    optimizer->show();
    optimizer->refractiveIndexSlider->setValue(2.0f);
    frame();
    ASSERT_FALSE(scene->engine.queuedJobs.empty());
    EXPECT_FLOAT_EQ(scene->engine.queuedJobs.back()->refractiveIndex, 2.0f);
}

TEST_F(ManualOptimizerTest, DispersiveJobsTakeTheChannelIndicesOfTheOptimizersIndex)
{
    // The panel's dispersion is set before show(), while the index is moved in the dialog only. A
    // job that kept channel indices worked out from the panel's index would differ from
    // `expected`.
    scene->panel->dispersionSlider->setValue(0.044f);
    optimizer->show();
    optimizer->refractiveIndexSlider->setValue(2.0f);
    frame();
    ASSERT_FALSE(scene->engine.queuedJobs.empty());
    const RenderJob& job = *scene->engine.queuedJobs[0];
    EXPECT_FLOAT_EQ(job.refractiveIndex, 2.0f);
    RenderJob expected;
    expected.refractiveIndex = 2.0f;
    expected.dispersion = job.dispersion;
    ASSERT_GT(job.dispersion, 0);
    setChannelIndices(expected);
    // Exact equality is right here, since the same function is expected to have worked on the same
    // two inputs.
    EXPECT_EQ(job.redIndex, expected.redIndex);
    EXPECT_EQ(job.greenIndex, expected.greenIndex);
    EXPECT_EQ(job.blueIndex, expected.blueIndex);
}

TEST_F(ManualOptimizerTest, TurningWrapsTheTiltAndADoubleTapPutsItBack)
{
    optimizer->show();
    frame();
    drain();
    const UIPoint c = squareCentre(1, 1);
    tap(c.x, c.y);
    frame();
    const UIRect& p = optimizer->previewRect;
    // 380 units down in one move: X 190, wrapped to -170.
    optimizer->onTouchDown(0, p.cx, p.y1);
    // Turning is half a degree per unit: 380 units give 190, and 190 - 360 is -170.
    optimizer->onTouchMove(0, p.cx, p.y1 + 380);
    EXPECT_FLOAT_EQ(optimizer->previewTiltXDeg, -170);
    // Then 740 units up: past -360, reset to 0.
    optimizer->onTouchMove(0, p.cx, p.y1 + 380 - 740);
    EXPECT_FLOAT_EQ(optimizer->previewTiltXDeg, 0);
    optimizer->onTouchMove(0, p.cx + 20, p.y1 + 380 - 740);
    EXPECT_FLOAT_EQ(optimizer->previewTiltYDeg, 10);
    optimizer->onTouchUp(0, p.cx, p.y1);
    // The widget clock is held by hand so that the two taps are exactly a tenth of a second apart,
    // however slow the machine is. The real clock has to be put back at the end, or later tests
    // would run on the frozen one.
    setWidgetTimeForTests(100);
    optimizer->onTouchDown(0, p.cx, p.cy);
    optimizer->onTouchUp(0, p.cx, p.cy);
    setWidgetTimeForTests(100.1);
    optimizer->onTouchDown(0, p.cx, p.cy);
    optimizer->onTouchUp(0, p.cx, p.cy);
    EXPECT_EQ(optimizer->previewTiltXDeg, 0);
    EXPECT_EQ(optimizer->previewTiltYDeg, 0);
    useRealWidgetTime();
}

TEST_F(ManualOptimizerTest, ApplyClosesWithOneUndoStepAndCloseAsksThePanelForARender)
{
    optimizer->show();
    frame();
    drain();
    // Row 0 (crown 1.2), column 1 (pavilion 0.9).
    const UIPoint c = squareCentre(0, 1);
    tap(c.x, c.y);
    // Cleared so that a request seen below can only come from closing the dialog, not from the
    // steps before.
    scene->panel->renderRequested = false;
    optimizer->onEvent(optimizer->applyButton, EVENT_CHANGED, 0);
    EXPECT_EQ(optimizer->open, 0);
    EXPECT_TRUE(scene->panel->renderRequested) << "the take-over cancelled the panel's job";
    EXPECT_EQ(session->undoRing.head, 1);
    std::vector<double> angles;
    for (const Tier& t : design->tiers)
        angles.push_back(t.angle);
    // Sorting frees the check from the order of the tiers in the design.
    std::sort(angles.begin(), angles.end());
    // The factors act on the tangents, not on the angles. 11.947 and 23.594 are the arctangents of
    // 1.2 tan 10° and 1.2 tan 20°, and 144.887 is 180 less the arctangent of 0.9 tan 38°. The 90
    // of the girdle stays.
    const double expected[] = {11.947, 23.594, 90, 144.887};
    ASSERT_EQ(angles.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(angles[k], expected[k], 0.01);
}

TEST_F(ManualOptimizerTest, CancelChangesNothingAndADamagedTiltRangeIsHeld)
{
    // A finite but absurd range, set before show() reads it. It is held to 90 degrees, so the
    // samples keep usable tilts.
    appConfig->setFloat(PERFORMANCE_TILT_ANGLE_RANGE, 1e30f);
    optimizer->show();
    EXPECT_EQ(optimizer->tiltRangeDeg, 90);
    frame();
    drain();
    const UIPoint c = squareCentre(0, 0);
    tap(c.x, c.y);
    const double angle = design->tiers[1].angle;
    optimizer->onEvent(optimizer->closeButton, EVENT_CHANGED, 0);
    EXPECT_EQ(optimizer->open, 0);
    EXPECT_EQ(design->tiers[1].angle, angle);
    EXPECT_EQ(session->undoRing.head, 0);
}

TEST_F(ManualOptimizerTest, APreviewQueuesSixtyOneSamplesOverTheRangeAndPlotsThemAll)
{
    previewSquareOneOne();
    EXPECT_EQ(optimizer->tiltRangeDeg, 30);
    frame();
    const std::vector<const RenderJob*> jobs = queuedSamples();
    ASSERT_EQ(jobs.size(), 61u);
    for (int k = 0; k < 61; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(jobs[size_t(k)]->item, 1000 + k);
        EXPECT_EQ(jobs[size_t(k)]->size, 80);
        EXPECT_EQ(jobs[size_t(k)]->bounceLimit, 16);
        EXPECT_EQ(jobs[size_t(k)]->refractiveIndex, optimizer->refractiveIndexSlider->shownValue);
    }
    // The 61 samples make one sweep in two halves: items 0 to 29 tilt about X from -30 to -1, item
    // 30 is untilted, and items 31 to 60 tilt about Y from 1 to 30. At a range of 30 each step is
    // one degree.
    const struct {
        int k;
        float x, y;
    } tilts[] = {{0, -30, 0}, {29, -1, 0}, {30, 0, 0}, {45, 0, 15}, {60, 0, 30}};
    for (const auto& t : tilts) {
        SCOPED_TRACE(t.k);
        EXPECT_NEAR(jobs[size_t(t.k)]->tiltX, t.x, 1e-5);
        EXPECT_NEAR(jobs[size_t(t.k)]->tiltY, t.y, 1e-5);
    }
    drain();
    EXPECT_EQ(measuredSamples(), 61);
    ASSERT_EQ(optimizer->curvePointCount, 61);
    const UIRect& a = optimizer->graphArea;
    // The points are stored as x, y pairs, so the x of sample k is at index 2 * k and its y
    // follows.
    const float* iso = optimizer->tiltCurves[0].points;
    EXPECT_NEAR(iso[0], a.x1, 1e-3);
    EXPECT_NEAR(iso[2 * 30], a.cx, 1e-3) << "the untilted stone on the centre line";
    EXPECT_NEAR(iso[2 * 60], a.x2, 1e-3);
}

TEST_F(ManualOptimizerTest, ASecondPreviewCancelsTheFirstsSamples)
{
    previewSquareOneOne();
    frame();
    ASSERT_EQ(queuedSamples().size(), 61u);
    const UIPoint c = squareCentre(0, 0);
    // The first 61 samples are still queued at this tap. Without a cancel the queue would hold 122
    // jobs, or the old stone's values would end up in the new graph.
    tap(c.x, c.y);
    frame();
    const std::vector<const RenderJob*> jobs = queuedSamples();
    ASSERT_EQ(jobs.size(), 61u) << "only the new variant's samples";
    std::vector<MeshTriangle> expected;
    // Sample 30 has no tilt, so its triangles must be those of the previewed variant unturned, bit
    // for bit.
    optimizer->grid.previewDesign.rotatedTriangles(0, 0, expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(sameTriangles(jobs[30]->triangles, expected)) << "sample 30 is the new variant untilted";
    drain();
    EXPECT_EQ(measuredSamples(), 61);
}

TEST_F(ManualOptimizerTest, AnAllWindowStoneStillPlots)
{
    scene->engine.colour = RenderPixel {0.2f, 0.2f, 0.2f, 1, 0, 0, 1, 0, 0};
    previewSquareOneOne();
    frame();
    drain();
    EXPECT_EQ(optimizer->curvePointCount, 61);
    // An ISO of 0 would read as "not measured" and leave a hole in the curve. The tiny value keeps
    // the sample counted and still plots on the zero line.
    EXPECT_FLOAT_EQ(optimizer->tiltSamples[30].ISO, 0.000001f);
    EXPECT_FLOAT_EQ(optimizer->tiltSamples[30].WINDOW, 1);
}

TEST_F(ManualOptimizerTest, ALightingModelChangeLeavesAFullGraph)
{
    // Samples measured before the change stay: the change renders the grid and preview only.
    previewSquareOneOne();
    frame();
    drain();
    ASSERT_EQ(measuredSamples(), 61);
    optimizer->onEvent(optimizer->lightingModelList, EVENT_CHANGED, 0);
    frame();
    EXPECT_TRUE(queuedSamples().empty());
    drain();
    EXPECT_EQ(measuredSamples(), 61);

    // A change while samples are still queued: the take-over cancels them, so they are queued
    // again rather than lost.
    const UIPoint c = squareCentre(0, 0);
    tap(c.x, c.y);
    frame();
    // This check makes sure the change below really meets waiting samples; with an empty queue the
    // test would pass without trying the requeue.
    ASSERT_EQ(queuedSamples().size(), 61u);
    optimizer->onEvent(optimizer->lightingModelList, EVENT_CHANGED, 0);
    frame();
    EXPECT_EQ(queuedSamples().size(), 61u);
    drain();
    EXPECT_EQ(measuredSamples(), 61);
    EXPECT_EQ(optimizer->curvePointCount, 61);
}

TEST_F(ManualOptimizerTest, TheGraphHasTenDegreeLinesAtTenTwentyAndThirtyAndNoCurveWithoutAPreview)
{
    optimizer->show();
    frame();
    drain();
    frame();
    const UIRect& a = optimizer->graphArea;
    // The area's width covers -30 to +30, sixty degrees, so ten degrees are a sixth of it, written
    // as 5 / 30.
    const float step = a.width() * 5 / 30; // ten degrees
    // A colour near canvas point (x, y): the pixels 2 either side of it along the row.
    auto near = [](float x, float y, ThemeEntry entry) {
        const RgbaColor& c = themePalette[entry];
        unsigned char row[5 * 4] = {};
        glReadPixels(int(x * 1.28f) - 2, 768 - int(y * 1.28f), 5, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        for (int i = 0; i < 5; ++i)
            if (std::abs(row[4 * i] - int(c.r * 255)) <= 2 && std::abs(row[4 * i + 1] - int(c.g * 255)) <= 2 &&
                std::abs(row[4 * i + 2] - int(c.b * 255)) <= 2)
                return true;
        return false;
    };
    // Between two percentage lines, so that only the upright lines cross.
    const float y = a.y1 + 0.55f * a.height();
    // Covers -20 to +20. The middle line has the text colour and the others the grid's, and half a
    // step on there must be plain background. The lines at -30 and +30 fall on the outline and are
    // checked after the loop.
    for (int i = -2; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(a.cx + float(i) * step, y, i == 0 ? THEME_GRAPH_TEXT : THEME_GRAPH_GRID));
        EXPECT_TRUE(near(a.cx + (float(i) + 0.5f) * step, y, THEME_GRAPH_BACKGROUND));
        EXPECT_FALSE(near(a.cx + (float(i) + 0.5f) * step, y, THEME_GRAPH_GRID));
    }
    EXPECT_TRUE(near(a.x1, y, THEME_GRAPH_TEXT)) << "-30 on the area's outline";
    EXPECT_TRUE(near(a.x2, y, THEME_GRAPH_TEXT)) << "+30 on the area's outline";
    EXPECT_NEAR(a.x1, a.cx - 3 * step, 1e-3);

    // Measured samples but no preview square: no curve.
    for (TiltSample& s : optimizer->tiltSamples)
        s.ISO = 0.5f;
    // Makes the dialog work out its curve points again from the samples just written by hand.
    optimizer->layoutChanged();
    frame();
    frame();
    ASSERT_EQ(optimizer->curvePointCount, 61);
    // An ISO of 0.5 would put the curve at half the area's height, which is `a.cy`. Half a step
    // from the centre no upright line hides it. The points exist, as checked above, so only the
    // drawing is held back.
    EXPECT_FALSE(near(a.cx + 0.5f * step, a.cy, THEME_CURVE_ISO));
}

TEST_F(ManualOptimizerTest, TheCentreSquareOfThreeIsTheDesignRenderedDirectly)
{
    optimizer->show();
    optimizer->divisionsSlider->setValue(3);
    frame();
    const RenderJob* centre = nullptr;
    for (const auto& job : scene->engine.queuedJobs)
        if (job->item == 4)
            centre = job.get();
    // Item 4 is row 1, column 1 of the 3 x 3 grid, the square in which neither crown nor pavilion
    // is changed.
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(centre->size, 300);
    // Built from the panel's settings and the design itself, without the optimizer, so a
    // difference in the pictures comes from how the dialog fills its jobs.
    RenderJob direct;
    scene->panel->fillRenderSettings(direct);
    direct.size = 300;
    design->rotatedTriangles(0, 0, direct.triangles);
    direct.squaredRadius = design->maxSquaredRadius;
    ASSERT_EQ(centre->triangles.size(), direct.triangles.size());

    startRayTraceEngine(4);
    // A failed ASSERT in here leaves only the lambda, not the test, and `rgba` then stays empty or
    // incomplete.
    auto render = [](const RenderJob& request, std::vector<uint8_t>& rgba) {
        ASSERT_TRUE(queueRenderJob(request));
        RenderJob* done = nullptr;
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return (done = findFinishedRenderJob(request.owner, request.item)) != nullptr; }, "the render"));
        rgba.clear();
        for (const RenderPixel& p : done->pixels)
            for (float v : {p.R, p.G, p.B})
                rgba.push_back(channelByte(v));
        // The pixels have been copied out by now; `done` must not be used after this call.
        releaseRenderJob(done);
    };
    std::vector<uint8_t> square, plain;
    render(*centre, square);
    render(direct, plain);
    // Stopped before the checks that can leave the test early, so the engine does not run on into
    // the next test.
    stopRayTraceEngine();
    // Two failed renders would both be empty and so compare equal; the size rules that out before
    // the comparison.
    ASSERT_EQ(square.size(), 300u * 300u * 3u);
    EXPECT_TRUE(square == plain);
    EXPECT_GT(std::count_if(plain.begin(), plain.end(), [](uint8_t b) { return b > 0; }), 1000) << "a stone is seen";
}

// The scripted stone has no table pixel (TABLE 0).
TEST_F(ManualOptimizerTest, WithTheTableCurvesKeyATableLessDesignsDashedCurvesLieOnTheZeroLine)
{
    // The keys are set before previewSquareOneOne(), whose show() takes them over into the
    // dialog's flags.
    appConfig->setBool(PERFORMANCE_TILT_SHOW_TABLE_CURVES, true);
    appConfig->setBool(PERFORMANCE_TILT_SHOW_COS, false);
    scene->engine.colour = RenderPixel {0.5f, 0.5f, 0.5f, 1, 0.4f, 0.3f, 0.2f, 0.1f, 0};
    previewSquareOneOne();
    EXPECT_TRUE(optimizer->showTableCurves);
    EXPECT_FALSE(optimizer->showSeries[1]);
    EXPECT_TRUE(optimizer->showSeries[0]);
    frame();
    drain();
    ASSERT_EQ(optimizer->curvePointCount, 61);
    const UIRect& a = optimizer->graphArea;
    for (int k = 0; k < 61; ++k) {
        SCOPED_TRACE(k);
        // With no table pixels the table's share has to come out as 0, on the area's lower edge. A
        // NaN from dividing by the table's size would fail this comparison. The stone's own ISO of
        // 0.4 stands 40% of the height above that edge.
        EXPECT_FLOAT_EQ(optimizer->tiltCurves[0].tablePoints[2 * k + 1], a.y2);
        EXPECT_NEAR(optimizer->tiltCurves[0].points[2 * k + 1], a.y2 - 0.4f * a.height(), 1e-3);
    }
}
