// Starting the window's video: a start that no display took fails with a reason rather than
// running on a driver whose windows are on no screen. Input events: stamped when the window system
// saw them, not when they were pulled.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/GlWindow.h"
#include "tests/support/TestEnvironment.h"

// Last: the X headers it brings define names (None, Status) that the headers above use.
#include <SDL_syswm.h>

namespace {

// An X display number that no server on this machine answers (no socket, no lock file).
std::string deadDisplay()
{
    for (int n = 900; n < 1000; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
            !std::filesystem::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
    return ":999";
}

TEST(GlWindowVideo, WithoutADisplayTheStartFailsInsteadOfRunningUnseen)
{
    const std::string display = deadDisplay();
    testing_support::ScopedEnv x("DISPLAY", display.c_str());
    testing_support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing_support::ScopedEnv asked("SDL_VIDEODRIVER", nullptr);
    GlWindow window;
    const bool started = window.initVideo();
    const std::string driver = started && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_Quit();
    EXPECT_FALSE(started) << "the start took the " << driver << " driver, with no screen";
    EXPECT_FALSE(window.error().empty());
}

TEST(GlWindowVideo, AScreenlessDriverAskedForIsKept)
{
    testing_support::ScopedEnv asked("SDL_VIDEODRIVER", "offscreen");
    GlWindow window;
    const bool started = window.initVideo();
    const std::string driver = started && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_Quit();
    EXPECT_TRUE(started) << window.error();
    EXPECT_EQ(driver, "offscreen");
}

// The window system's message for an X input event stamped serverMs, pushed as SDL queues it.
void pushMessage(int xType, uint32_t serverMs, bool sentByAClient = false)
{
    SDL_SysWMmsg message {};
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event.type = xType;
    if (xType == KeyPress)
        message.msg.x11.event.xkey.time = serverMs;
    else
        message.msg.x11.event.xbutton.time = serverMs;
    message.msg.x11.event.xbutton.button = Button1;
    message.msg.x11.event.xany.send_event = sentByAClient;
    SDL_Event ev {};
    ev.type = SDL_SYSWMEVENT;
    ev.syswm.msg = &message;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

void pushLeftPress()
{
    SDL_Event ev {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 10;
    ev.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

TEST(GlWindowVideo, PressesPulledInOneGoKeepTheTimeBetweenThemThatTheWindowSystemSaw)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("the window system's messages need a display");
    testing_support::ScopedEnv asked("SDL_VIDEODRIVER", "x11");
    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<PlatformEvent> presses;
    PlatformEvent event;
    auto takeAll = [&] {
        while (window.pollEvent(event))
            if (event.kind == PlatformEventKind::MouseDown)
                presses.push_back(event);
    };
    // A press taken at once, then, while a slow frame holds the loop, two presses 10 and 70 ms
    // after it, a press behind a key's message and a press with no message, all taken together.
    pushMessage(ButtonPress, 70000);
    pushLeftPress();
    takeAll();
    SDL_Delay(200);
    pushMessage(ButtonPress, 70010);
    pushLeftPress();
    pushMessage(ButtonPress, 70070);
    pushLeftPress();
    pushMessage(KeyPress, 70080);
    pushLeftPress();
    pushLeftPress();
    pushMessage(ButtonPress, 0, true); // sent by another client: no time of the server's
    pushLeftPress();
    takeAll();
    const uint32_t now = SDL_GetTicks();
    SDL_Quit();
    ASSERT_EQ(presses.size(), 6u) << "each press once, no message taken as an event";
    EXPECT_EQ(presses[1].timestampMs - presses[0].timestampMs, 10u);
    EXPECT_EQ(presses[2].timestampMs - presses[1].timestampMs, 60u);
    for (const PlatformEvent& press : presses)
        EXPECT_LE(int32_t(press.timestampMs - now), 0) << "a press stamped after it was taken";
    // The last two have no message of theirs: SDL's stamps, taken when they were queued, at least
    // 200 ms after the first press.
    EXPECT_GE(int32_t(presses[3].timestampMs - presses[0].timestampMs), 200);
    EXPECT_GE(int32_t(presses[4].timestampMs - presses[3].timestampMs), 0);
    EXPECT_GE(int32_t(presses[5].timestampMs - presses[4].timestampMs), 0) << "a sent event's time taken";
}

// The names of the process's threads, as the kernel has them.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

// Mesa's exit handler joins its shader disk cache's thread after main returns, and on a loaded
// machine that join could hang an exit whose work was done: the window's driver starts no such
// thread.
TEST(GlWindowVideo, TheDriverStartsNoDiskCacheThreadForTheExitToJoin)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("a GL context needs a display");
    testing_support::ScopedEnv asked("SDL_VIDEODRIVER", "x11");
    GlWindow window;
    ASSERT_TRUE(window.initVideo()) << window.error();
    ASSERT_TRUE(window.createWindow("threads", 64, 64)) << window.error();
    ASSERT_TRUE(window.createContext()) << window.error();
    const std::vector<std::string> names = threadNames();
    window.destroyGlWindow();
    SDL_Quit();
    // Mesa names a queue's thread "PROCESS:QUEUE" ("lapizor:disk$0"), cut to 15 characters.
    for (const std::string& name : names)
        EXPECT_EQ(name.find(':'), std::string::npos) << "the driver's queue thread " << name;
}

} // namespace
