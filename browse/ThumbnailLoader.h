#pragma once
// The background loader of the browsers' thumbnails: at most one thread, stopped by a flag it
// polls and awaited through the flag it clears as its very last step.
//
//   start    stops a running thread (and waits for it), clears the stop flag, sets the running
//            flag, then runs the job on a new thread; the job polls stopRequested between rows
//   stop     sets the stop flag, waits in 10 ms steps until the running flag is clear
//   request  sets the stop flag only (a dialog that closes does not wait)
// The owner stops the thread before it changes what the job reads (its rows, its index) and in
// its destructor; the destructor here stops it too. Start and stop: UI thread.
#include <atomic>
#include <functional>
#include <thread>

class ThumbnailLoader {
public:
    ThumbnailLoader() = default;
    ~ThumbnailLoader() { stop(); }
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void start(std::function<void()> job);
    void stop();
    void requestStop() { stopRequested = true; }
    bool running() const { return threadRunning; }
    // Threads started so far, and the most that ever ran at once (tests check it stays 1).
    int startCount() const { return starts_; }
    int mostAtOnce() const { return peak_; }

    std::atomic<bool> stopRequested {false};
    std::atomic<bool> threadRunning {false};

private:
    std::thread thread_;
    int starts_ = 0;
    std::atomic<int> active_ {0}, peak_ {0};
};
