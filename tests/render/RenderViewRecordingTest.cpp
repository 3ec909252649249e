// The render panel's drag recording and its GIF export, against the scripted engine and a clock
// the test moves: arming, the press that records while it drags, the release's save dialog, the
// writer under "Saving animation...", its end in the draw, "Cancel", a lost pointer, a second
// pointer, a file that cannot be written, and the panel destroyed during an export.
#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/model/AngleUnits.h"
#include "render/DragRecording.h"
#include "tests/render/GifTestSupport.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/support/RunTool.h"
#include "tests/support/SeamScope.h"
#include "tests/support/WaitFor.h"
#include "ui/FileDialogWindow.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertySlider.h"

using namespace gif_testing;
using render_test::CountingErrors;
using render_test::DialogAnswer;

namespace {

// A clock that stands still until the test moves it; it counts its readings, so the test knows
// when the sampler has looked at a new time and acted on it.
class SteppedClock final : public RecordingClock {
public:
    int64_t counter() override
    {
        ++reads_;
        return nowMicroseconds_.load();
    }
    int64_t frequency() override { return 1000000; }
    void sleepMilliseconds(int) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

    int64_t now() const { return nowMicroseconds_.load(); }
    // Moves the clock to `microseconds` and waits until the sampler has read it and finished
    // the step it took on it (a reading after the one that saw it).
    void moveTo(int64_t microseconds)
    {
        nowMicroseconds_.store(microseconds);
        waitForReadings();
    }
    // Waits for two readings more than made so far: a sampler just started has taken its start.
    void waitForReadings()
    {
        const int64_t seen = reads_.load();
        ASSERT_TRUE(testing_support::waitFor([&] { return reads_.load() >= seen + 2; },
                                             "the sampler to read the clock twice more"));
    }

private:
    std::atomic<int64_t> nowMicroseconds_ {0};
    std::atomic<int64_t> reads_ {0};
};

class RenderViewRecordingTest : public render_test::PanelGlTest {
protected:
    RenderView& fullPanel()
    {
        RenderView& p = scene->make(&clock);
        p.fullLayout = true;
        p.layout();
        p.highResolutionSlider->setValue(120);
        x = p.imageSquare.cx;
        y = p.imageSquare.cy;
        return p;
    }
    // Arms, presses the image and drags `steps` times 10 units right, one sample each (the
    // first 0.9 / 20 s after the press, then every 0.05 s).
    void recordDrag(RenderView& p, int steps)
    {
        p.onEvent(p.recordButton, EVENT_CHANGED);
        ASSERT_TRUE(p.dragRecording->armed());
        // Presses far apart in time: none is taken for a double tap.
        pressTime += 10;
        setWidgetTimeForTests(pressTime);
        pressedAt = clock.now();
        inputManager->dispatchTouchDown(0, x, y);
        ASSERT_TRUE(p.dragRecording->recording());
        ASSERT_TRUE(p.dragging) << "the press also drags";
        clock.waitForReadings();
        for (int k = 1; k <= steps; ++k) {
            inputManager->dispatchTouchMove(0, x + 10.0f * float(k), y);
            moveAfterPress(45000 + 50000 * int64_t(k - 1));
        }
    }
    // The clock `microseconds` after the last press.
    void moveAfterPress(int64_t microseconds) { clock.moveTo(pressedAt + microseconds); }
    void release(int steps) { inputManager->dispatchTouchUp(0, x + 10.0f * float(steps), y); }
    static void waitForExportEnd(RenderView& p)
    {
        ASSERT_TRUE(testing_support::waitFor([&] { return p.getProgress() == -1.0f && !p.animationExport.running(); },
                                             "the export to end"));
    }

    void SetUp() override
    {
        PanelGlTest::SetUp();
        seams.install<RenderPanelErrorSeam>(&errors);
    }
    void TearDown() override
    {
        useRealWidgetTime();
        PanelGlTest::TearDown();
    }

