/*
 * Appends a word and a wall-clock time to a log file that is opened on first use. Events pass
 * through logFrameEvent, which picks the word by kind and hands it to logFrameLine, where the
 * opening, timing and flushing happen. The file handle and its opened flag are shared by all calls
 * without a lock.
 */
#include "platform/FrameLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

FILE* frameLog = nullptr;
// Records that opening was tried, not that it worked: with the variable unset or the open failed,
// later calls return early and never try again.
bool frameLogOpened = false;

} // namespace

const char* frameLogWord(PlatformEventKind kind)
{
    switch (kind) {
    case PlatformEventKind::None: return "other";
    case PlatformEventKind::Close: return "close";
    case PlatformEventKind::Resized: return "resize";
    case PlatformEventKind::FocusLost: return "focusout";
    case PlatformEventKind::MouseDown: return "down";
    case PlatformEventKind::MouseUp: return "up";
    case PlatformEventKind::MouseMove: return "move";
    case PlatformEventKind::Wheel: return "wheel";
    case PlatformEventKind::TouchDown: return "touchdown";
    case PlatformEventKind::TouchMove: return "touchmove";
    case PlatformEventKind::TouchUp: return "touchup";
    case PlatformEventKind::KeyDown: return "key";
    case PlatformEventKind::KeyUp: return "keyup";
    case PlatformEventKind::Text: return "text";
    case PlatformEventKind::Wake: return "wake";
    case PlatformEventKind::PointerEntered: return "enter";
    case PlatformEventKind::PointerLeft: return "leave";
    case PlatformEventKind::FocusGained: return "focusin";
    case PlatformEventKind::Exposed: return "expose";
    case PlatformEventKind::Shown: return "shown";
    case PlatformEventKind::Hidden: return "hidden";
    case PlatformEventKind::WindowChanged: return "window";
    }
    // Reached only by a value outside the listed kinds; the switch has no default, so compilers
    // can warn when a new kind lacks a word.
    return "other";
}

void logFrameLine(const char* what)
{
    if (!frameLogOpened) {
        frameLogOpened = true;
        if (const char* path = std::getenv(FRAME_LOG_ENV); path && path[0])
            frameLog = std::fopen(path, "w");
    }
    if (!frameLog)
        return;
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::fprintf(frameLog, "%s %lld\n", what, static_cast<long long>(us.count()));
    std::fflush(frameLog);
}

void logFrameEvent(PlatformEventKind kind) { logFrameLine(frameLogWord(kind)); }
