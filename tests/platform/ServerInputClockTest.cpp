// Input stamps of the window system turned into the program's ticks: the time between two inputs
// is the window system's, whenever they were pulled.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ServerInputClock.h"

namespace {

struct Input {
    uint32_t serverMs, pulledMs, expectedTicks;
};

TEST(ServerInputClock, KeepsTheWindowSystemsIntervalsAndNeverStampsAfterThePull)
{
    const struct {
        const char* why;
        std::vector<Input> inputs;
    } cases[] = {
        {"a prompt pull, then two presses 60 ms apart pulled together half a second late",
         {{5000, 9000, 9000}, {5100, 9600, 9100}, {5160, 9600, 9160}}},
        {"a quicker pull lowers the offset", {{5000, 9050, 9050}, {5100, 9110, 9110}, {5150, 9160, 9160}}},
        {"a late first pull: the interval to a prompt one shrinks, never grows",
         {{5000, 9500, 9500}, {5600, 9601, 9601}}},
        {"across the wrap of both clocks", {{0xFFFFFFF0u, 20, 20}, {0x10, 60, 52}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ServerInputClock clock;
        for (const Input& input : c.inputs) {
            const uint32_t ticks = clock.ticksOf(input.serverMs, input.pulledMs);
            EXPECT_EQ(ticks, input.expectedTicks);
            EXPECT_LE(int32_t(ticks - input.pulledMs), 0) << "a stamp after its own pull";
        }
    }
}

} // namespace
