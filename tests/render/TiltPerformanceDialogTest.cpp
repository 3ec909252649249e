// The tilt-performance dialog and its player in a real GL context at 1024 x 768, against a
// scripted engine and a fixed widget clock: the layout, the sweep, close and reopen, the graph
// export (PNG, table, clipboard), the animation thread and the player with its GIF; and one sweep
// of a sample design on the real engine.
#include <GL/gl.h>
#include <lodepng.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "core/raytrace/RayTraceEngine.h"
#include "render/GifEncoder.h"
#include "render/TiltEngine.h"
#include "render/UITiltPerformanceDialog.h"
#include "render/UITiltPerformanceResultsDialog.h"
#include "tests/raytrace/EngineTestSupport.h"
#include "tests/raytrace/FixtureStones.h"
#include "tests/render/GifTestSupport.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/render/TextLines.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/WaitFor.h"
#include "ui/ResourceFile.h"
#include "ui/TextClipboard.h"
#include "ui/Texture.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"

namespace {

// Every job finishes at once with one pixel value over the whole image, stone and table; the
// animation thread calls it too, hence the lock.
class ScriptedTiltEngine final : public TiltEngine {
public:
    void cancelAll() override
    {
        std::lock_guard<std::mutex> guard(m);
        ++cancels;
        pending.reset();
    }
    bool submit(const RenderJob& job, RenderTicket* ticket) override
    {
        if (job.owner == RENDER_OWNER_TILT_ANIMATION) {
            animationGate.lock();
            animationGate.unlock();
        }
        std::lock_guard<std::mutex> guard(m);
        submitted.push_back({job.tiltX, job.tiltY});
        owners.push_back(job.owner);
        sizes.push_back(job.size);
        bounces.push_back(job.bounceLimit);
        if (refuseAll || refuseNext > 0) {
            refuseNext = refuseNext > 0 ? refuseNext - 1 : 0;
            return false;
        }
        pending = std::make_unique<RenderJob>(job);
        pending->ticket = ++nextTicket;
        if (ticket)
            *ticket = pending->ticket;
        return true;
    }
    RenderJob* findFinished(int32_t owner) override
    {
        std::lock_guard<std::mutex> guard(m);
        if (!pending || pending->owner != owner)
            return nullptr;
        finished = std::move(pending);
        const int n = finished->size;
        RenderPixel p = pixel;
        // The image says which render it was: the tilt in the red channel.
        p.R = 0.5f + (finished->tiltY - finished->tiltX) / 100;
        finished->pixels.assign(size_t(n) * size_t(n), p);
        return finished.get();
    }
    void release(RenderJob* job) override
    {
        std::lock_guard<std::mutex> guard(m);
        EXPECT_EQ(job, finished.get());
        ++releases;
        finished.reset();
    }
    RenderJobStatus wait(RenderTicket ticket, const std::atomic<bool>* abandon) override
    {
        std::lock_guard<std::mutex> guard(m);
        if (goneOnce > 0) {
            --goneOnce;
            pending.reset(); // replaced by another client's smaller job
            return RENDER_STATUS_GONE;
        }
        return pending && pending->ticket == ticket ? RENDER_STATUS_DONE : RENDER_STATUS_GONE;
    }
    std::vector<std::pair<float, float>> tilts()
    {
        std::lock_guard<std::mutex> guard(m);
        return submitted;
    }
    // The tilts of the jobs of one owner, in the order they were submitted (taken or refused).
    std::vector<std::pair<float, float>> tiltsOf(int32_t owner)
    {
        std::lock_guard<std::mutex> guard(m);
        std::vector<std::pair<float, float>> found;
        for (size_t i = 0; i < owners.size(); ++i)
            if (owners[i] == owner)
                found.push_back(submitted[i]);
        return found;
    }

