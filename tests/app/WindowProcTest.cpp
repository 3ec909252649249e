// Mouse, wheel, touch, resize and close handling of the window procedure.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/MainScreen.h"
#include "app/WindowProc.h"
#include "core/settings/ConfigFile.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"
#include "ui/DoubleTapDetector.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"

namespace {

// Feeds hand-built platform events to wndProc and checks what comes out: the calls a recording
// control receives, the global pointer and quit state, and the canvas metrics. The fixture makes
// that control the input root and sets a 1600 x 900 client area, so client pixels are halved on
// their way to the canvas. The tests after the fixture's own call plain functions for the command
// line, the sleep between passes and the stored window placement. The last one opens a real window
// and checks the first layout it causes.
class Pad : public UIControl {
public:
    UIControl* hitTest(int, float x, float y) override { return x >= 0 && y >= 0 ? this : nullptr; }
    bool onTouchDown(int p, float x, float y) override { return log("down", p, x, y); }
    bool onTouchMove(int p, float x, float y) override { return log("move", p, x, y); }
    bool onTouchUp(int p, float x, float y) override { return log("up", p, x, y); }
    void onHoverEnter(float x, float y) override { log("enter", 0, x, y); }
    void onWheel(int notches, float x, float y) override { log("wheel" + std::to_string(notches), 0, x, y); }
    void draw() override { }
    bool log(const std::string& what, int p, float x, float y)
    {
        // Adding 0.5 before the truncation rounds non-negative coordinates to the nearest unit, so
        // a float result such as 79.99999 is still logged as 80 and the expected strings stay
        // exact.
        calls.push_back(what + " " + std::to_string(p) + " " + std::to_string(int(x + 0.5f)) + "," +
                        std::to_string(int(y + 0.5f)));
        // The three touch handlers pass this on, so the pad accepts every press, move and release;
        // hover and wheel drop it.
        return true;
    }
    std::vector<std::string> calls;
};

// Positions are client pixels, not canvas units. Wheel delta, size and timestamp keep their
// defaults until a test sets them on the returned event.
PlatformEvent event(PlatformEventKind kind, int x = 0, int y = 0)
{
    PlatformEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// A touch position is a fraction of the client area, unlike a mouse position: (0.5, 0.5) arrives
// on the 800 x 450 canvas as (400, 225).
PlatformEvent touch(PlatformEventKind kind, int64_t id, float fx, float fy)
{
    PlatformEvent e;
    e.kind = kind;
    e.touchId = id;
    e.touchX = fx;
    e.touchY = fy;
    return e;
}

// The window procedure keeps its state in globals, so each test starts by resetting them and ends
// by undoing what it may have left behind.
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetUiMetrics();
        resetTouchContacts();
        mouseButtonDown = 0;
        quitRequested = 0;
        // The close handling then sees this record's modified flag, which a test can switch at
        // will.
        seams.install<DocumentStateSeam>(&document);
        // The managers must exist before the input root is set, since the root is held by the
        // input manager.
        createInputManagers();
        setInputRoot(&pad);
        setClientSize(1600, 900);
    }
    void TearDown() override
    {
        deleteInputManagers();
        resetUiMetrics();
        // The double-click test freezes the widget clock; without this, later tests would run on
        // the frozen time.
        useRealWidgetTime();
        seams.restore();
        quitRequested = 0;
    }
    Pad pad;
    DocumentStateRecord document;
    testing_support::SeamScope seams;
};

// The canvas is 800 units wide whatever the window's width, and its height follows the client's
// shape: 900 * 800 / 1600 = 450.
TEST_F(WindowProcTest, ClientCornersMapOntoTheCanvasCorners)
{
    EXPECT_FLOAT_EQ(canvasX(0), 0);
    EXPECT_FLOAT_EQ(canvasY(0), 0);
    EXPECT_FLOAT_EQ(canvasX(1600), 800);
    EXPECT_FLOAT_EQ(canvasY(900), virtualHeight);
    EXPECT_FLOAT_EQ(virtualHeight, 450);
}

