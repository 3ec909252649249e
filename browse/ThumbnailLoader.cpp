#include "browse/ThumbnailLoader.h"

#include <chrono>

void ThumbnailLoader::start(std::function<void()> job)
{
    stop();
    stopRequested = false;
    threadRunning = true;
    ++starts_;
    thread_ = std::thread([this, job = std::move(job)] {
        const int now = ++active_;
        for (int peak = peak_; now > peak && !peak_.compare_exchange_weak(peak, now);) { }
        job();
        --active_;
        threadRunning = false; // the last step: the owner may free what the job read
    });
}

void ThumbnailLoader::stop()
{
    stopRequested = true;
    while (threadRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The thread has done its last step; joining only collects it.
    if (thread_.joinable())
        thread_.join();
}