    std::mutex m;
    // Held by a test that needs the animation thread still running; its first submit waits.
    std::mutex animationGate;
    std::unique_ptr<RenderJob> pending, finished;
    std::vector<std::pair<float, float>> submitted;
    std::vector<int> owners, sizes, bounces;
    RenderPixel pixel {0.5f, 0.5f, 0.5f, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 1};
    RenderTicket nextTicket = 0;
    int cancels = 0, releases = 0, refuseNext = 0, goneOnce = 0;
    bool refuseAll = false;
};

// Polls until `done` holds; false when it still does not after `seconds`. The threads of these
// tests answer within milliseconds: the deadline only keeps a broken one from hanging the run.
template <class Predicate> bool waitUntil(Predicate done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the GIF thread after frame `holdAfter` until the test opens the gate (or, should the test
// fail before it does, for at most a minute, so that the teardown's join ends).
class GifFrameGate {
public:
    size_t holdAfter = 0;

    // On the GIF thread, after each frame.
    void frameDone(size_t framesDone)
    {
        if (framesDone != holdAfter)
            return;
        std::unique_lock<std::mutex> lock(m_);
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
    }
    bool waitUntilHeld(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return held_; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool held_ = false, open_ = false;
};

std::string clipboardText;
void takeClipboard(const char* utf8) { clipboardText = utf8; }
const char* giveClipboard() { return clipboardText.c_str(); }

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using render_test::textLines;

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 0.01f);
    EXPECT_NEAR(r.y1, y1, 0.01f);
    EXPECT_NEAR(r.x2, x2, 0.01f);
    EXPECT_NEAR(r.y2, y2, 0.01f);
}

class TiltDialogTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        skin_.emplace();
        scene = std::make_unique<render_test::PanelFixture>();
        setWidgetTimeForTests(100);
        setClipboardAccessForTests({takeClipboard, giveClipboard});
    }
    void TearDown() override
    {
        gifGate.open();
        dialog.reset();
        scene.reset();
        skin_.reset();
        useRealWidgetTime();
        useSystemClipboard();
        forgetBoundTexture();
        GlTest::TearDown();
    }
    UITiltPerformanceDialog& make(TiltEngine* e = nullptr)
    {
        RenderView& panel = scene->make();
        dialog = std::make_unique<UITiltPerformanceDialog>(nullptr, panel, e ? e : &engine);
        return *dialog;
    }
    // One frame as the shell draws it: the input root draws.
    void frame()
    {
        beginCanvasFrame();
        inputManager->inputRoot->draw();
    }
    // Shows the dialog and runs an animation of the range at side x side to its end: the player
    // is open after the frame that sees it done.
    ::testing::AssertionResult animate(UITiltPerformanceDialog& d, float range, float side)
    {
        scene->panel->values.highResolution = side;
        d.rangeSlider->setValue(range);
        d.show();
        frame();
        if (!d.startAnimation())
            return ::testing::AssertionFailure() << "the animation did not start";
        if (::testing::AssertionResult ended = waitForAnimation(); !ended)
            return ended;
        frame();
        if (!d.results->open)
            return ::testing::AssertionFailure() << "no player after the animation";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult waitForAnimation()
    {
        return testing_support::waitFor([this] { return !dialog->animationRunning.load(); },
                                        "the animation thread to end");
    }

    std::unique_ptr<render_test::PanelFixture> scene;
    ScriptedTiltEngine engine;
    GifFrameGate gifGate; // outlives the dialog and its GIF thread
    std::unique_ptr<UITiltPerformanceDialog> dialog;
    std::optional<testing_support::BuiltSkinScope> skin_;
};

TEST_F(TiltDialogTest, ItOpensCentredWithItsPartsInPlace)
{
    UITiltPerformanceDialog& d = make();
    d.show();
    frame();
    // Centre (400, 300): the dialog made before the first resize would sit at (400, 240).
    expectRect(d.frame.window, 81, 80, 719, 520);
    EXPECT_FLOAT_EQ(d.frame.titleBar.y2, 112);
    EXPECT_FLOAT_EQ(d.closeButton->cx, 698);
    EXPECT_FLOAT_EQ(d.closeButton->cy, 101);
    expectRect(d.preview, 85, 135, 85 + 277, 135 + 277);
    expectRect(d.graphFrame, 366, 135, 715, 404);
    expectRect(d.graphArea, 398.5f, 148, 682.5f, 391);
    EXPECT_FLOAT_EQ(d.exportButton->cx, 223.5f);
    EXPECT_FLOAT_EQ(d.exportButton->cy, 497);
    EXPECT_FLOAT_EQ(d.saveButton->cx, 627.75f);
    EXPECT_FLOAT_EQ(d.saveButton->cy, 497);
    EXPECT_FLOAT_EQ(d.showIso->rowRect.y1, 412);
    EXPECT_FLOAT_EQ(d.showWindow->rowRect.y1, 444);
    EXPECT_FLOAT_EQ(d.showIso->rowRect.x1, 370);
    EXPECT_FLOAT_EQ(d.showCos->rowRect.x1, 544.5f);
    EXPECT_STREQ(d.showHeadShadow->labelText, "Head Shadow (10\xB0)");
    // The cube has a table.
    EXPECT_FALSE(d.noTable);
    EXPECT_EQ(d.showTable->visible, 1);
    EXPECT_FLOAT_EQ(d.showTable->rowRect.y1, 476);
}

TEST_F(TiltDialogTest, TheSweepStepsOneDegreePerImageAndPerThirtiethOfASecond)
{
    UITiltPerformanceDialog& d = make();
    d.rangeSlider->setValue(3);
    d.show();
    EXPECT_EQ(engine.cancels, 1) << "show takes the tracer over";
    frame(); // -3 submitted; no time has passed: no step
    frame(); // -3 collected, -3 again
    // From here every image comes 0.034 s after the last: -3 once more, then a degree each.
    double t = 100;
    for (int i = 0; i < 10; ++i) {
        t += 0.034;
        setWidgetTimeForTests(t);
        frame();
    }
    const std::vector<std::pair<float, float>> expected = {{-3, 0}, {-3, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {0, 0},
                                                           {0, 1},  {0, 2},  {0, 3},  {0, 2},  {0, 1},  {0, 0}};
    EXPECT_EQ(engine.tilts(), expected);
    EXPECT_EQ(engine.owners[0], RENDER_OWNER_TILT_SWEEP);
    EXPECT_EQ(engine.bounces[0], 16);
    EXPECT_EQ(engine.sizes[0], 200) << "the panel's low resolution";
    // Slots 87..93 measured, each with the scripted shares (the last image is still rendering).
    for (int k = 87; k <= 93; ++k)
        EXPECT_FLOAT_EQ(d.samples[k].ISO, 0.5f) << k;
    EXPECT_FLOAT_EQ(d.samples[86].ISO, 0);
    EXPECT_FLOAT_EQ(d.samples[93].T_HEADSHADOW, 0.0625f);
    EXPECT_EQ(d.curvePointCount, 7);
    EXPECT_EQ(d.previewSize, 200);

    // A refused image is submitted again on the next frame, at the same angles.
    engine.refuseNext = 1;
    t += 0.034;
    setWidgetTimeForTests(t);
    frame(); // collects (0, 0), submits -1 (refused); the sweep goes on to -2
    frame(); // submits again, at the angles it has reached
    const std::vector<std::pair<float, float>> tilts = engine.tilts();
    ASSERT_GE(tilts.size(), 2u);
    EXPECT_EQ(tilts[tilts.size() - 2], (std::pair<float, float> {-1, 0}));
    EXPECT_EQ(tilts.back(), (std::pair<float, float> {-2, 0}));
}

TEST_F(TiltDialogTest, ARangeOfZeroSweepsTheUntiltedStoneAndDrawsNoCurve)
{
    UITiltPerformanceDialog& d = make();
    d.rangeSlider->setValue(0);
    d.show();
    double t = 100;
    for (int i = 0; i < 6; ++i) {
        t += 0.034;
        setWidgetTimeForTests(t);
        frame();
    }
    for (const auto& tilt : engine.tilts())
        EXPECT_EQ(tilt, (std::pair<float, float> {0, 0}));
    EXPECT_FLOAT_EQ(d.samples[90].ISO, 0.5f);
    EXPECT_EQ(d.curvePointCount, 0);
}

TEST_F(TiltDialogTest, CloseStoresTheChoicesAndFreesTheTracerAndReopeningStartsEmpty)
{
    UITiltPerformanceDialog& d = make();
    RenderView& panel = *scene->panel;
    d.show();
    frame();
    frame();
    ASSERT_GT(d.curvePointCount, 0);
    d.rangeSlider->setValue(12);
    d.showWindow->checked = 0;
    d.showTable->checked = 1;
    panel.renderRequested = false;
    const int cancels = engine.cancels;
    d.close();
    EXPECT_EQ(engine.cancels, cancels + 1);
    EXPECT_TRUE(panel.renderRequested) << "the take-over cancelled the panel's job too";
    EXPECT_EQ(inputManager->inputRoot, &panel);
    EXPECT_FLOAT_EQ(appConfig->getFloat(PERFORMANCE_TILT_ANGLE_RANGE, 0), 12);
    EXPECT_FALSE(appConfig->getBool(PERFORMANCE_TILT_SHOW_WINDOW, true));
    EXPECT_TRUE(appConfig->getBool(PERFORMANCE_TILT_SHOW_ISO, false));
    EXPECT_TRUE(appConfig->getBool(PERFORMANCE_TILT_SHOW_TABLE_CURVES, false));

    d.show();
    EXPECT_EQ(d.curvePointCount, 0);
    EXPECT_FLOAT_EQ(d.samples[90].ISO, 0);
    EXPECT_FLOAT_EQ(d.tiltX, -12);

    // A new dialog reads what was stored.
    dialog.reset();
    UITiltPerformanceDialog& again = make();
    EXPECT_FLOAT_EQ(again.rangeSlider->getValue(), 12);
    EXPECT_EQ(again.showWindow->checked, 0);
}

TEST_F(TiltDialogTest, AFinishedJobOfAnotherOwnerStays)
{
    startRayTraceEngine(2);
    RayTraceTiltEngine real;
    UITiltPerformanceDialog& d = make(&real);
    d.show();
    RenderTicket ticket = 0;
    ASSERT_TRUE(queueRenderJob(engine_test::cubeJob(8, RENDER_OWNER_RENDER_PANEL), &ticket));
    ASSERT_EQ(waitForRenderJob(ticket), RENDER_STATUS_DONE);
    d.renderNext = false; // nothing of its own to collect or submit
    frame();
    EXPECT_EQ(renderJobStatus(ticket), RENDER_STATUS_DONE);
    dialog.reset();
    stopRayTraceEngine();
}

TEST_F(TiltDialogTest, TheGraphIsSavedAsShownWithItsTableAndTheClipboardCopy)
{
    appConfig->setBool(PERFORMANCE_TILT_EXPORT_GRAPH_VALUES, true);
    UITiltPerformanceDialog& d = make();
    d.rangeSlider->setValue(3);
    d.show();
    double t = 100;
    for (int i = 0; i < 12; ++i) {
        t += 0.034;
        setWidgetTimeForTests(t);
        frame();
    }
    const std::string png = scene->home.file("tilt.png");
    d.pendingGraphPath = png;
    frame();
    EXPECT_TRUE(d.pendingGraphPath.empty());
    unsigned char* pixels = nullptr;
    unsigned w = 0, h = 0;
    ASSERT_EQ(lodepng_decode24_file(&pixels, &w, &h, png.c_str()), 0u);
    EXPECT_EQ(w, 444u);
    EXPECT_EQ(h, 436u);
    // Equal to the screen from (468, top 609 - 436 = 173 px down).
    const std::vector<testing_support::Rgba8> screen = gl->readPixels();
    int differing = 0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const testing_support::Rgba8& s = screen[size_t(768 - 159 - int(h) + int(y)) * 1024 + 468 + x];
            const unsigned char* p = pixels + (size_t(y) * w + x) * 3;
            differing += (s.r != p[0] || s.g != p[1] || s.b != p[2]) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    // The ISO curve at 50 %: the curve colour at the middle of the area's height.
    const RgbaColor& iso = themePalette[THEME_CURVE_ISO];
    const int curveY = int((d.graphArea.y1 + d.graphArea.y2) / 2 * 1.28f) - int(768 - 159 - h);
    const int curveX = int(d.graphArea.cx * 1.28f) - 468 + 5;
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy) {
        const unsigned char* p = pixels + (size_t(curveY + dy) * w + size_t(curveX)) * 3;
        found =
            std::abs(p[0] - iso.r * 255) < 8 && std::abs(p[1] - iso.g * 255) < 8 && std::abs(p[2] - iso.b * 255) < 8;
    }
    EXPECT_TRUE(found) << "the ISO curve in the picture";
    std::free(pixels);

    const std::string table = readText(scene->home.file("tilt.txt"));
    const std::vector<std::string> rows = textLines(table);
    ASSERT_EQ(rows.size(), 2u + 7u);
    EXPECT_EQ(rows[0], currentDesign->name[0] ? currentDesign->name : "Untitled");
    EXPECT_EQ(rows[2 + 3], "0\t50.0\t25.0\t12.5\t6.2\t50.0\t25.0\t12.5\t6.2");
    EXPECT_EQ(clipboardText, table) << "the clipboard holds the file's bytes";
}

TEST_F(TiltDialogTest, TheAnimationFillsItsFramesWhileTheSweepWaitsThenShowsThePlayer)
{
    UITiltPerformanceDialog& d = make();
    scene->panel->values.highResolution = 16;
    d.rangeSlider->setValue(2);
    d.show();
    frame();
    engine.goneOnce = 1; // the first render is replaced and must be submitted again
    const size_t before = engine.tilts().size();
    {
        std::lock_guard<std::mutex> hold(engine.animationGate);
        ASSERT_TRUE(d.startAnimation());
        EXPECT_EQ(inputManager->inputRoot, d.progressDialog.get());
        EXPECT_FALSE(d.startAnimation()) << "one at a time";
    }
    ASSERT_TRUE(waitForAnimation());
    frame();
    EXPECT_EQ(inputManager->inputRoot, d.results.get()) << "the progress dialog closed, the player shown";
    const std::vector<std::pair<float, float>> tilts = engine.tilts();
    const std::vector<std::pair<float, float>> renders(tilts.begin() + std::ptrdiff_t(before), tilts.end());
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 0}, {-1, 0}, {-2, 0}, {0, 1}, {0, 2}};
    EXPECT_EQ(renders, expected) << "5 renders, the replaced one again; nothing of the sweep's between";
    ASSERT_EQ(d.animationFrames.size(), 8u);
    const float wantX[8] = {0, -1, -2, -1, 0, 0, 0, 0}, wantY[8] = {0, 0, 0, 0, 0, 1, 2, 1};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(d.animationFrames[i].pixels);
        EXPECT_EQ(d.animationFrames[i].pixels->size(), 16u * 16u * 4u);
        EXPECT_EQ(d.animationFrames[i].tiltX, wantX[i]);
        EXPECT_EQ(d.animationFrames[i].tiltY, wantY[i]);
    }
    EXPECT_EQ(d.animationFrames[1].pixels, d.animationFrames[3].pixels) << "the way back shares the image";
    EXPECT_NE((*d.animationFrames[0].pixels)[0], (*d.animationFrames[2].pixels)[0]);
    EXPECT_EQ(d.getProgress(), -1);
}

