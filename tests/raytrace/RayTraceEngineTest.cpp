// The job table and worker pool: priorities, the queue, collection, cancellation, start and
// stop, and images that do not depend on the number of workers.
#include "core/raytrace/RayTraceEngine.h"
#include "tests/raytrace/EngineTestSupport.h"
#include "tests/raytrace/ReferenceTracer.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <lodepng.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace engine_test;

bool samePixels(const RenderJob& a, const RenderJob& b)
{
    const size_t n = static_cast<size_t>(a.size) * static_cast<size_t>(a.size);
    return a.size == b.size && a.pixels.size() >= n && b.pixels.size() >= n &&
           std::memcmp(a.pixels.data(), b.pixels.data(), n * sizeof(RenderPixel)) == 0;
}

TEST(RayTraceEngine, WorkerCountIsClampedToOneToSixteen)
{
    const struct {
        int asked, used;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {6, 6}, {16, 16}, {40, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        RunningEngine engine(c.asked);
        ASSERT_NE(rayTraceEngine, nullptr);
        EXPECT_EQ(rayTraceEngine->workerCount, c.used);
        // The pool renders: a job comes back done.
        ASSERT_TRUE(submitRenderJob(cubeJob(20)));
        EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).size, 20);
    }
    EXPECT_EQ(rayTraceEngine, nullptr);
}

TEST(RayTraceEngine, PixelsDoNotDependOnTheWorkerCount)
{
    RenderJob job = design_stones::plainJob(design_stones::roundBrilliant(0.4f, -0.3f), 101);
    job.dispersion = 0.013f;
    setChannelIndices(job);
    RenderJob reference = job;
    reference_tracer::acceptLikeEngine(reference);
    reference_tracer::renderJob(reference, LightingMap());
    for (int workers : {1, 2, 7, 16}) {
        SCOPED_TRACE(workers);
        RunningEngine engine(workers);
        ASSERT_TRUE(queueRenderJob(job));
        const RenderJob done = collect(RENDER_OWNER_RENDER_PANEL);
        EXPECT_TRUE(samePixels(done, reference));
    }
}

