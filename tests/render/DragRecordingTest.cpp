#include "render/DragRecording.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/WaitFor.h"

namespace {

// A clock that moves only when the sampler sleeps, by the time it asked for, up to an end; the
// X angle follows it in milliseconds, so each sample tells when it was taken.
class SteppingClock : public RecordingClock {
public:
    SteppingClock(int64_t endMicroseconds, std::atomic<float>& angleXDeg) : end_(endMicroseconds), angle_(angleXDeg) { }
    int64_t counter() override { return now_.load(); }
    int64_t frequency() override { return 1000000; }
    void sleepMilliseconds(int milliseconds) override
    {
        if (now_.load() >= end_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        now_ += int64_t(milliseconds) * 1000;
        angle_.store(static_cast<float>(now_.load() / 1000));
    }
    ::testing::AssertionResult waitForEnd() const
    {
        return testing_support::waitFor([&] { return now_.load() >= end_; }, "the sampler to reach the drag's end");
    }

private:
    const int64_t end_;
    std::atomic<int64_t> now_ {0};
    std::atomic<float>& angle_;
};

struct SamplingCase {
    int configuredFps;
    int64_t dragMicroseconds;
    std::vector<float> sampleTimesMs; // when each sample was taken
    float intervalSeconds;            // the seconds of every sample
};

class Sampling : public ::testing::TestWithParam<SamplingCase> { };

} // namespace

// The first sample 0.9 / f s after the press, then one each 1 / f s; f is at least 1.
TEST_P(Sampling, FirstSampleAtNineTenthsThenEachInterval)
{
    const SamplingCase& c = GetParam();
    std::atomic<float> angleX {0}, angleY {7.5f};
    SteppingClock clock(c.dragMicroseconds, angleX);
    DragRecording recording(clock, c.configuredFps);
    recording.arm();
    ASSERT_TRUE(recording.startRecording(angleX, angleY));
    ASSERT_TRUE(clock.waitForEnd());
    ASSERT_TRUE(recording.stopRecording());
    EXPECT_FALSE(recording.armed());
    EXPECT_FALSE(recording.recording());
    std::vector<float> times;
    for (const RecordingSample& sample : recording.samples()) {
        times.push_back(sample.angleXDeg);
        EXPECT_EQ(sample.angleYDeg, 7.5f);
        EXPECT_NEAR(sample.seconds, c.intervalSeconds, 1e-6);
    }
    EXPECT_EQ(times, c.sampleTimesMs);
}

INSTANTIATE_TEST_SUITE_P(DragRecording, Sampling,
                         ::testing::Values(SamplingCase {20, 300000, {45, 95, 145, 195, 245, 295}, 0.05f},
                                           SamplingCase {20, 30000, {}, 0.05f}, // released within 0.9 / f
                                           SamplingCase {0, 2500000, {900, 1900}, 1.0f},
                                           SamplingCase {-4, 1000000, {900}, 1.0f}));

// A second pointer's press while recording starts no second sampler; the button does not arm
// while recording.
TEST(DragRecording, SecondPressStartsNoSecondSampler)
{
    std::atomic<float> angleX {0}, angleY {0};
    SteppingClock clock(200000, angleX);
    DragRecording recording(clock, 20);
    std::atomic<float> otherX {0}, otherY {0};
    EXPECT_FALSE(recording.startRecording(angleX, angleY)) << "not armed";
    recording.arm();
    recording.arm();
    ASSERT_TRUE(recording.startRecording(angleX, angleY));
    EXPECT_FALSE(recording.startRecording(otherX, otherY));
    recording.arm();
    ASSERT_TRUE(clock.waitForEnd());
    ASSERT_TRUE(recording.stopRecording());
    EXPECT_FALSE(recording.armed()) << "the press during the recording left it unarmed";
    EXPECT_EQ(recording.samples().size(), 4u);
    EXPECT_FALSE(recording.stopRecording()) << "a second release";
}

// A recording whose pointer went away without a release ends with no samples.
TEST(DragRecording, LostPointerDropsTheSamples)
{
    std::atomic<float> angleX {0}, angleY {0};
    SteppingClock clock(500000, angleX);
    DragRecording recording(clock, 20);
    recording.arm();
    ASSERT_TRUE(recording.startRecording(angleX, angleY));
    ASSERT_TRUE(clock.waitForEnd());
    recording.abandonRecording();
    EXPECT_TRUE(recording.samples().empty());
    EXPECT_FALSE(recording.armed());
    EXPECT_FALSE(recording.recording());
}

namespace {

// The platform clock, watched: it counts its readings and keeps the first and the last, so that
// the test ends the drag once the sampler itself has seen 0.3 s pass, however slow the machine.
class WatchedPlatformClock final : public RecordingClock {
public:
    int64_t counter() override
    {
        const int64_t now = platformRecordingClock().counter();
        int64_t unset = -1;
        first_.compare_exchange_strong(unset, now);
        last_.store(now);
        ++reads_;
        return now;
    }
    int64_t frequency() override { return platformRecordingClock().frequency(); }
    void sleepMilliseconds(int milliseconds) override { platformRecordingClock().sleepMilliseconds(milliseconds); }

    double secondsSeen() const
    {
        return first_.load() < 0 ? 0
                                 : double(last_.load() - first_.load()) / double(platformRecordingClock().frequency());
    }
    int64_t reads() const { return reads_.load(); }

private:
    std::atomic<int64_t> first_ {-1}, last_ {0}, reads_ {0};
};

} // namespace

// The platform clock: a real drag of 0.3 s at 20 a second gives samples at least 0.05 s apart.
TEST(DragRecording, PlatformClockSamplesInRealTime)
{
    std::atomic<float> angleX {1}, angleY {2};
    WatchedPlatformClock clock;
    DragRecording recording(clock, 20);
    recording.arm();
    ASSERT_TRUE(recording.startRecording(angleX, angleY));
    ASSERT_TRUE(testing_support::waitFor([&] { return clock.secondsSeen() >= 0.3; }, "the sampler to see 0.3 s pass"));
    const int64_t seen = clock.reads();
    // A reading after the one that saw 0.3 s: the sample due then has been taken.
    ASSERT_TRUE(testing_support::waitFor([&] { return clock.reads() >= seen + 2; }, "the sampler's next readings"));
    ASSERT_TRUE(recording.stopRecording());
    ASSERT_GE(recording.samples().size(), 1u);
    for (const RecordingSample& sample : recording.samples())
        EXPECT_GE(sample.seconds, 0.05f);
}
