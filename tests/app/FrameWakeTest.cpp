// The frame loop sleeps while the tracer works and wakes on its result, and an event draws its own
// pass and one settling pass, nothing more unless something moves: a real window and the real
// pass, the render panel on an engine that holds each job until the test ends it on another thread
// (waking the loop as the program's engine does), the widget clock fixed.
#include <SDL.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "platform/FrameWake.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "tests/support/FixedWidgetTime.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "ui/FrameRequests.h"
#include "ui/UIClickRect.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"

namespace {

// Holds the panel's job until finishOnAnotherThread; counts the panel's looks for a finished job
// (one a frame it draws).
class HeldEngine final : public RenderPanelEngine {
public:
    void start(int) override { }
    void stop() override { }
    bool submit(const RenderJob& job) override
    {
        held = std::make_unique<RenderJob>(job);
        return true;
    }
    RenderJob* findFinished() override
    {
        ++looks;
        return done ? held.get() : nullptr;
    }
    void release(RenderJob*) override
    {
        done = false;
        held.reset();
    }
    bool renderRecordedFrame(const RenderJob&, const std::atomic<bool>&, std::vector<uint8_t>&) override
    {
        return false;
    }
    bool busy() override { return held != nullptr; }

    // The job's pixels written and its end told as the dispatcher tells it, from its own thread.
    void finishOnAnotherThread()
    {
        std::thread worker([this] {
            const size_t n = size_t(held->size);
            held->pixels.assign(n * n, RenderPixel {0.5f, 0.25f, 1, 1});
            done = true;
            wakeFrameLoop();
        });
        worker.join();
    }

    std::unique_ptr<RenderJob> held;
    bool done = false;
    int looks = 0;
};

// Only the wakes (user events), and the types a test pushes itself, reach the loop while it lives:
// the window system's own events, and the pointer and keyboard of a display that other tests
// share, would draw passes too. The states before are put back.
class OnlyWakes {
public:
    explicit OnlyWakes(std::initializer_list<Uint32> pushed = {})
    {
        for (Uint32 type = SDL_FIRSTEVENT + 1; type < SDL_USEREVENT; ++type)
            saved_[type] = SDL_EventState(type, SDL_IGNORE);
        for (Uint32 type : pushed)
            SDL_EventState(type, SDL_ENABLE);
    }
    ~OnlyWakes()
    {
        for (Uint32 type = SDL_FIRSTEVENT + 1; type < SDL_USEREVENT; ++type)
            SDL_EventState(type, saved_[type]);
    }
    OnlyWakes(const OnlyWakes&) = delete;
    OnlyWakes& operator=(const OnlyWakes&) = delete;

private:
    Uint8 saved_[SDL_USEREVENT] = {};
};

TEST(FrameWake, AWokenLoopDrawsTheFinishedImageInTheNextPassAndNothingWhileTheJobIsOut)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    testing_support::TempHome home;
    ASSERT_TRUE(setDocumentsRoot(home.path() + "/Documents"));
    ASSERT_TRUE(createDocumentsFolders());
    appConfig = new ConfigFile();
    appConfig->load(documentsPath("config")); // as start-up reads it, so that a change is written
    createInputManagers();

    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    ASSERT_TRUE(window.createWindow("frame-wake", 1024, 768));
    ASSERT_TRUE(window.createContext());
    window.show({0, 0, 1024, 768, false});
    setClientSize(1024, 768);
    std::optional<OnlyWakes> onlyWakes(std::in_place);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    std::unique_ptr<Design> stone = testing_support::cube();
    stone->loaded = 1;
    stone->getScratch().copyFrom(*stone);
    Design* savedDesign = currentDesign;
    currentDesign = stone.get();
    HeldEngine engine;
    {
        RenderView panel(nullptr, &engine);
        setInputRoot(&panel);
        const int low = int(panel.getLowResolution()), high = int(panel.getHighResolution());
        ASSERT_NE(low, high);

        // The fake clock stands still: only a wake, or the render asked for, makes a pass draw.
        setWidgetTimeForTests(100);
        clearFrameRequests();
        panel.requestRender();
        runFramePass(window);
        ASSERT_TRUE(engine.held) << "the pass the change asked for handed the job out";
        EXPECT_EQ(engine.held->size, low);
        const int drawn = engine.looks;
        EXPECT_FALSE(framesRequestedAt(widgetTime())) << "a job out asks for no frames";

        runFramePass(window); // waits the idle wait out: nothing woke it
        EXPECT_EQ(engine.looks, drawn) << "nothing drawn while the job is out";

        engine.finishOnAnotherThread();
        runFramePass(window);
        EXPECT_EQ(engine.looks, drawn + 1) << "the wake drew one pass";
        EXPECT_EQ(panel.imageSize, low) << "the woken pass drew the finished image";
        ASSERT_TRUE(engine.held) << "and handed the refinement out";
        EXPECT_EQ(engine.held->size, high);
        EXPECT_FALSE(framesRequestedAt(widgetTime())) << "a wake asks for no settling frames";

        runFramePass(window);
        EXPECT_EQ(engine.looks, drawn + 1) << "nothing drawn while the refinement is out";
        engine.finishOnAnotherThread();
        runFramePass(window);
        EXPECT_EQ(engine.looks, drawn + 2);
        EXPECT_EQ(panel.imageSize, high);
        EXPECT_FALSE(engine.held);
        setInputRoot(nullptr);
    }

