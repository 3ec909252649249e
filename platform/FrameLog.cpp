#include "platform/FrameLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

FILE* frameLog = nullptr;
bool frameLogOpened = false;

} // namespace

const char* frameLogWord(PlatformEventKind kind)
{
    switch (kind) {
    case PlatformEventKind::KeyDown: return "key";
    case PlatformEventKind::KeyUp: return "keyup";
    case PlatformEventKind::Text: return "text";
    case PlatformEventKind::MouseDown: return "down";
    case PlatformEventKind::MouseUp: return "up";
    case PlatformEventKind::Wheel: return "wheel";
    case PlatformEventKind::Close: return "close";
    default: return nullptr;
    }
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

void logFrameEvent(PlatformEventKind kind)
{
    if (const char* word = frameLogWord(kind))
        logFrameLine(word);
}
