#include "platform/FrameWake.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// SDL_RegisterEvents is safe from any thread and hands out a type once; (Uint32)-1 when SDL has
// no types left, and then nothing is ever pushed.
Uint32 wakeType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Set from the push until the loop takes the event.
std::atomic<bool> wakeQueued {false};
std::atomic<unsigned long> wakesPushed {0};

// What the pacing sleep waits on; never destroyed, so that a thread waking the loop at exit
// finds it.
struct WakeSignal {
    std::mutex mutex;
    std::condition_variable queued;
};

WakeSignal& wakeSignal()
{
    static WakeSignal* const signal = new WakeSignal;
    return *signal;
}

} // namespace

void wakeFrameLoop()
{
    const Uint32 type = wakeType();
    if (type == Uint32(-1) || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    // Queued already: one wake is enough. The flag alone is not trusted: a flush of SDL's queue
    // (its end and a new start) would leave it set with no wake to take.
    if (wakeQueued.exchange(true) && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0)
        return;
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    if (SDL_PushEvent(&event) == 1) {
        ++wakesPushed;
        WakeSignal& signal = wakeSignal();
        {
            std::lock_guard<std::mutex> guard(signal.mutex);
        }
        signal.queued.notify_all();
        return;
    }
    // Filtered, a full queue or events stopped: the next wake tries again.
    wakeQueued.store(false);
}

bool takeFrameWake(unsigned sdlType)
{
    const Uint32 type = wakeType();
    if (type == Uint32(-1) || sdlType != type)
        return false;
    wakeQueued.store(false);
    return true;
}

void sleepUnlessWoken(long long microseconds)
{
    if (microseconds <= 0)
        return;
    WakeSignal& signal = wakeSignal();
    std::unique_lock<std::mutex> guard(signal.mutex);
    signal.queued.wait_for(guard, std::chrono::microseconds(microseconds), [] { return wakeQueued.load(); });
}

unsigned long frameWakesPushed() { return wakesPushed.load(); }