TEST_F(TiltDialogTest, ACancelledAnimationEndsWithoutThePlayer)
{
    UITiltPerformanceDialog& d = make();
    d.show();
    frame();
    engine.refuseAll = true; // the engine never takes the job
    ASSERT_TRUE(d.startAnimation());
    // The refused first render is submitted again and again, at its own angles; nothing counts.
    ASSERT_TRUE(waitUntil([this] { return engine.tiltsOf(RENDER_OWNER_TILT_ANIMATION).size() >= 3; }, 30))
        << "a refused render is submitted again";
    frame();
    for (const auto& tilt : engine.tiltsOf(RENDER_OWNER_TILT_ANIMATION))
        EXPECT_EQ(tilt, (std::pair<float, float> {0, 0})) << "no render skipped";
    EXPECT_EQ(d.getProgress(), 0);
    EXPECT_TRUE(d.animationRunning.load());
    d.progressDialog->cancelButton->click(); // "Cancel": cancels and closes
    ASSERT_TRUE(waitForAnimation());
    frame();
    EXPECT_EQ(inputManager->inputRoot, &d);
    EXPECT_FALSE(d.results->open);
    engine.refuseAll = false;
    d.renderNext = true;
    const size_t before = engine.tilts().size();
    frame();
    EXPECT_GT(engine.tilts().size(), before) << "the sweep resumes";
}

