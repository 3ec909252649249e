#pragma once
// The lock of the data that threads share (a design and its scratch, a browser's rows, the
// render panel's values): a re-entrant lock taken and released explicitly. Where a thread waits
// for a signal (the frame loop's wake, the ray-trace engine's queue), a std::mutex with a
// condition variable serves instead.
// The thread that holds it may take it again; every take must be matched by a release.
// There is no try-lock and no time-out.
#include <atomic>
#include <cstdint>
#include <mutex>

struct Mutex {
    std::recursive_mutex section;
    // Diagnosis only, never read for decisions; atomic because they are written outside the
    // critical section by unlock while another thread may be taking the lock.
    std::atomic<int32_t> owner {0};  // id of the thread that last took the lock
    std::atomic<uint8_t> locked {0}; // 1 while held
    uint8_t initialised = 0;         // 1 between init and destroy

    void init();
    void lock();
    void unlock();
    // Harmless when called twice.
    void destroy();
};

// Holds a Mutex for a scope.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : mutex_(m) { mutex_.lock(); }
    ~MutexGuard() { mutex_.unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& mutex_;
};

// A small numeric id of the calling thread (never 0).
int32_t currentThreadId();
