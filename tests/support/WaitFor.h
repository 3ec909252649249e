#pragma once
// The one way a test waits for another thread: poll a condition until it holds, and when it never
// does, fail with what was waited for instead of spinning until ctest's time-out.
//
//     ASSERT_TRUE(testing_support::waitFor([&] { return !exporter.running(); }, "the writer to end"));
//
// The deadline only bounds a fault: a passing test never waits it out, so it is sized for a
// sanitizer build on two loaded cores, not for the time the work takes.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace testing_support {

// How long a test waits for a thread before it calls the wait a failure.
constexpr std::chrono::seconds THREAD_WAIT_DEADLINE {120};

// Polls `done` every millisecond until it holds: success then, or a failure naming `what` once
// `deadline` has passed without it.
template <typename Predicate>
::testing::AssertionResult waitFor(Predicate done, const std::string& what,
                                   std::chrono::milliseconds deadline = THREAD_WAIT_DEADLINE)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure()
                   << "waited " << std::chrono::duration<double>(deadline).count() << " s for " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
