// Starting the window's video: a start that no display took fails with a reason rather than
// running on a driver whose windows are on no screen.
#include <SDL.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/GlWindow.h"
#include "tests/support/TestEnvironment.h"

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

} // namespace
