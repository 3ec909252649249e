// The render panel in a GL context under Xvfb on the real engine, the 73-facet brilliant, the
// default resolutions (200, then 400) and 6 workers: how long a change takes to show at the low
// resolution and refined, in the program's frame loop (its passes, waits and wakes, as a cutter
// sees it) and with frames drawn back to back; the panel's own work for a 400 image (triangles,
// submit, bytes, upload) against an engine that answers at once; beside them, the tracer alone on
// the panel's jobs (submitted straight to the engine, no frames drawn). And the manual
// optimizer's grid on 8 workers: a 12 x 12 grid's variants prepared and queued (one frame's work;
// the first grid of an engine apart), and a 12 x 12 and the default 5 x 5 grid rendered until
// every square is collected (the first grid of an engine apart).
//
// Every wait has a deadline: a fault ends its benchmark with an error that says what did not come.
//
//     bash scripts/with-display.sh build/bench/bench_render_panel --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/Application.h"
#include "bench/BenchCounts.h"
#include "core/draw/Fixed2DState.h"
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "platform/FrameWake.h"
#include "platform/GlWindow.h"
#include "render/OptimizerGrid.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "ui/FrameRequests.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/WidgetDrawing.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a benchmark waits for what it measures before it calls the wait a fault: far beyond
// any image here on a loaded machine, so that only a fault meets it.
constexpr std::chrono::seconds WAIT_DEADLINE {60};

struct Deadline {
    Clock::time_point end = Clock::now() + WAIT_DEADLINE;
    bool passed() const { return Clock::now() >= end; }
};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The program's surroundings of the panel: documents, settings, the canvas and the brilliant.
// A GL context is made current before.
struct PanelSurroundings {
    PanelSurroundings()
    {
        setDocumentsRoot(home.path());
        createDocumentsFolders();
        appConfig = new ConfigFile();
        createInputManagers();
        setClientSize(1024, 768);
        stone = testing_support::calculatedRoundBrilliant();
        stone->loaded = 1;
        stone->getScratch().copyFrom(*stone);
        currentDesign = stone.get();
    }
    ~PanelSurroundings()
    {
        currentDesign = nullptr;
        deleteInputManagers();
        delete appConfig;
        appConfig = nullptr;
    }
    testing_support::TempDir home;
    std::unique_ptr<Design> stone;
};

// The surroundings in a hidden window's context, for frames the benchmark draws itself.
struct PanelBench {
    PanelBench() : gl(1024, 768) { gl.setUp2D(); }
    testing_support::GlTestContext gl;
    PanelSurroundings surroundings;
    std::unique_ptr<Design>& stone = surroundings.stone;
    testing_support::TempDir& home = surroundings.home;
};

void frame(RenderView& panel)
{
    beginCanvasFrame();
    panel.draw();
}

void selectNamed(RenderView& panel, const char* name)
{
    for (size_t i = 0; i < panel.materials.materials.size(); ++i)
        if (panel.materials.materials[i].name == name)
            panel.selectMaterial(int(i));
}

// Frames back to back from a change of angle until the image of `size` is in the texture.
void BM_ChangeToImage(benchmark::State& state, int size, const char* material)
{
    PanelBench bench;
    if (!bench.gl.ok()) {
        state.SkipWithError("no GL context (run under scripts/with-display.sh)");
        return;
    }
    RenderView panel(nullptr);
    selectNamed(panel, material);
    float angle = 0;
    double frames = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        panel.angleYDeg = angle;
        panel.requestRender();
        frame(panel);
        panel.imageSize = 0;
        const Deadline deadline;
        while (panel.imageSize != size && !deadline.passed()) {
            frame(panel);
            ++frames;
        }
        state.PauseTiming(); // the refinement finishes before the next change
        while ((panel.imageSize != 400 || panel.renderRequested) && !deadline.passed())
            frame(panel);
        state.ResumeTiming();
        if (deadline.passed()) {
            state.SkipWithError("the image did not come within the deadline");
            break;
        }
    }
    // Frames drawn while waiting, per change.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ChangeToImage, LowQuartz, 200, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, RefinedQuartz, 400, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, LowDiamond, 200, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChangeToImage, RefinedDiamond, 400, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The program's frame loop around the panel ----