TEST_F(TiltDialogTest, ThePlayerPlaysWrapsStopsOnTheSliderAndWritesTheGif)
{
    UITiltPerformanceDialog& d = make();
    ASSERT_TRUE(animate(d, 2, 16));
    UITiltPerformanceResultsDialog& r = *d.results;
    frame();
    expectRect(r.frame.window, 232, 60, 568, 540);
    expectRect(r.image, 236, 107, 236 + 328, 107 + 328);
    EXPECT_FLOAT_EQ(r.saveButton->cx, 400);
    EXPECT_FLOAT_EQ(r.saveButton->cy, 519);
    // Under the image: the button 4m below it, the slider row beside it from the image's bottom.
    EXPECT_FLOAT_EQ(r.playButton->cx, 236 + 14);
    EXPECT_FLOAT_EQ(r.playButton->cy, 435 + 16 + 14);
    expectRect(r.frameSlider->rowRect, 268, 435, 564, 475);
    EXPECT_EQ(r.lastUploadedFrame, 0);
    double t = 100;
    for (int i = 1; i <= 9; ++i) {
        t += 0.034;
        setWidgetTimeForTests(t);
        frame();
        frame();
    }
    EXPECT_EQ(r.currentFrame, 1) << "9 steps through 8 frames wrap to frame 1";
    // A drag of the slider stops playback; play resumes from there.
    r.frameSlider->dragging = 1;
    r.frameSlider->setValue(5);
    r.frameSlider->dragging = 0;
    EXPECT_FALSE(r.playing);
    EXPECT_EQ(r.currentFrame, 5);
    t += 0.034;
    setWidgetTimeForTests(t);
    frame();
    EXPECT_EQ(r.currentFrame, 5);
    r.playButton->click();
    EXPECT_TRUE(r.playing);
    t += 0.034;
    setWidgetTimeForTests(t);
    frame();
    EXPECT_EQ(r.currentFrame, 6);

    const std::string gif = scene->home.file("tilt.gif");
    ASSERT_TRUE(r.startGif(gif));
    EXPECT_EQ(inputManager->inputRoot, r.progressDialog.get());
    EXPECT_FALSE(d.startAnimation()) << "no new animation frees frames the GIF thread reads";
    ASSERT_TRUE(testing_support::waitFor([&r] { return !r.writing(); }, "the GIF writer to end"));
    frame();
    EXPECT_EQ(inputManager->inputRoot, &r) << "the progress dialog closed";
    const gif_testing::DecodedGif decoded = gif_testing::decodeGifStrictly(gif_testing::readFileBytes(gif));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, 16);
    EXPECT_EQ(decoded.height, 16);
    EXPECT_TRUE(decoded.loops);
    ASSERT_EQ(decoded.frames.size(), 8u);
    for (const gif_testing::DecodedFrame& f : decoded.frames)
        EXPECT_EQ(f.delay, 3);
    const std::vector<uint8_t> coalesced = gif_testing::coalescedByImageMagick(gif);
    EXPECT_EQ(coalesced.size(), 8u * 16u * 16u * 4u) << "ImageMagick reads 8 frames";

    r.close();
    EXPECT_EQ(inputManager->inputRoot, &d);
}

