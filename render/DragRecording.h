#pragma once
// The render panel's drag recording without the panel: arming, the sampler thread that notes
// the two view angles at a fixed rate while the pointer is down, and its end. No GL.
//
// How the panel uses it: "Record Animation" calls arm(); a press on the image calls
// startRecording() with the panel's two angle atomics (and starts the usual rotation drag);
// the release calls stopRecording() and, when it returns true, offers the save dialog with
// samples(); a pointer lost without a release calls abandonRecording(). Everything but the
// sampler runs on the UI thread.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// One sample of a recorded drag: the view angles (degrees) and the seconds since the previous
// sample.
struct RecordingSample {
    float angleXDeg = 0;
    float angleYDeg = 0;
    float seconds = 0;
};

// The clock the sampler reads and its pause between readings; the program's is the platform
// clock (readClockCounter, readClockFrequency) and real sleeps; tests replace it.
class RecordingClock {
public:
    virtual ~RecordingClock() = default;
    virtual int64_t counter() = 0;
    virtual int64_t frequency() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
};

RecordingClock& platformRecordingClock();

// RENDERVIEW_RECORDING_FPS as used: at least 1 sample a second (0 would divide by zero).
int recordingRate(int configuredFps);

class DragRecording {
public:
    DragRecording(RecordingClock& clock, int configuredFps);
    ~DragRecording();
    DragRecording(const DragRecording&) = delete;
    DragRecording& operator=(const DragRecording&) = delete;

    int rate() const { return rate_; }
    // Arms the next press on the image; pressing again while armed keeps it armed. Refused while
    // a recording runs.
    void arm();
    bool armed() const { return armed_.load(std::memory_order_acquire); }
    bool recording() const { return recording_.load(std::memory_order_acquire); }

    // A press on the image: starts the sampler only when armed and not recording yet, so a
    // second pointer's press starts no second sampler on the same samples.
    bool startRecording(const std::atomic<float>& angleXDeg, const std::atomic<float>& angleYDeg);
    // The release: ends the sampler and waits (10 ms steps) until it has cleared the armed flag.
    // True when a recording was running; samples() then holds it.
    bool stopRecording();
    // The pointer went away without a release: the recording ends and its samples are dropped.
    void abandonRecording();

    // Read only on the UI thread, after stopRecording.
    const std::vector<RecordingSample>& samples() const { return samples_; }

    // The sampler's loop: empties the samples, then appends one as soon as 1 / rate seconds
    // have passed since the previous one (the first 0.9 / rate seconds after the start), until
    // the recording flag is cleared; clears the armed flag last.
    void recordingSamplerThread(const std::atomic<float>& angleXDeg, const std::atomic<float>& angleYDeg);

private:
    void joinSampler();

    RecordingClock& clock_;
    const int rate_;
    std::atomic<bool> armed_ {false};
    std::atomic<bool> recording_ {false};
    std::vector<RecordingSample> samples_;
    std::thread sampler_;
};