    onlyWakes.reset();
    clearFrameRequests();
    useRealWidgetTime();
    currentDesign = savedDesign;
    deleteInputManagers();
    delete appConfig;
    appConfig = nullptr;
    window.destroyGlWindow();
    SDL_Quit();
    documentsRoot[0] = 0;
    resetUiMetrics();
}

// A window for the pass and the input managers, with only the wheel and the left button's events
// the test pushes let through; the widget clock fixed, advanced by the test pass by pass.
class SettleLoop {
public:
    SettleLoop()
    {
        ok = window.initVideo() && window.createWindow("frame-settle", 1024, 768) && window.createContext();
        if (!ok)
            return;
        window.show({0, 0, 1024, 768, false});
        setClientSize(1024, 768);
        createInputManagers();
        onlyPushed.emplace(std::initializer_list<Uint32> {SDL_MOUSEWHEEL, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        clearFrameRequests();
    }
    ~SettleLoop()
    {
        setInputRoot(nullptr);
        onlyPushed.reset();
        clearFrameRequests();
        deleteInputManagers();
        window.destroyGlWindow();
        SDL_Quit();
        resetUiMetrics();
    }
    SettleLoop(const SettleLoop&) = delete;
    SettleLoop& operator=(const SettleLoop&) = delete;

    // One pass at the next step of the widget clock; whether it drew.
    bool pass()
    {
        now += STEP_SECONDS;
        setWidgetTimeForTests(now);
        return runFramePass(window);
    }
    // Passes until one draws nothing (what an earlier test's last event left); false when none
    // came within a few.
    bool settle()
    {
        for (int i = 0; i < 10; ++i)
            if (!pass())
                return true;
        return false;
    }
    static bool push(SDL_Event event) { return SDL_PushEvent(&event) == 1; }
    static SDL_Event wheelStep()
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = 1;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return event;
    }
    static SDL_Event leftButton(Uint32 type)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 500;
        event.button.y = 400;
        return event;
    }

    // The pacing of the loop's passes, so that the widget clock runs about as the real one.
    static constexpr double STEP_SECONDS = 0.01;
    testing_support::FixedWidgetTime fixedClock {100};
    double now = 100;
    GlWindow window;
    bool ok = false;
    std::optional<OnlyWakes> onlyPushed;
};

// The input root: a click rectangle over the whole canvas that counts the wheel steps it takes.
class CountingClickRect final : public UIClickRect {
public:
    CountingClickRect() { rect.set(0, 0, 4096, 4096); }
    void onWheel(int, float, float) override { ++wheelSteps; }
    int wheelSteps = 0;
};