// "Cancel" pressed while the writer is held after its third frame of eight: the writer stops
// there, and the file keeps those three frames, closed by its trailer.
TEST_F(TiltDialogTest, ACancelledGifKeepsTheFramesWrittenBeforeThePress)
{
    UITiltPerformanceDialog& d = make();
    ASSERT_TRUE(animate(d, 2, 16));
    ASSERT_EQ(d.animationFrames.size(), 8u);
    UITiltPerformanceResultsDialog& r = *d.results;
    gifGate.holdAfter = 3;
    r.gifFrameDone = [this](size_t framesDone) { gifGate.frameDone(framesDone); };
    const std::string gif = scene->home.file("cut.gif");
    ASSERT_TRUE(r.startGif(gif));
    ASSERT_TRUE(gifGate.waitUntilHeld(30)) << "the writer reached its third frame";
    r.progressDialog->cancelButton->click();
    EXPECT_EQ(inputManager->inputRoot, &r) << "Cancel closes the progress dialog";
    gifGate.open();
    ASSERT_TRUE(waitUntil([&r] { return !r.writing(); }, 30)) << "the writer ends after a Cancel";
    const gif_testing::DecodedGif decoded = gif_testing::decodeGifStrictly(gif_testing::readFileBytes(gif));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.frames.size(), 3u);
}

