#include "platform/StartTrace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* START_LOG_ENV = "LAPIZOR_START_LOG";

enum class TraceState { UNOPENED, OPEN, ENDED };
TraceState traceState = TraceState::UNOPENED;
FILE* traceFile = nullptr;

long long monotonicMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The log, opened on the first mark; null without the variable, when it cannot be opened and
// after the end.
FILE* traceLog()
{
    if (traceState == TraceState::UNOPENED) {
        traceState = TraceState::OPEN;
        if (const char* path = std::getenv(START_LOG_ENV); path && path[0])
            traceFile = std::fopen(path, "w");
        if (!traceFile)
            traceState = TraceState::ENDED;
    }
    return traceState == TraceState::OPEN ? traceFile : nullptr;
}

} // namespace

void markStartStep(const char* step)
{
    FILE* log = traceLog();
    if (!log)
        return;
    // Flushed at once: a start that hangs or crashes still shows how far it came.
    std::fprintf(log, "%s %lld\n", step, monotonicMicroseconds());
    std::fflush(log);
}

void endStartTrace()
{
    markStartStep("first-frame");
    if (traceFile)
        std::fclose(traceFile);
    traceFile = nullptr;
    traceState = TraceState::ENDED;
}