// The loop's input root: the panel, the frames it draws counted and timed, and a wheel step
// taken as a cutter's change of the panel's Y rotation (its slider reports, as when dragged).
class CountedPanelRoot final : public UIControl {
public:
    explicit CountedPanelRoot(RenderView& panel) : panel_(panel) { }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void onWheel(int, float, float) override { change(); }

    // The next change turns the stone to `angleDeg`.
    void arm(float angleDeg)
    {
        target_ = angleDeg;
        changed = lowShown = refinedShown = false;
    }
    void change()
    {
        changedAt = Clock::now();
        changed = true;
        framesSinceChange = 0;
        refinedBefore_ = panel_.finalImagesShown;
        panel_.yRotationSlider->setValue(target_);
    }
    // The time a frame is taken to show is the end of its draw: the swap follows at once.
    void draw() override
    {
        panel_.draw();
        const Clock::time_point end = Clock::now();
        if (!changed)
            return;
        ++framesSinceChange;
        // The image of this change: the angle it was rendered at, the size of the low image, and
        // for the refined one a final image more.
        if (!lowShown && panel_.shownAngleYDeg == target_ && panel_.imageSize == int(panel_.getLowResolution())) {
            lowShown = true;
            lowAt = end;
            lowFrames = framesSinceChange;
        }
        if (!refinedShown && panel_.finalImagesShown > refinedBefore_ && panel_.shownAngleYDeg == target_) {
            refinedShown = true;
            refinedAt = end;
            refinedFrames = framesSinceChange;
        }
    }

    bool changed = false, lowShown = false, refinedShown = false;
    Clock::time_point changedAt, lowAt, refinedAt;
    int framesSinceChange = 0, lowFrames = 0, refinedFrames = 0;

private:
    RenderView& panel_;
    float target_ = 0;
    int refinedBefore_ = 0;
};

// The program's window and frame loop (runFramePass) with the panel as the input root, on the
// program's engine, whose job ends wake the loop. Only the loop's own events reach it: the window
// system's would draw passes of their own.
struct LoopBench {
    LoopBench()
    {
        if (!window.initVideo() || !window.createWindow("bench-loop", 1024, 768) || !window.createContext()) {
            error = "no window (run under scripts/with-display.sh): " + window.error();
            return;
        }
        window.show({0, 0, 1024, 768, false});
        SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
        SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
        // A wake left queued when an earlier benchmark's SDL ended would cut every pacing sleep
        // short until one is taken: one is pushed and every event taken.
        wakeFrameLoop();
        PlatformEvent event;
        while (window.pollEvent(event)) { }
        surroundings = std::make_unique<PanelSurroundings>();
        setFixed2DState(false, DEFAULT_LINE_WIDTH);
        panel = std::make_unique<RenderView>(nullptr);
        root = std::make_unique<CountedPanelRoot>(*panel);
        setInputRoot(root.get());
        clearFrameRequests();
        startProgramClock();
    }
    ~LoopBench()
    {
        setInputRoot(nullptr);
        root.reset();
        panel.reset(); // stops the engine
        surroundings.reset();
        SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        clearFrameRequests();
        window.destroyGlWindow();
        SDL_Quit();
    }
    // Passes until `done` holds; false when the deadline passed first.
    template <typename Predicate> bool passUntil(Predicate done, const Deadline& deadline)
    {
        while (!done()) {
            if (deadline.passed())
                return false;
            runFramePass(window);
        }
        return true;
    }
    // The wheel step the loop takes as input (it handles it and draws its settling pass).
    static bool pushWheelStep()
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = 1;
        event.wheel.preciseY = 1;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = 10;
        event.wheel.mouseY = 10;
        return SDL_PushEvent(&event) == 1;
    }

    GlWindow window;
    std::string error;
    std::unique_ptr<PanelSurroundings> surroundings;
    std::unique_ptr<RenderView> panel;
    std::unique_ptr<CountedPanelRoot> root;
};

enum class ChangeFrom { INPUT, REQUEST };

