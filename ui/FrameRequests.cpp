#include "ui/FrameRequests.h"

#include <atomic>

#include "ui/WidgetClock.h"

namespace {

// The deadline only ever moves later (until cleared), so a compare-and-swap loop keeps the
// latest of concurrent requests.
std::atomic<double> framesUntil {-1.0};

} // namespace

void requestFrames(double seconds)
{
    if (!(seconds > 0))
        return;
    const double until = widgetTime() + seconds;
    double seen = framesUntil.load();
    while (seen < until && !framesUntil.compare_exchange_weak(seen, until)) { }
}

bool framesRequestedAt(double now) { return framesUntil.load() > now; }

double framesRequestedUntil() { return framesUntil.load(); }

void clearFrameRequests() { framesUntil.store(-1.0); }

void requestNextFrame() { requestFrames(NEXT_FRAME_SECONDS); }