// One engine renders views one after another, as the render panel does: a job whose
// triangles are those of the job before keeps its prepared scene, any other is laid out
// anew. Every image is the plain loop's.
TEST(RayTraceEngine, EachJobIsTracedThroughItsOwnTriangles)
{
    RenderJob faceUp = design_stones::plainJob(design_stones::roundBrilliant(0, 0), 61);
    RenderJob tilted = design_stones::plainJob(design_stones::roundBrilliant(0.4f, -0.3f), 61);
    RenderJob frosted = faceUp; // the same geometry, another look
    for (size_t i = 0; i < frosted.triangles.size(); i += 3)
        frosted.triangles[i].frosting = 1;
    RenderJob larger = design_stones::plainJob(design_stones::roundBrilliant(0, 0), 83);
    RunningEngine engine(3);
    for (const RenderJob* job : {&faceUp, &tilted, &faceUp, &frosted, &larger, &tilted}) {
        SCOPED_TRACE(job == &faceUp ? "face up" : job == &tilted ? "tilted" : job == &frosted ? "frosted" : "larger");
        RenderJob reference = *job;
        reference_tracer::acceptLikeEngine(reference);
        std::vector<bool> lostExits;
        reference_tracer::renderJob(reference, LightingMap(), &lostExits);
        ASSERT_TRUE(queueRenderJob(*job));
        const RenderJob done = collect(RENDER_OWNER_RENDER_PANEL);
        ASSERT_EQ(done.size, reference.size);
        // A background pixel keeps the table flag that its slot held (here, of the job before).
        int differing = 0;
        for (size_t i = 0; i < lostExits.size(); ++i) {
            RenderPixel p = done.pixels[i];
            if (reference.pixels[i].A == 0)
                p.TABLE = reference.pixels[i].TABLE;
            differing += !lostExits[i] && std::memcmp(&p, &reference.pixels[i], sizeof p) != 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// A client that queues or submits a job never makes its slot's pixels: the dispatcher does, as it
// starts the job, outside the lock (a first grid of the optimizer costs what a later one costs).
TEST(RayTraceEngine, ASlotsPixelsAreMadeWhenItsJobStartsNotWhenItIsQueued)
{
    RunningEngine engine(2);
    ASSERT_TRUE(submitRenderJob(slowJob()));
    ASSERT_TRUE(eventually([] { return rayTraceEngine->priorityJob.state.load() == RENDER_JOB_RENDERING; }));
    ASSERT_TRUE(queueRenderJob(cubeJob(40, RENDER_OWNER_MANUAL_OPTIMIZER, 7)));
    const RenderJob& slot = rayTraceEngine->slots[0];
    EXPECT_EQ(slot.state.load(), RENDER_JOB_QUEUED);
    EXPECT_EQ(slot.pixelCapacity, 0) << "nothing made while it waits";
    cancelAllRenderJobs();
    RenderJob brilliant = design_stones::plainJob(design_stones::roundBrilliant(0.4f, -0.3f), 41);
    brilliant.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
    brilliant.item = 7;
    ASSERT_TRUE(queueRenderJob(brilliant));
    const RenderJob done = collect(RENDER_OWNER_MANUAL_OPTIMIZER, 7);
    EXPECT_EQ(done.size, 41);
    EXPECT_EQ(rayTraceEngine->slots[0].pixelCapacity, 41);
    // The new array held a new slot's pixels before its rows rendered: those the stone misses
    // keep TABLE 0, as they did when the client made the array filled.
    RenderJob reference = brilliant;
    reference_tracer::acceptLikeEngine(reference);
    reference_tracer::renderJob(reference, LightingMap());
    EXPECT_TRUE(samePixels(done, reference));
}

// Every end of a job, done or cancelled, is told to the listener (the program's frame loop wakes
// on it), after the job's new state is stored.
// The status is stored before the count, which the test waits for.
std::atomic<int> jobEndsHeard {0};
std::atomic<RenderJobStatus> statusWhenHeard {RENDER_STATUS_QUEUED};
RenderTicket heardTicket = 0;
void hearJobEnd()
{
    statusWhenHeard.store(renderJobStatus(heardTicket));
    ++jobEndsHeard;
}

TEST(RayTraceEngine, TheListenerHearsEveryEndOfAJobAfterItsStateIsStored)
{
    RunningEngine engine(2);
    jobEndsHeard.store(0);
    setRenderJobEndListener(hearJobEnd);
    ASSERT_TRUE(submitRenderJob(cubeJob(30), &heardTicket));
    EXPECT_EQ(waitForRenderJob(heardTicket), RENDER_STATUS_DONE);
    ASSERT_TRUE(eventually([] { return jobEndsHeard == 1; }));
    EXPECT_EQ(statusWhenHeard, RENDER_STATUS_DONE);
    EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).size, 30);

    ASSERT_TRUE(submitRenderJob(slowJob(), &heardTicket));
    ASSERT_TRUE(eventually([] { return rayTraceEngine->priorityJob.state.load() == RENDER_JOB_RENDERING; }));
    cancelAllRenderJobs();
    ASSERT_TRUE(eventually([] { return jobEndsHeard == 2; })) << "a cancelled job's end is heard too";
    EXPECT_EQ(statusWhenHeard, RENDER_STATUS_GONE);
    setRenderJobEndListener(nullptr);
    ASSERT_TRUE(submitRenderJob(cubeJob(30)));
    EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).size, 30);
    EXPECT_EQ(jobEndsHeard, 2) << "none heard without a listener";
}

// A scene prepared again from triangles that differ in one bit of one vertex is the scene of
// those triangles, not the one before.
TEST(TraceScene, OneBitOfOneVertexMakesANewScene)
{
    const std::vector<MeshTriangle> before =
        design_stones::plainJob(design_stones::roundBrilliant(0.1f, 0.2f), 8).triangles;
    std::vector<MeshTriangle> after = before;
    std::uint32_t bits;
    std::memcpy(&bits, &after[17].vertex1.x, sizeof bits);
    ++bits;
    std::memcpy(&after[17].vertex1.x, &bits, sizeof bits);
    TraceScene reused, fresh;
    prepareTraceScene(before, reused);
    prepareTraceScene(after, reused);
    prepareTraceScene(after, fresh);
    for (const auto field : {&TraceScene::e1x, &TraceScene::e1y, &TraceScene::e2x, &TraceScene::v0x})
        EXPECT_EQ(reused.*field, fresh.*field);
    EXPECT_NE(reused.e1x, [&] {
        TraceScene old;
        prepareTraceScene(before, old);
        return old.e1x;
    }());
}

