#pragma once
// A manual-reset event: stays signalled from set() until reset(); every waiter wakes.
#include <chrono>
#include <condition_variable>
#include <mutex>

class ManualResetEvent {
public:
    void set()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    void reset()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signalled_ = false;
    }
    void wait()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [this] { return signalled_; });
    }
    // Returns whether the event is signalled, after at most the given time.
    bool waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, timeout, [this] { return signalled_; });
    }
    bool isSet()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return signalled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