// The dialog freed while a long GIF is written, as the program's exit frees it with the player
// saving: the writer is stopped and joined before the frames it reads go (under AddressSanitizer
// a writer left running reads them freed), and the file keeps the frames written, with its trailer.
TEST_F(TiltDialogTest, FreedWhileItsGifIsWrittenStopsTheWriterFirst)
{
    UITiltPerformanceDialog& d = make();
    ASSERT_TRUE(animate(d, 30, 64));
    const size_t total = d.animationFrames.size();
    ASSERT_GT(total, 100u);
    UITiltPerformanceResultsDialog& r = *d.results;
    // The writer waits after its third frame until the dialog's end has begun (the stop of its
    // animation thread, the first thing the end does), then runs on while the dialog goes.
    ASSERT_FALSE(d.animationCancel.load());
    const std::atomic<bool>& ending = d.animationCancel;
    std::atomic<bool> held {false};
    r.gifFrameDone = [&ending, &held](size_t framesDone) {
        if (framesDone != 3)
            return;
        held.store(true);
        EXPECT_TRUE(testing_support::waitFor([&ending] { return ending.load(); }, "the dialog's end"));
    };
    const std::string gif = scene->home.file("freed.gif");
    ASSERT_TRUE(r.startGif(gif));
    ASSERT_TRUE(testing_support::waitFor([&held] { return held.load(); }, "the writer's third frame"));
    dialog.reset();
    const gif_testing::DecodedGif decoded = gif_testing::decodeGifStrictly(gif_testing::readFileBytes(gif));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_GE(decoded.frames.size(), 3u);
    EXPECT_LT(decoded.frames.size(), total) << "the writer was stopped, not waited out";
}

} // namespace