TEST(RayTraceEngine, SmallerPriorityJobCancelsALargerOne)
{
    RunningEngine engine(1);
    RenderTicket large = 0, small = 0;
    ASSERT_TRUE(submitRenderJob(slowJob(400), &large));
    ASSERT_TRUE(eventually([&] { return renderJobStatus(large) == RENDER_STATUS_RENDERING; }));
    ASSERT_TRUE(submitRenderJob(cubeJob(200), &small));
    EXPECT_EQ(renderJobStatus(large), RENDER_STATUS_GONE);
    const RenderJob done = collect(RENDER_OWNER_RENDER_PANEL);
    EXPECT_EQ(done.size, 200);
    EXPECT_EQ(done.ticket, small);
}

TEST(RayTraceEngine, LargerPriorityJobIsRefusedWhileASmallerRenders)
{
    // The running job takes seconds, so the refusals surely meet it rendering.
    RunningEngine engine(2);
    RenderTicket running = 0;
    ASSERT_TRUE(submitRenderJob(slowJob(600), &running));
    ASSERT_TRUE(eventually([&] { return renderJobStatus(running) == RENDER_STATUS_RENDERING; }));
    EXPECT_FALSE(submitRenderJob(cubeJob(700)));
    EXPECT_FALSE(submitRenderJob(cubeJob(600))); // equal size is refused too
    EXPECT_EQ(waitForRenderJob(running), RENDER_STATUS_DONE);
    EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).size, 600);
}

TEST(RayTraceEngine, QueueHoldsTwoHundredFiftySixJobs)
{
    RunningEngine engine(1);
    ASSERT_TRUE(submitRenderJob(slowJob())); // keeps the dispatcher busy
    ASSERT_TRUE(eventually([] { return rayTraceEngine->priorityJob.state.load() == RENDER_JOB_RENDERING; }));
    for (int item = 0; item < 256; ++item)
        ASSERT_TRUE(queueRenderJob(cubeJob(8, RENDER_OWNER_GAME_SPRITES, item))) << item;
    EXPECT_FALSE(queueRenderJob(cubeJob(8, RENDER_OWNER_GAME_SPRITES, 256)));
    for (int item = 0; item < 256; ++item)
        EXPECT_EQ(rayTraceEngine->slots[item].item, item);
    cancelAllRenderJobs();
}

TEST(RayTraceEngine, RefusesImpossibleSizes)
{
    RunningEngine engine(1);
    for (int n : {0, -5, 100000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(submitRenderJob(cubeJob(n)));
        EXPECT_FALSE(queueRenderJob(cubeJob(n)));
    }
}

TEST(RayTraceEngine, NothingIsFoundAfterCancellingAll)
{
    RunningEngine engine(2);
    RenderTicket last = 0;
    for (int item = 0; item < 5; ++item)
        ASSERT_TRUE(queueRenderJob(cubeJob(16, RENDER_OWNER_RECORDED_ANIMATION, item), &last));
    ASSERT_TRUE(submitRenderJob(cubeJob(16)));
    ASSERT_EQ(waitForRenderJob(last), RENDER_STATUS_DONE);
    cancelAllRenderJobs();
    EXPECT_EQ(findFinishedRenderJob(RENDER_OWNER_RECORDED_ANIMATION), nullptr);
    EXPECT_EQ(findFinishedRenderJob(RENDER_OWNER_RENDER_PANEL), nullptr);
    for (const RenderJob& slot : rayTraceEngine->slots)
        EXPECT_EQ(slot.state.load(), RENDER_JOB_FREE);
    EXPECT_EQ(renderJobStatus(last), RENDER_STATUS_GONE);
    // A job handed in afterwards is found again.
    ASSERT_TRUE(queueRenderJob(cubeJob(16, RENDER_OWNER_RECORDED_ANIMATION, 9)));
    EXPECT_EQ(collect(RENDER_OWNER_RECORDED_ANIMATION).item, 9);
}

TEST(RayTraceEngine, CollectedJobStaysIntactUntilReleased)
{
    RunningEngine engine(2);
    ASSERT_TRUE(submitRenderJob(cubeJob(40)));
    RenderJob* found = nullptr;
    ASSERT_TRUE(eventually([&] { return (found = findFinishedRenderJob(RENDER_OWNER_RENDER_PANEL)) != nullptr; }));
    const RenderJob before = *found;
    // Neither a new priority request nor a take-over touches the job being read.
    EXPECT_FALSE(submitRenderJob(cubeJob(80)));
    cancelAllRenderJobs();
    EXPECT_EQ(found->state.load(), RENDER_JOB_COLLECTING);
    EXPECT_TRUE(samePixels(*found, before));
    EXPECT_EQ(findFinishedRenderJob(RENDER_OWNER_RENDER_PANEL), nullptr); // handed out once
    releaseRenderJob(found);
    EXPECT_EQ(found->state.load(), RENDER_JOB_FREE);
    EXPECT_TRUE(submitRenderJob(cubeJob(80)));
    EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).size, 80);
}

