// Whether a pass of the frame loop draws, without a window: only when the screen may have
// changed, and frames asked for hold until a draw begins after their deadline.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "platform/FrameLog.h"

#include <iterator>
#include <set>
#include <string>

namespace {

TEST(FramePassDecision, APassDrawsOnlyWhenTheScreenMayHaveChanged)
{
    struct Case {
        const char* what;
        FramePassState state;
        bool draws;
    } cases[] = {
        {"nothing: the pass waits", {false, -1, 5.0, false, false, false}, false},
        {"an event", {true, -1, 5.0, false, false, false}, true},
        {"frames asked for beyond the last draw's start", {false, 5.05, 5.0, false, false, false}, true},
        {"the next frame asked for by a draw, however long the draw took",
         {false, 5.37, 5.0, false, false, false},
         true},
        {"a deadline a draw has begun after", {false, 5.05, 5.06, false, false, false}, false},
        {"a deadline exactly at the last draw's start", {false, 5.0, 5.0, false, false, false}, false},
        {"the first pass of all: nothing asked, nothing drawn", {false, -1, -1, false, false, false}, false},
        {"the skin to load", {false, -1, 5.0, true, false, false}, true},
        {"the update banner to make room for", {false, -1, 5.0, false, true, false}, true},
        {"a shell request to take", {false, -1, 5.0, false, false, true}, true},
        {"a frame asked for later, due", {false, -1, 5.0, false, false, false, 5.1, 5.1}, true},
        {"a frame asked for later, not yet due", {false, -1, 5.0, false, false, false, 5.1, 5.09}, false},
        {"the settling pass after an event", {false, -1, 5.0, false, false, false, -1, 5.01, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(passDraws(c.state), c.draws);
    }
}

// The wait of a pass that does not draw ends by the frame asked for later.
TEST(FramePassDecision, AnIdlePassWaitsNoLongerThanTheFrameAskedForLater)
{
    struct Case {
        const char* what;
        double dueAt, now;
        int waitMs;
    } cases[] = {
        {"none asked: the idle wait", -1, 5.0, IDLE_WAIT_MS},
        {"due in 31.25 ms: the whole milliseconds that cover it", 5.03125, 5.0, 32},
        {"due in 0.2 ms: at least 1 ms", 5.0002, 5.0, 1},
        {"due in 2 s: no longer than the idle wait", 7.0, 5.0, IDLE_WAIT_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePassState state;
        state.frameDueAt = c.dueAt;
        state.now = c.now;
        EXPECT_EQ(idleWaitMilliseconds(state), c.waitMs);
    }
}

// The frame log names every event the loop takes, each kind by a word of its own, so that a
// script can match every frame with what asked for it: the input it sent, what the window system
// told (a pointer crossing the window's edge, the focus, an exposure), a thread's wake.
TEST(FramePassDecision, TheFrameLogNamesEveryKindOfEventByAWordOfItsOwn)
{
    const struct {
        PlatformEventKind kind;
        const char* word;
    } cases[] = {
        {PlatformEventKind::None, "other"},          {PlatformEventKind::Close, "close"},
        {PlatformEventKind::Resized, "resize"},      {PlatformEventKind::FocusLost, "focusout"},
        {PlatformEventKind::MouseDown, "down"},      {PlatformEventKind::MouseUp, "up"},
        {PlatformEventKind::MouseMove, "move"},      {PlatformEventKind::Wheel, "wheel"},
        {PlatformEventKind::TouchDown, "touchdown"}, {PlatformEventKind::TouchMove, "touchmove"},
        {PlatformEventKind::TouchUp, "touchup"},     {PlatformEventKind::KeyDown, "key"},
        {PlatformEventKind::KeyUp, "keyup"},         {PlatformEventKind::Text, "text"},
        {PlatformEventKind::Wake, "wake"},           {PlatformEventKind::PointerEntered, "enter"},
        {PlatformEventKind::PointerLeft, "leave"},   {PlatformEventKind::FocusGained, "focusin"},
        {PlatformEventKind::Exposed, "expose"},      {PlatformEventKind::Shown, "shown"},
        {PlatformEventKind::Hidden, "hidden"},       {PlatformEventKind::WindowChanged, "window"},
    };
    // The table holds every kind: the last one is the last of the enumeration.
    ASSERT_EQ(int(std::size(cases)), int(PlatformEventKind::WindowChanged) + 1);
    std::set<std::string> words;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_STREQ(frameLogWord(c.kind), c.word);
        EXPECT_TRUE(words.insert(frameLogWord(c.kind)).second) << "a word two kinds share";
    }
    EXPECT_EQ(words.count("swap"), 0u) << "the frame's own word";
}

} // namespace