namespace {

// The sample square without a table, swept on the real engine at the panel's defaults (200 x 200,
// Quartz, head shadow 10 degrees), range 30: the rows of its values table.
TEST_F(TiltDialogTest, TheSmallestSquareSweptOnTheRealEngineGivesItsTable)
{
    std::unique_ptr<Design> square = design_stones::gemcadFixture("smallest-square.asc");
    ASSERT_TRUE(square);
    square->loaded = 1;
    square->getScratch().copyFrom(*square);
    currentDesign = square.get();
    startRayTraceEngine(4);
    RayTraceTiltEngine real;
    appConfig->setBool(PERFORMANCE_TILT_EXPORT_GRAPH_VALUES, true);
    UITiltPerformanceDialog& d = make(&real);
    d.show();
    frame();
    EXPECT_TRUE(d.noTable);
    EXPECT_EQ(d.showTable->visible, 0);
    // Every slot of -30..30 measured: the sweep from -30 up, then Y out and back.
    double t = 100;
    auto measured = [&d] {
        for (int k = 60; k <= 120; ++k)
            if (d.samples[k].ISO == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            if (measured())
                return true;
            t += 0.034;
            setWidgetTimeForTests(t);
            frame();
            return false;
        },
        "every slot of -30..30 measured"));
    d.exportGraph(scene->home.file("square.png"));
    const std::vector<std::string> rows = textLines(readText(scene->home.file("square.txt")));
    ASSERT_EQ(rows.size(), 63u);
    EXPECT_EQ(rows[0], "smallest-square");
    auto values = [&rows](int angle) {
        std::vector<double> v;
        std::istringstream in(rows[size_t(32 + angle)]);
        double x = 0;
        in >> x;
        EXPECT_EQ(int(x), angle);
        while (in >> x)
            v.push_back(x);
        return v;
    };
    struct Row {
        int angle;
        double iso, cos, window, headShadow;
    };
    for (const Row& r :
         {Row {0, 60.2, 41.6, 39.0, 0.6}, Row {1, 56.8, 41.2, 42.1, 0.9}, Row {-1, 56.8, 41.2, 42.1, 0.9},
          Row {30, 39.7, 19.8, 59.0, 0.8}, Row {-30, 39.7, 19.8, 59.0, 0.8}}) {
        SCOPED_TRACE(r.angle);
        const std::vector<double> v = values(r.angle);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_NEAR(v[0], r.iso, 0.11);
        EXPECT_NEAR(v[1], r.cos, 0.11);
        EXPECT_NEAR(v[2], r.window, 0.11);
        EXPECT_NEAR(v[3], r.headShadow, 0.11);
        for (int k = 4; k < 8; ++k)
            EXPECT_EQ(v[size_t(k)], 0) << "no table pixels";
    }
    dialog.reset();
    stopRayTraceEngine();
}

} // namespace

namespace {

// A dragged slider stops between whole degrees: the sweep turns at the degree it shows.
TEST_F(TiltDialogTest, TheSweepTurnsAtTheWholeDegreeTheSliderShows)
{
    UITiltPerformanceDialog& d = make();
    d.rangeSlider->setValue(2.4f);
    d.show();
    EXPECT_FLOAT_EQ(d.tiltX, -2);
    double t = 100;
    for (int i = 0; i < 8; ++i) {
        t += 0.034;
        setWidgetTimeForTests(t);
        frame();
    }
    for (const auto& tilt : engine.tilts())
        EXPECT_TRUE(tilt.first == std::trunc(tilt.first) && tilt.second == std::trunc(tilt.second))
            << tilt.first << ", " << tilt.second;
    d.close();
    EXPECT_FLOAT_EQ(appConfig->getFloat(PERFORMANCE_TILT_ANGLE_RANGE, 0), 2);
}

} // namespace