TEST(RayTraceEngine, OwnerLearnsThatItsJobWasReplacedOrCancelled)
{
    RunningEngine engine(1);
    RenderTicket blocker = 0, first = 0, second = 0, queued = 0;
    ASSERT_TRUE(queueRenderJob(slowJob(), &blocker));
    ASSERT_TRUE(eventually([&] { return renderJobStatus(blocker) == RENDER_STATUS_RENDERING; }));
    ASSERT_TRUE(submitRenderJob(cubeJob(32, RENDER_OWNER_TILT_ANIMATION), &first));
    EXPECT_EQ(renderJobStatus(first), RENDER_STATUS_QUEUED);
    ASSERT_TRUE(submitRenderJob(cubeJob(32, RENDER_OWNER_TILT_SWEEP), &second));
    EXPECT_EQ(renderJobStatus(first), RENDER_STATUS_GONE);  // replaced
    EXPECT_EQ(waitForRenderJob(first), RENDER_STATUS_GONE); // a waiter does not wait for ever
    ASSERT_TRUE(queueRenderJob(cubeJob(32, RENDER_OWNER_GAME_SPRITES), &queued));

    // A waiting client also watches its own cancellation.
    std::atomic<bool> abandon {true};
    EXPECT_EQ(waitForRenderJob(queued, &abandon), RENDER_STATUS_QUEUED);

    cancelAllRenderJobs();
    for (RenderTicket t : {blocker, second, queued})
        EXPECT_EQ(waitForRenderJob(t), RENDER_STATUS_GONE);
}

TEST(RayTraceEngine, OneOwnersFinishedJobDoesNotHideAnothers)
{
    RunningEngine engine(2);
    RenderTicket last = 0;
    ASSERT_TRUE(submitRenderJob(cubeJob(16, RENDER_OWNER_RENDER_PANEL)));
    ASSERT_TRUE(queueRenderJob(cubeJob(16, RENDER_OWNER_GAME_SPRITES, 3)));
    ASSERT_TRUE(queueRenderJob(cubeJob(16, RENDER_OWNER_MANUAL_OPTIMIZER, 7), &last));
    ASSERT_TRUE(queueRenderJob(cubeJob(16, RENDER_OWNER_MANUAL_OPTIMIZER, 1001), &last));
    ASSERT_EQ(waitForRenderJob(last), RENDER_STATUS_DONE);
    EXPECT_EQ(collect(RENDER_OWNER_MANUAL_OPTIMIZER, 1001).item, 1001);
    EXPECT_EQ(collect(RENDER_OWNER_MANUAL_OPTIMIZER).item, 7);
    EXPECT_EQ(collect(RENDER_OWNER_GAME_SPRITES).item, 3);
    EXPECT_EQ(collect(RENDER_OWNER_RENDER_PANEL).owner, RENDER_OWNER_RENDER_PANEL);
}

