#pragma once
// The window system stamps each input event with its own millisecond clock when the input
// happens; SDL stamps the event with its tick when it pulls it from the connection, which a slow
// frame can put long after the input, and two presses pulled in one go get one tick. The window
// system's stamps keep the time between two presses as the user made them. ServerInputClock turns
// them into ticks of platformTicksMs(): an event is pulled no earlier than it happened, so the
// smallest (pull tick - server stamp) seen so far is the offset between the two clocks, give or
// take the quickest pull's delay. Both clocks wrap after about 49 days; the arithmetic is modular.
#include <cstdint>

class ServerInputClock {
public:
    // The tick at which an input event stamped serverMs by the window system happened, the event
    // having been pulled at pulledTicksMs. Never later than pulledTicksMs.
    uint32_t ticksOf(uint32_t serverMs, uint32_t pulledTicksMs);

private:
    bool known_ = false;
    uint32_t offsetMs_ = 0; // ticks minus server milliseconds, modulo 2^32
};