    CountingErrors errors;
    testing_support::SeamScope seams;
    SteppedClock clock;
    float x = 0, y = 0;
    double pressTime = 0;
    int64_t pressedAt = 0;
};

bool sameTriangles(const std::vector<MeshTriangle>& a, const std::vector<MeshTriangle>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (const auto member : {&MeshTriangle::vertex0, &MeshTriangle::vertex1, &MeshTriangle::vertex2})
            if ((a[i].*member).x != (b[i].*member).x || (a[i].*member).y != (b[i].*member).y ||
                (a[i].*member).z != (b[i].*member).z)
                return false;
    return true;
}

} // namespace

// The drag both turns the view and is sampled; at the release the save dialog's answer starts
// the writer: one frame per sample at the "High Resolution" size, turned by the sample's angles,
// each shown for its 0.05 s, looping. The draw closes the dialog once the writer has ended and
// renders the panel's own image again.
TEST_F(RenderViewRecordingTest, ARecordedDragBecomesALoopingGifOfItsSamples)
{
    RenderView& p = fullPanel();
    const std::string path = scene->home.file("drag.gif");
    DialogAnswer answer(scene->home, path);
    recordDrag(p, 3);
    EXPECT_FLOAT_EQ(p.angleYDeg, 15) << "the drag turned the view";
    release(3);
    EXPECT_FALSE(p.dragRecording->recording());
    EXPECT_FALSE(p.dragRecording->armed());
    EXPECT_EQ(p.gifPath, path);
    ASSERT_TRUE(p.progressDialog->open);
    EXPECT_EQ(inputManager->inputRoot, p.progressDialog);
    EXPECT_STREQ(p.progressDialog->title, "Saving animation...");
    EXPECT_EQ(p.progressDialog->monitorable, &p);
    waitForExportEnd(p);
    EXPECT_TRUE(p.progressDialog->open) << "the writer's thread closes no dialog";
    p.renderRequested = false;
    const size_t submitted = scene->engine.submitted.size();
    scene->frame();
    EXPECT_FALSE(p.progressDialog->open);
    EXPECT_EQ(inputManager->inputRoot, &p);
    EXPECT_EQ(scene->engine.submitted.size(), submitted + 1) << "the export took the engine over: a new render";
    EXPECT_TRUE(errors.shown.empty());

    ASSERT_EQ(scene->engine.recordedJobs.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const RenderJob& job = *scene->engine.recordedJobs[k];
        EXPECT_EQ(job.owner, RENDER_OWNER_RECORDED_ANIMATION);
        EXPECT_EQ(job.size, 120);
        EXPECT_FLOAT_EQ(job.refractiveIndex, p.getRefractiveIndex());
        std::vector<MeshTriangle> turned;
        scene->stone->getScratch().rotatedTriangles(0, 5.0f * float(k + 1) * DEG_TO_RAD_F, turned);
        EXPECT_TRUE(sameTriangles(job.triangles, turned)) << "turned by the sample's angles";
    }
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[2].composite[0], 30);
    EXPECT_EQ(testing_support::runTool({"identify", "-format", "%T %w %h\n", path}).out,
              "5 120 120\n5 120 120\n5 120 120\n");
}

// A release within 0.9 / f s of the press: no sample, no file, and the dialog closes on the next
// frame; a cancelled save dialog starts nothing.
TEST_F(RenderViewRecordingTest, AReleaseBeforeTheFirstSampleWritesNothing)
{
    RenderView& p = fullPanel();
    const std::string path = scene->home.file("short.gif");
    {
        DialogAnswer answer(scene->home, path);
        recordDrag(p, 0);
        moveAfterPress(44000);
        release(0);
        EXPECT_TRUE(p.progressDialog->open);
        waitForExportEnd(p);
        scene->frame();
    }
    EXPECT_FALSE(p.progressDialog->open);
    EXPECT_EQ(inputManager->inputRoot, &p);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(scene->engine.recordedCount(), 0u);
    EXPECT_TRUE(errors.shown.empty());

    DialogAnswer cancel(scene->home, "");
    recordDrag(p, 1);
    release(1);
    EXPECT_FALSE(p.progressDialog->open);
    EXPECT_FALSE(p.exportWatched);
    EXPECT_EQ(p.dragRecording->samples().size(), 1u) << "kept until the next recording";
}

