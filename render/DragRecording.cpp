#include "render/DragRecording.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"

namespace {

class PlatformRecordingClock : public RecordingClock {
public:
    int64_t counter() override { return readClockCounter(); }
    int64_t frequency() override { return readClockFrequency(); }
    void sleepMilliseconds(int milliseconds) override { sleepMicroseconds(int64_t(milliseconds) * 1000); }
};

} // namespace

RecordingClock& platformRecordingClock()
{
    static PlatformRecordingClock clock;
    return clock;
}

int recordingRate(int configuredFps) { return std::max(1, configuredFps); }

DragRecording::DragRecording(RecordingClock& clock, int configuredFps)
    : clock_(clock), rate_(recordingRate(configuredFps))
{
}

DragRecording::~DragRecording()
{
    recording_.store(false, std::memory_order_release);
    joinSampler();
}

void DragRecording::arm()
{
    if (!recording())
        armed_.store(true, std::memory_order_release);
}

bool DragRecording::startRecording(const std::atomic<float>& angleXDeg, const std::atomic<float>& angleYDeg)
{
    if (!armed() || recording())
        return false;
    // A sampler that ended still has to be joined before the next one takes the samples.
    joinSampler();
    recording_.store(true, std::memory_order_release);
    sampler_ = std::thread([this, &angleXDeg, &angleYDeg] { recordingSamplerThread(angleXDeg, angleYDeg); });
    return true;
}

bool DragRecording::stopRecording()
{
    if (!recording())
        return false;
    recording_.store(false, std::memory_order_release);
    // The samples belong to the sampler until it clears the armed flag (release, acquire).
    while (armed())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    joinSampler();
    return true;
}

void DragRecording::abandonRecording()
{
    if (stopRecording())
        samples_.clear();
}

void DragRecording::joinSampler()
{
    if (sampler_.joinable())
        sampler_.join();
}

void DragRecording::recordingSamplerThread(const std::atomic<float>& angleXDeg, const std::atomic<float>& angleYDeg)
{
    samples_.clear();
    const int64_t frequency = clock_.frequency();
    const int64_t start = clock_.counter();
    auto nowMicroseconds = [&] { return ticksToMicroseconds(clock_.counter() - start, frequency); };
    // Dated back by a tenth of the interval, so the first sample falls 0.9 / rate s after the
    // press.
    int64_t reference = nowMicroseconds() - 100000 / rate_;
    while (recording_.load(std::memory_order_acquire)) {
        const int64_t now = nowMicroseconds();
        const int64_t elapsed = now - reference;
        // elapsed >= 1 / rate seconds, without rounding the interval.
        if (elapsed * rate_ >= 1000000) {
            samples_.push_back({angleXDeg.load(std::memory_order_relaxed), angleYDeg.load(std::memory_order_relaxed),
                                static_cast<float>(static_cast<double>(elapsed) / 1e6)});
            reference = now;
            continue;
        }
        clock_.sleepMilliseconds(1);
    }
    armed_.store(false, std::memory_order_release);
}