// Client positions are halved in the log, so 400,200 is heard as 200,100. The move before the
// press is heard as a hover, and the repeated down leaves no entry of its own.
TEST_F(WindowProcTest, LeftButtonDrivesPointerZeroAndMovesWithoutItHover)
{
    wndProc(event(PlatformEventKind::MouseMove, 200, 100));
    EXPECT_EQ(touchMode, 0);
    wndProc(event(PlatformEventKind::MouseDown, 400, 200));
    wndProc(event(PlatformEventKind::MouseDown, 400, 200)); // a second down while held: ignored
    wndProc(event(PlatformEventKind::MouseMove, 600, 300));
    wndProc(event(PlatformEventKind::MouseUp, 800, 400));
    EXPECT_EQ(pad.calls,
              (std::vector<std::string> {"enter 0 100,50", "down 0 200,100", "move 0 300,150", "up 0 400,200"}));
    EXPECT_EQ(mouseButtonDown, 0);
}

TEST_F(WindowProcTest, WheelNotches)
{
    // A notch is 120 units of delta with the sign turned round, and the remainder is dropped
    // toward zero: 250 gives -2, while 40 and -40 both give 0.
    const struct {
        int delta, notches;
    } cases[] = {{120, -1}, {-120, 1}, {240, -2}, {40, 0}, {-40, 0}, {250, -2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(wheelNotches(c.delta), c.notches);
    }
    PlatformEvent wheel = event(PlatformEventKind::Wheel, 1600, 0);
    wheel.wheelDelta = 120;
    wndProc(wheel);
    EXPECT_EQ(pad.calls.back(), "wheel-1 0 800,0");
}

TEST_F(WindowProcTest, TouchContactsTakeTheFirstFreePointerAndAnEleventhIsIgnored)
{
    for (int64_t id = 100; id < 103; ++id)
        wndProc(touch(PlatformEventKind::TouchDown, id, 0.5f, 0.5f));
    EXPECT_EQ(touchMode, 1);
    EXPECT_EQ(pad.calls, (std::vector<std::string> {"down 0 400,225", "down 1 400,225", "down 2 400,225"}));
    // Lifting contact 100 frees pointer 0 only. Contacts 101 and 102 keep pointers 1 and 2, so the
    // next contact takes 0 instead of being added after them.
    wndProc(touch(PlatformEventKind::TouchUp, 100, 0.25f, 0.5f));
    wndProc(touch(PlatformEventKind::TouchDown, 200, 0.1f, 0.1f));
    EXPECT_EQ(touchContactIds[0], 200);
    EXPECT_EQ(pad.calls.back(), "down 0 80,45");
    // Pointers 0 to 2 are held by 200, 101 and 102, which leaves seven: 300 takes 3 and 306 takes
    // 9.
    for (int64_t id = 300; id < 310; ++id)
        wndProc(touch(PlatformEventKind::TouchDown, id, 0.9f, 0.9f));
    EXPECT_EQ(touchContactIds[9], 306); // 307..309 found every pointer taken
    const size_t before = pad.calls.size();
    wndProc(touch(PlatformEventKind::TouchMove, 309, 0.2f, 0.2f)); // the ignored contact
    EXPECT_EQ(pad.calls.size(), before);
    // Contact 101 still drives pointer 1 after all the arrivals, so a contact's pointer does not
    // change while it is down.
    wndProc(touch(PlatformEventKind::TouchMove, 101, 1.0f, 1.0f));
    EXPECT_EQ(pad.calls.back(), "move 1 800,450");
}

TEST_F(WindowProcTest, DoubleClicksAreTimedByWhenTheEventsWereQueued)
{
    struct TapPad : UIControl {
        UIControl* hitTest(int, float, float) override { return this; }
        bool onTouchDown(int p, float x, float y) override
        {
            // The detector is asked during the press itself, while the event's own time is still
            // in force.
            doubles.push_back(tap.check(p, x, y));
            return true;
        }
        bool onTouchUp(int, float, float) override { return true; }
        void draw() override { }
        DoubleTapDetector tap;
        std::vector<bool> doubles;
    };
    // Each click: how long its events waited in the queue and when the shell handles them.
    struct Click {
        uint32_t waitedMs;
        double handled;
    };
    // The gap that counts is between the handling times less the waits. In the first case the
    // second click was made at 10.5 - 0.3 = 10.2, 0.2 s after the first; in the second case the
    // first was made at 9.6, 0.5 s before the other.
    const struct {
        const char* why;
        Click first, second;
        bool isDouble;
    } cases[] = {
        {"0.2 s apart, the second handled after a slow frame", {0, 10.0}, {300, 10.5}, true},
        {"0.5 s apart, handled 0.1 s apart", {400, 10.0}, {0, 10.1}, false},
        {"0.1 s apart, handled so", {0, 10.0}, {0, 10.1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new pad for each case keeps its first click from pairing with the last click of the
        // case before.
        TapPad tapPad;
        setInputRoot(&tapPad);
        for (const Click& click : {c.first, c.second}) {
            setWidgetTimeForTests(click.handled);
            for (PlatformEventKind kind : {PlatformEventKind::MouseDown, PlatformEventKind::MouseUp}) {
                PlatformEvent e = event(kind, 400, 300);
                // The timestamp is on the platform's tick clock while the handling time is on the
                // faked widget clock, so only the event's age links the two.
                e.timestampMs = platformTicksMs() - click.waitedMs;
                wndProc(e);
            }
        }
        EXPECT_EQ(tapPad.doubles, (std::vector<bool> {false, c.isDouble}));
        // The tap pad dies at the end of this pass, so the input root must stop pointing at it
        // first.
        setInputRoot(&pad);
    }
    setWidgetTimeForTests(42);
    EXPECT_EQ(widgetEventTime(), 42) << "no event time is left behind once an event is handled";
}

TEST_F(WindowProcTest, ResizeCancelsPressesAndRecomputesTheCanvasButMinimisingChangesNothing)
{
    wndProc(event(PlatformEventKind::MouseDown, 100, 100));
    PlatformEvent resize = event(PlatformEventKind::Resized);
    resize.width = 1024;
    resize.height = 768;
    wndProc(resize);
    // The held press is ended where it was in the old canvas: 100 pixels are 50 units at 1600
    // wide, but would be about 78 at 1024.
    EXPECT_EQ(pad.calls.back(), "up 0 50,50");
    EXPECT_FLOAT_EQ(virtualHeight, 600);
    EXPECT_FLOAT_EQ(uiMargin, 4);
    const size_t before = pad.calls.size();
    // A minimised window reports a size of zero. The canvas height is derived by dividing by the
    // width, so the last real size has to stay in force.
    resize.width = resize.height = 0;
    wndProc(resize);
    EXPECT_EQ(clientWidth, 1024);
    EXPECT_FLOAT_EQ(virtualHeight, 600);
    EXPECT_EQ(pad.calls.size(), before);
}

TEST_F(WindowProcTest, CloseWithoutChangesEndsTheLoopAndWithChangesAsks)
{
    document.setDesignModified(true);
    wndProc(event(PlatformEventKind::Close));
    EXPECT_EQ(quitRequested, 0) << "unsaved changes are never dropped by a close";
    document.setDesignModified(false);
    wndProc(event(PlatformEventKind::Close));
    EXPECT_EQ(quitRequested, 1);
}

// The arguments are joined with single spaces before the outer quotes are removed, so an unquoted
// path with a space in it still arrives whole.
TEST(CommandLine, DesignPath)
{
    const struct {
        std::vector<std::string> args;
        std::string path;
        const char* why;
    } cases[] = {
        {{}, "", "no argument"},
        {{"x"}, "", "one character opens nothing"},
        {{"\"/tmp/a b.asc\""}, "/tmp/a b.asc", "one pair of quotes removed"},
        {{"/tmp/a", "b.asc"}, "/tmp/a b.asc", "the whole text is one path"},
        {{"\"\""}, "", "empty quotes"},
        {{std::string(300, 'p')}, std::string(300, 'p'), "held whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> storage {"lapizor"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        // The pointers are taken only once storage is complete, because growing the vector could
        // move its strings. The first entry is the program's name and never becomes part of the
        // path.
        std::vector<char*> argv;
        for (std::string& s : storage)
            argv.push_back(s.data());
        EXPECT_EQ(commandLineDesignPath(int(argv.size()), argv.data()), c.path);
    }
}

// Both arguments are microseconds, the pass's start and the present: from 1000 to 3000, 2000 are
// used and 8000 remain. A pass of 10000 or more gets 0, not a negative sleep.
TEST(FramePacing, SleepsTheRestOfTenMillisecondsAndNeverLonger)
{
    EXPECT_EQ(passSleepMicroseconds(1000, 3000), 8000);
    EXPECT_EQ(passSleepMicroseconds(1000, 11000), 0);
    EXPECT_EQ(passSleepMicroseconds(1000, 50000), 0);
    // A counter that went backwards (or wrapped) never makes the loop sleep for long.
    EXPECT_EQ(passSleepMicroseconds(int64_t(1) << 60, 0), 10000);
}

} // namespace

namespace {

TEST(WindowPlacementSettings, StoredValuesWithTheirLimitsAndBack)
{
    testing_support::TempDir dir;
    appConfig = new ConfigFile();
    appConfig->load(dir.file("config"));
    WindowPlacement p = readWindowPlacement();
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(p.maximized);
    // Both sizes are below the smallest allowed. The height comes back as 480 and not as the
    // default 600, so a small value is raised to the limit, not replaced by the default.
    appConfig->setInt("WINDOW_WIDTH", 640);
    appConfig->setInt("WINDOW_HEIGHT", 400);
    p = readWindowPlacement();
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 480);
    // The negative x must survive, as positions are not limited the way sizes are. A new
    // ConfigFile then loads the file, so the values checked come from disk and not from the first
    // object's memory.
    saveWindowPlacement({-20, 35, 1280, 720, true});
    delete appConfig;
    appConfig = new ConfigFile();
    ASSERT_TRUE(appConfig->load(dir.file("config")));
    p = readWindowPlacement();
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 35);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_TRUE(p.maximized);
    delete appConfig;
    // The global is cleared so that later tests do not find a pointer to a deleted object.
    appConfig = nullptr;
}

} // namespace

namespace {

// Unlike the tests above, this one takes the client size from a real window, so it leaves early
// where there is no display.
TEST(FirstResize, ShowingTheWindowLaysOutWithItsRealClientArea)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    resetUiMetrics();
    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    ASSERT_TRUE(window.createWindow("first-resize", 1000, 700)) << window.error();
    ASSERT_TRUE(window.createContext()) << window.error();
    window.show({0, 0, 1000, 700, false});
    sendFirstResize(window);
    EXPECT_EQ(clientWidth, 1000);
    EXPECT_EQ(clientHeight, 700);
    EXPECT_FLOAT_EQ(virtualHeight, 560);
    // The margin is 4 units at a client width of 1024 and grows in canvas units as the window
    // narrows: at 1000 it is 4.096 units, which is 5.12 pixels at both widths.
    EXPECT_FLOAT_EQ(uiMargin, 4 * 1.024f);
    // The window goes before SDL_Quit, which shuts down the video system it depends on.
    window.destroyGlWindow();
    SDL_Quit();
    resetUiMetrics();
}

} // namespace