// From a change to the frame that shows its low image (`refined` false) or its refined image, in
// the program's frame loop: the passes, their pacing, idle waits and the wakes of the engine as
// the program has them. The change comes as input (a wheel step the loop takes, so that the loop
// draws its settling pass after it, as after any event) or as a request between passes (a
// design edit, another screen). Counter: the frames drawn from the change to that image, the
// change's own included.
void BM_LoopChangeToImage(benchmark::State& state, bool refined, const char* material, ChangeFrom from)
{
    LoopBench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    RenderView& panel = *bench.panel;
    CountedPanelRoot& root = *bench.root;
    selectNamed(panel, material);
    // The material's first image, refined, and the settling of what start-up asked for.
    root.arm(0);
    root.change();
    if (!bench.passUntil([&] { return root.refinedShown && !framesRequestedAt(widgetTime()); }, Deadline())) {
        state.SkipWithError("the first refined image did not show, or the frames asked for did not end");
        return;
    }
    float angle = 0;
    double frames = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 1 : angle + 1;
        root.arm(angle);
        const Deadline deadline;
        if (from == ChangeFrom::INPUT) {
            if (!LoopBench::pushWheelStep()) {
                state.SkipWithError((std::string("the wheel step was not queued: ") + SDL_GetError()).c_str());
                break;
            }
        } else {
            root.change();
        }
        if (!bench.passUntil([&] { return root.refinedShown; }, deadline)) {
            state.SkipWithError(!root.changed    ? "the loop did not take the wheel step"
                                : !root.lowShown ? "the low image did not show"
                                                 : "the refined image did not show");
            break;
        }
        state.SetIterationTime(secondsBetween(root.changedAt, refined ? root.refinedAt : root.lowAt));
        frames += refined ? root.refinedFrames : root.lowFrames;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
#define LOOP_CHANGE(name, refined, material, from)                                                                     \
    BENCHMARK_CAPTURE(BM_LoopChangeToImage, name, refined, material, from)                                             \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()
LOOP_CHANGE(LowQuartz, false, "Quartz", ChangeFrom::INPUT);
LOOP_CHANGE(RefinedQuartz, true, "Quartz", ChangeFrom::INPUT);
LOOP_CHANGE(LowDiamond, false, "Diamond", ChangeFrom::INPUT);
LOOP_CHANGE(RefinedDiamond, true, "Diamond", ChangeFrom::INPUT);
LOOP_CHANGE(LowQuartzRequested, false, "Quartz", ChangeFrom::REQUEST);
LOOP_CHANGE(RefinedQuartzRequested, true, "Quartz", ChangeFrom::REQUEST);
LOOP_CHANGE(LowDiamondRequested, false, "Diamond", ChangeFrom::REQUEST);
LOOP_CHANGE(RefinedDiamondRequested, true, "Diamond", ChangeFrom::REQUEST);
#undef LOOP_CHANGE

// The panel's job of `size` from a change of angle to its finished image, on the engine alone.
void BM_TracerAlone(benchmark::State& state, int size, const char* material)
{
    PanelBench bench;
    RenderView panel(nullptr);
    selectNamed(panel, material);
    RenderJob job;
    panel.fillRenderSettings(job);
    job.size = size;
    Design& scratch = bench.stone->getScratch();
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        setJobStone(job, scratch, 0, angle);
        RenderTicket ticket = 0;
        if (!submitRenderJob(job, &ticket) || waitForRenderJob(ticket) != RENDER_STATUS_DONE) {
            state.SkipWithError("the engine did not finish the job");
            break;
        }
        if (RenderJob* done = findFinishedRenderJob(job.owner))
            releaseRenderJob(done);
    }
}
BENCHMARK_CAPTURE(BM_TracerAlone, LowQuartz, 200, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, RefinedQuartz, 400, "Quartz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, LowDiamond, 200, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TracerAlone, RefinedDiamond, 400, "Diamond")->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers each job at once with a finished 400 image (no tracing).
class InstantEngine final : public RenderPanelEngine {
public:
    void start(int) override { }
    void stop() override { }
    bool submit(const RenderJob& job) override
    {
        done.copyRequestFrom(job);
        done.size = 400;
        if (done.pixels.size() != 400u * 400u)
            done.pixels.assign(400u * 400u, RenderPixel {0.5f, 0.4f, 0.3f, 1});
        ready = true;
        return true;
    }
    RenderJob* findFinished() override { return ready ? &done : nullptr; }
    void release(RenderJob*) override { ready = false; }
    bool renderRecordedFrame(const RenderJob&, const std::atomic<bool>&, std::vector<uint8_t>&) override
    {
        return false;
    }
    RenderJob done;
    bool ready = false;
};

void BM_PanelWorkPer400Image(benchmark::State& state)
{
    PanelBench bench;
    if (!bench.gl.ok()) {
        state.SkipWithError("no GL context (run under scripts/with-display.sh)");
        return;
    }
    InstantEngine engine;
    RenderView panel(nullptr, &engine);
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 20 ? 0 : angle + 1;
        panel.angleYDeg = angle;
        panel.requestRender();
        frame(panel); // triangles and submit
        frame(panel); // bytes and upload
    }
}
BENCHMARK(BM_PanelWorkPer400Image)->Unit(benchmark::kMillisecond)->UseRealTime();