TEST(RayTraceEngine, CancelsOneOwnersItemRange)
{
    RunningEngine engine(1);
    RenderTicket blocker = 0;
    ASSERT_TRUE(queueRenderJob(slowJob(720, RENDER_OWNER_MANUAL_OPTIMIZER, 1000), &blocker));
    ASSERT_TRUE(eventually([&] { return renderJobStatus(blocker) == RENDER_STATUS_RENDERING; }));
    RenderTicket optimizer[10], sprites[10];
    for (int item = 0; item < 10; ++item) {
        ASSERT_TRUE(queueRenderJob(cubeJob(8, RENDER_OWNER_MANUAL_OPTIMIZER, item), &optimizer[item]));
        ASSERT_TRUE(queueRenderJob(cubeJob(8, RENDER_OWNER_GAME_SPRITES, item), &sprites[item]));
    }
    cancelRenderJobs(RENDER_OWNER_MANUAL_OPTIMIZER, 3, 6);
    for (int item = 0; item < 10; ++item) {
        SCOPED_TRACE(item);
        const bool cancelled = item >= 3 && item <= 6;
        EXPECT_EQ(renderJobStatus(optimizer[item]), cancelled ? RENDER_STATUS_GONE : RENDER_STATUS_QUEUED);
        EXPECT_EQ(renderJobStatus(sprites[item]), RENDER_STATUS_QUEUED);
    }
    cancelRenderJobs(RENDER_OWNER_MANUAL_OPTIMIZER, 1000, 1999); // the rendering one
    EXPECT_EQ(renderJobStatus(blocker), RENDER_STATUS_GONE);
    for (int item : {0, 1, 2, 7, 8, 9})
        EXPECT_EQ(waitForRenderJob(optimizer[item]), RENDER_STATUS_DONE);
    cancelAllRenderJobs();
}

TEST(RayTraceEngine, ImageNeverMixesTwoLightingModels)
{
    testing_support::TempHome home;
    const std::string root = home.path() + "/";
    std::filesystem::create_directories(root + "Lapizor/LightingModels");
    {
        std::vector<unsigned char> grey(256 * 256 * 3, 40), png;
        ASSERT_EQ(lodepng::encode(png, grey, 256, 256, LCT_RGB, 8), 0u);
        std::ofstream(root + "Lapizor/LightingModels/Dim.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    RunningEngine engine(1);
    RenderJob job = slowJob(400);
    RenderTicket ticket = 0;
    ASSERT_TRUE(submitRenderJob(job, &ticket));
    ASSERT_TRUE(eventually([&] { return renderJobStatus(ticket) == RENDER_STATUS_RENDERING; }));
    ASSERT_TRUE(loadLightingModel(root, "Dim")); // while the job renders
    const RenderJob done = collect(RENDER_OWNER_RENDER_PANEL);
    RenderJob reference = job;
    reference_tracer::acceptLikeEngine(reference);
    reference_tracer::renderJob(reference, LightingMap()); // the map the job started with
    EXPECT_TRUE(samePixels(done, reference));
    // The next job sees the new model.
    ASSERT_TRUE(submitRenderJob(cubeJob(40)));
    EXPECT_FALSE(samePixels(collect(RENDER_OWNER_RENDER_PANEL), [] {
        RenderJob r = cubeJob(40);
        reference_tracer::acceptLikeEngine(r);
        reference_tracer::renderJob(r, LightingMap());
        return r;
    }()));
}

TEST(RayTraceEngine, StopReturnsInTheMiddleOfALargeRender)
{
    for (int workers : {1, 6}) {
        SCOPED_TRACE(workers);
        startRayTraceEngine(workers);
        RenderTicket ticket = 0;
        ASSERT_TRUE(submitRenderJob(slowJob(), &ticket));
        ASSERT_TRUE(eventually([&] { return renderJobStatus(ticket) == RENDER_STATUS_RENDERING; }));
        stopRayTraceEngine();
        EXPECT_EQ(rayTraceEngine, nullptr);
    }
}

// Stops land at every moment of a job's hand-over: before the dispatcher has run, between its
// pick and the workers' start, while they render and after they finish.
TEST(RayTraceEngine, ThousandStartQueueStopCyclesNeverHang)
{
    for (int cycle = 0; cycle < 1000; ++cycle) {
        startRayTraceEngine(1 + cycle % 16);
        if (cycle % 3 != 0)
            queueRenderJob(cubeJob(4 + cycle % 13));
        if (cycle % 5 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(cycle % 7 * 100));
        stopRayTraceEngine();
        ASSERT_EQ(rayTraceEngine, nullptr) << cycle;
    }
}

} // namespace