// What the old half second of frames after every event cost (up to eleven frames for one change
// of the render panel) goes: with nothing that moves, an event draws the pass that takes it and
// the settling pass, and then the loop waits.
TEST(FrameSettle, AnEventWithNothingMovingDrawsItsPassAndOneSettlingPassThenTheLoopWaits)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    SettleLoop loop;
    ASSERT_TRUE(loop.ok) << loop.window.error();
    CountingClickRect root;
    setInputRoot(&root);
    ASSERT_TRUE(loop.settle()) << "the loop came to rest before the event";

    ASSERT_TRUE(SettleLoop::push(SettleLoop::wheelStep())) << SDL_GetError();
    EXPECT_TRUE(loop.pass()) << "the pass that takes the event draws";
    ASSERT_EQ(root.wheelSteps, 1) << "the event was taken";
    int drawn = 1;
    // A third of a second on the widget clock: many passes beyond the settling one.
    for (int i = 0; i < 30; ++i)
        drawn += loop.pass() ? 1 : 0;
    EXPECT_LE(drawn, 2) << "passes drawn for one event with nothing moving";
    EXPECT_FALSE(loop.pass()) << "the loop waits";
}

// A press flash, the representative of what moves after an event: the loop draws every pass while
// it fades, and once it rests, no longer than the frames it last asked for.
TEST(FrameSettle, APressFlashKeepsTheLoopDrawingUntilItRestsAndThenTheLoopWaits)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    SettleLoop loop;
    ASSERT_TRUE(loop.ok) << loop.window.error();
    CountingClickRect root;
    // A flash of a second at its decay of 40 a second (the flash fades by the real time between
    // passes), far longer than the event's own passes.
    root.flashStart = 40;
    setInputRoot(&root);
    ASSERT_TRUE(loop.settle()) << "the loop came to rest before the press";

    ASSERT_TRUE(SettleLoop::push(SettleLoop::leftButton(SDL_MOUSEBUTTONDOWN))) << SDL_GetError();
    ASSERT_TRUE(SettleLoop::push(SettleLoop::leftButton(SDL_MOUSEBUTTONUP))) << SDL_GetError();
    EXPECT_TRUE(loop.pass());
    ASSERT_GT(root.flashValue, UIClickRect::FLASH_REST) << "the press was taken and flashes";
    int fadingPasses = 0;
    // Up to a minute of passes as a deadline: the flash rests after a second of real time.
    for (int i = 0; i < 6000 && root.flashValue > UIClickRect::FLASH_REST; ++i) {
        ++fadingPasses;
        ASSERT_TRUE(loop.pass()) << "a pass while the flash fades drew, at pass " << fadingPasses
                                 << " with the flash at " << root.flashValue;
    }
    ASSERT_EQ(root.flashValue, UIClickRect::FLASH_REST) << "the flash came to rest";
    // The frames the flash last asked for, and the settling pass of the release at most.
    const int asked = int(std::ceil(NEXT_FRAME_SECONDS / SettleLoop::STEP_SECONDS)) + 1;
    int after = 0;
    while (after <= asked && loop.pass())
        ++after;
    EXPECT_LE(after, asked) << "passes drawn after the flash rested";
    EXPECT_FALSE(loop.pass()) << "the loop waits";
    EXPECT_FALSE(loop.pass());
}

// Many ends close together wake the loop once: the queue holds one wake until the loop takes it.
// The pacing sleep ends as soon as a wake is queued.
TEST(FrameWake, WakesCoalesceUntilTakenAndCutThePacingSleepShort)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const unsigned long before = frameWakesPushed();
    std::thread waker([] {
        for (int i = 0; i < 100; ++i)
            wakeFrameLoop();
    });
    waker.join();
    EXPECT_EQ(frameWakesPushed(), before + 1);
    // Up to a minute, as a deadline: the queued wake ends it at once.
    sleepUnlessWoken(60LL * 1000 * 1000);
    PlatformEvent event;
    ASSERT_TRUE(window.waitEvent(event, 10000));
    EXPECT_EQ(event.kind, PlatformEventKind::Wake);
    EXPECT_FALSE(window.pollEvent(event)) << "one wake for the hundred";
    wakeFrameLoop();
    EXPECT_EQ(frameWakesPushed(), before + 2) << "taken, the next wake is pushed";
    ASSERT_TRUE(window.waitEvent(event, 10000));
    EXPECT_EQ(event.kind, PlatformEventKind::Wake);
    window.destroyGlWindow();
    SDL_Quit();
}

} // namespace
