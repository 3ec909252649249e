#include "platform/ServerInputClock.h"

uint32_t ServerInputClock::ticksOf(uint32_t serverMs, uint32_t pulledTicksMs)
{
    const uint32_t offset = pulledTicksMs - serverMs;
    // A smaller offset is a quicker pull: the clocks' true offset is at most that.
    if (!known_ || int32_t(offset - offsetMs_) < 0) {
        offsetMs_ = offset;
        known_ = true;
    }
    return serverMs + offsetMs_;
}
