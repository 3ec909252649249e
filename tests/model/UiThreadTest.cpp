// The UI thread check and the scoped locks: a lock is never left taken, whatever way a scope
// ends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/model/Design.h"
#include "core/model/UiThread.h"

namespace {

TEST(UiThread, IsTheThreadThatRunsMain)
{
    EXPECT_TRUE(onUiThread());
    bool worker = true;
    std::thread([&] { worker = onUiThread(); }).join();
    EXPECT_FALSE(worker);
}

// Whether another thread could take the lock now.
bool freeForOtherThreads(Mutex& m)
{
    bool taken = false;
    std::thread([&] {
        taken = m.section.try_lock();
        if (taken)
            m.section.unlock();
    }).join();
    return taken;
}

TEST(DesignAndScratchGuard, HoldsBothAndReleasesBothOnAnException)
{
    Design design;
    try {
        DesignAndScratchGuard guard(design);
        EXPECT_EQ(&guard.scratch(), design.scratch.get()) << "the scratch is made when missing";
        EXPECT_FALSE(freeForOtherThreads(design.lock));
        EXPECT_FALSE(freeForOtherThreads(design.scratch->lock));
        throw std::runtime_error("between lock and unlock");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(freeForOtherThreads(design.lock));
    EXPECT_TRUE(freeForOtherThreads(design.scratch->lock));
}

} // namespace