// "Cancel" closes the dialog while the writer still ends its frame: nothing is armed until the
// writer has ended; the file keeps the frames written and decodes.
TEST_F(RenderViewRecordingTest, CancelKeepsTheFramesWrittenAndNothingArmsUntilTheWriterEnds)
{
    RenderView& p = fullPanel();
    const std::string path = scene->home.file("cancelled.gif");
    DialogAnswer answer(scene->home, path);
    scene->engine.blockAtFrame = 2;
    scene->engine.holdAfterStop = true;
    recordDrag(p, 4);
    release(4);
    ASSERT_TRUE(testing_support::waitFor([&] { return scene->engine.recordedCount() >= 3; }, "the third frame"));
    p.progressDialog->onEvent(p.progressDialog->cancelButton, EVENT_CHANGED, 0);
    EXPECT_FALSE(p.progressDialog->open);
    EXPECT_EQ(inputManager->inputRoot, &p);
    ASSERT_TRUE(p.animationExport.running()) << "held in its frame";
    p.onEvent(p.recordButton, EVENT_CHANGED);
    EXPECT_FALSE(p.dragRecording->armed()) << "a second writer would share the first one's flags";
    inputManager->dispatchTouchDown(0, x, y);
    EXPECT_FALSE(p.dragRecording->recording());
    inputManager->dispatchTouchUp(0, x, y);

    scene->engine.holdAfterStop = false;
    waitForExportEnd(p);
    scene->frame();
    EXPECT_FALSE(p.exportWatched);
    p.onEvent(p.recordButton, EVENT_CHANGED);
    EXPECT_TRUE(p.dragRecording->armed());
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 2u);
    EXPECT_TRUE(testing_support::runTool({"gifsicle", path, "-o", "/dev/null"}).ok());
}

// A second pointer's press on the image while recording starts no second sampler, and its
// release does not end the recording; the first pointer's does.
TEST_F(RenderViewRecordingTest, ASecondPointerNeitherStartsNorEndsTheRecording)
{
    RenderView& p = fullPanel();
    DialogAnswer answer(scene->home, scene->home.file("two.gif"));
    recordDrag(p, 1);
    p.onEvent(p.recordButton, EVENT_CHANGED);
    inputManager->dispatchTouchDown(1, x + 20, y + 20);
    EXPECT_EQ(p.recordingPointer, 0);
    inputManager->dispatchTouchUp(1, x + 20, y + 20);
    EXPECT_TRUE(p.dragRecording->recording());
    EXPECT_FALSE(p.progressDialog->open);
    moveAfterPress(95000);
    release(1);
    EXPECT_FALSE(p.dragRecording->recording());
    waitForExportEnd(p);
    scene->frame();
    EXPECT_EQ(scene->engine.recordedCount(), 2u);
    const DecodedGif gif = decodeGifStrictly(readFileBytes(scene->home.file("two.gif")));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 2u);
}

