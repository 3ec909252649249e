/*
 * Numbers threads on demand and wraps a recursive lock, noting who took it last.
 */
#include "core/model/Mutex.h"

#include <atomic>

int32_t currentThreadId()
{
    // Ids count up from 1, so the 0 that init stores matches no thread.
    static std::atomic<int32_t> next {1};
    thread_local int32_t id = next.fetch_add(1);
    return id;
}

void Mutex::init()
{
    owner = 0;
    locked = 0;
    initialised = 1;
}

void Mutex::lock()
{
    int32_t id = currentThreadId();
    section.lock();
    owner = id;
    locked = 1;
}

void Mutex::unlock()
{
    section.unlock();
    locked = 0;
}

void Mutex::destroy()
{
    if (!initialised)
        return;
    initialised = 0;
}
