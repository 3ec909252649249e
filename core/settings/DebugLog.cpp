/*
 * Formats a message into a fixed stack buffer, cut at 1023 characters, and passes it to the sink
 * held in an atomic pointer, swappable while other threads log.
 */
#include "core/settings/DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void writeToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

std::atomic<DebugLogSink> currentSink {&writeToStderr};

} // namespace

void debugLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    currentSink.load()(line);
}

DebugLogSink setDebugLogSink(DebugLogSink sink) { return currentSink.exchange(sink ? sink : &writeToStderr); }
