// The frame loop sleeps while the tracer works and wakes on its result: a real window and the real
// pass, the render panel on an engine that holds each job until the test ends it on another thread
// (waking the loop as the program's engine does), the widget clock fixed.
#include <SDL.h>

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
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "ui/FrameRequests.h"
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

// Only the wakes (user events) reach the loop while it lives: the window system's own events, and
// the pointer and keyboard of a display that other tests share, would draw passes too. The
// states before are put back.
class OnlyWakes {
public:
    OnlyWakes()
    {
        for (Uint32 type = SDL_FIRSTEVENT + 1; type < SDL_USEREVENT; ++type)
            saved_[type] = SDL_EventState(type, SDL_IGNORE);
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
