// The text clipboard through the window system (needs a display).
#include <SDL.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/Clipboard.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(Clipboard, RoundTripAndNothingWithoutVideo)
{
    // This must run before video is started below, since it expects null for want of a video
    // subsystem.
    EXPECT_EQ(getClipboardText(), nullptr) << "no video subsystem yet";
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    setClipboardText("Lapizor 1.25 x");
    const char* text = getClipboardText();
    // Stops the test on null, so that the comparison below has a text to read. Video is shut down
    // only after that comparison.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Lapizor 1.25 x");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
