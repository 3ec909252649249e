#include "ui/FrameRequests.h"

#include <algorithm>
#include <atomic>

#include "ui/WidgetClock.h"

namespace {

// The deadline only ever moves later (until cleared), so a compare-and-swap loop keeps the
// latest of concurrent requests.
std::atomic<double> framesUntil {-1.0};
// The one frame asked for later; negative when none. Only ever moves earlier until a pass draws.
std::atomic<double> frameDue {-1.0};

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

void clearFrameRequests()
{
    framesUntil.store(-1.0);
    frameDue.store(-1.0);
}

void requestFrameAfter(double seconds)
{
    const double due = widgetTime() + std::max(seconds, 0.0);
    double seen = frameDue.load();
    while ((seen < 0 || due < seen) && !frameDue.compare_exchange_weak(seen, due)) { }
}

double frameDueAt() { return frameDue.load(); }

void takeFrameDue() { frameDue.store(-1.0); }

void requestNextFrame() { requestFrames(NEXT_FRAME_SECONDS); }