// The optimizer's grid on the program's engine with 8 workers, from the panel's settings.
struct OptimizerBench {
    OptimizerBench()
    {
        appConfig->load(bench.home.file("config")); // the panel saves its settings at the end
        appConfig->setInt(NUM_RAYTRACER_WORKERS, 8);
        panel = std::make_unique<RenderView>(nullptr);
        panel->fillRenderSettings(settings);
        settings.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
        setChannelIndices(settings);
    }
    // The engine's queue slots get their pixel storage at their first job: one full grid first,
    // so that the measures are of a grid after the first.
    void warmUp()
    {
        grid.queueGrid(*panel->engine, settings, *bench.stone);
        panel->engine->cancelAll();
    }
    // Every square of the grid collected (polled as a frame loop would, finer); false when the
    // deadline passed first.
    bool collect(int count)
    {
        const Deadline deadline;
        for (int done = 0; done < count;) {
            if (RenderJob* job = panel->engine->findFinishedOf(RENDER_OWNER_MANUAL_OPTIMIZER)) {
                panel->engine->release(job);
                ++done;
            } else if (deadline.passed()) {
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        return true;
    }
    PanelBench bench;
    std::unique_ptr<RenderView> panel;
    RenderJob settings;
    OptimizerGrid grid;
};

void BM_OptimizerGridQueued(benchmark::State& state)
{
    OptimizerBench b;
    b.grid.setDivisions(12);
    b.grid.computeRatios({80, 120}, {80, 120});
    b.warmUp();
    for (auto _ : state) {
        state.PauseTiming(); // the take-over stops the previous grid's squares
        b.panel->engine->cancelAll();
        state.ResumeTiming();
        if (b.grid.queueGrid(*b.panel->engine, b.settings, *b.bench.stone) != 144)
            state.SkipWithError("the queue refused a square");
    }
    b.panel->engine->cancelAll();
}
BENCHMARK(BM_OptimizerGridQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first 12 x 12 grid of a freshly started engine, queued (and, with `rendered`, collected to its
// last square): only that is timed, the engine's start and stop are not. Its queue slots have no
// pixel storage yet (the dispatcher makes it as each job starts, outside the lock).
void firstGrid(benchmark::State& state, bool rendered)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<OptimizerBench>();
        b->grid.setDivisions(12);
        b->grid.computeRatios({80, 120}, {80, 120});
        state.ResumeTiming();
        if (b->grid.queueGrid(*b->panel->engine, b->settings, *b->bench.stone) != 144) {
            state.SkipWithError("the queue refused a square");
            break;
        }
        if (rendered && !b->collect(144)) {
            state.SkipWithError("the grid's squares did not all come within the deadline");
            break;
        }
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}

void BM_OptimizerFirstGridQueued(benchmark::State& state) { firstGrid(state, false); }
BENCHMARK(BM_OptimizerFirstGridQueued)
    ->Iterations(bench_counts::iterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OptimizerFirstGridRendered(benchmark::State& state) { firstGrid(state, true); }
BENCHMARK(BM_OptimizerFirstGridRendered)
    ->Iterations(bench_counts::iterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the take-over until the last square is collected.
void BM_OptimizerGridRendered(benchmark::State& state)
{
    OptimizerBench b;
    const int n = int(state.range(0));
    b.grid.setDivisions(n);
    b.grid.computeRatios({80, 120}, {80, 120});
    b.warmUp();
    for (auto _ : state) {
        b.panel->engine->cancelAll();
        if (b.grid.queueGrid(*b.panel->engine, b.settings, *b.bench.stone) != n * n) {
            state.SkipWithError("the queue refused a square");
            break;
        }
        if (!b.collect(n * n)) {
            state.SkipWithError("the grid's squares did not all come within the deadline");
            break;
        }
    }
}
BENCHMARK(BM_OptimizerGridRendered)->Arg(12)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