// A recording whose pointer goes away without a release (another input root, all touches
// cancelled) ends with its samples dropped and asks for no file.
TEST_F(RenderViewRecordingTest, ARecordingThatLosesItsPointerEndsWithoutADialog)
{
    struct Elsewhere final : UIControl {
        UIControl* hitTest(int, float, float) override { return this; }
        void draw() override { }
    } other;
    for (bool newRoot : {true, false}) {
        SCOPED_TRACE(newRoot ? "a new input root" : "touches cancelled");
        RenderView& p = fullPanel();
        const std::string path = scene->home.file("lost.gif");
        DialogAnswer answer(scene->home, path);
        recordDrag(p, 2);
        if (newRoot)
            setInputRoot(&other);
        else
            cancelAllTouches();
        EXPECT_FALSE(p.dragRecording->recording());
        EXPECT_FALSE(p.dragRecording->armed());
        EXPECT_TRUE(p.dragRecording->samples().empty());
        EXPECT_FALSE(p.fileDialogWindow->open);
        EXPECT_FALSE(p.progressDialog->open);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(inputManager->endingPointers);
        setInputRoot(&p);
    }
}

// A file that cannot be created is told once the writer has ended, after its dialog closed.
TEST_F(RenderViewRecordingTest, AFileThatCannotBeCreatedIsTold)
{
    RenderView& p = fullPanel();
    DialogAnswer answer(scene->home, scene->home.file("missing/folder/drag.gif"));
    recordDrag(p, 2);
    release(2);
    waitForExportEnd(p);
    EXPECT_TRUE(errors.shown.empty());
    scene->frame();
    EXPECT_FALSE(p.progressDialog->open);
    EXPECT_EQ(errors.shown, (std::vector<std::string> {"Error/Could not save file"}));
    EXPECT_EQ(scene->engine.recordedCount(), 0u) << "nothing rendered for a file that is not there";
}

// The panel destroyed while a frame renders: the writer is stopped and waited for before the
// engine stops, and the file keeps the frames written.
TEST_F(RenderViewRecordingTest, ThePanelEndsItsExportBeforeTheEngineStops)
{
    RenderView& p = fullPanel();
    const std::string path = scene->home.file("exit.gif");
    DialogAnswer answer(scene->home, path);
    scene->engine.blockAtFrame = 1;
    recordDrag(p, 3);
    release(3);
    ASSERT_TRUE(testing_support::waitFor([&] { return scene->engine.recordedCount() >= 2; }, "the second frame"));
    // The held frame ends only on the writer's stop flag: a panel that left it running would not
    // get past its reset.
    scene->panel.reset();
    EXPECT_EQ(scene->engine.recordedCount(), 2u) << "no frame rendered after the stop";
    EXPECT_TRUE(scene->engine.stopSeenWhileRunning) << "the writer's stop came before the engine's";
    EXPECT_EQ(scene->engine.stops, 1);
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 1u);
}

// RENDERVIEW_RECORDING_FPS is read at construction and is at least 1; the save dialog opens in
// the animations folder with the design's name.
TEST_F(RenderViewRecordingTest, TheRateIsReadOnceAndTheDialogOffersTheDesignsName)
{
    for (const auto& [setting, rate] :
         {std::pair {20, 20}, std::pair {0, 1}, std::pair {-5, 1}, std::pair {200, 200}}) {
        SCOPED_TRACE(setting);
        appConfig->setInt(RENDERVIEW_RECORDING_FPS, setting);
        RenderView& p = scene->make(&clock);
        appConfig->setInt(RENDERVIEW_RECORDING_FPS, 7);
        EXPECT_EQ(p.recordingFps, rate);
        EXPECT_EQ(p.dragRecording->rate(), rate);
    }
    RenderView& p = *scene->panel;
    std::snprintf(scene->stone->name, sizeof scene->stone->name, "%s", "Trial");
    FileDialogRequest request = p.animationSaveRequest();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.folder, scene->home.path() + "/Lapizor/Animations/");
    EXPECT_EQ(request.defaultName, "Trial.gif");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, "GIF files (*.gif)");
    EXPECT_EQ(request.filters[0].pattern, "*.gif");
    EXPECT_EQ(request.defaultExtension, "gif");
    scene->stone->name[0] = 0;
    EXPECT_EQ(p.animationSaveRequest().defaultName, "Untitled");
}
