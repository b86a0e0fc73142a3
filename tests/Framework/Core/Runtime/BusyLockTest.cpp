/*
 * Checks BusyCriticalSection and its scoped holder BusyLock: exclusion between threads, early
 * release, waiting on a condition variable and, in debug builds, the stop when a thread takes a
 * section it already holds.
 */
#include "Framework/Code/Common/Core/BusyLock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>
#include <vector>

namespace qrn {
namespace {

TEST(BusyLock, ExcludesOtherThreads)
{
    BusyCriticalSection section;
    long counter = 0; // plain: only the lock keeps the increments whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Held for one increment at a time, so the threads interleave; a lost update would
                // leave the total below 4 * 20000.
                BusyLock lock(section);
                counter = counter + 1;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counter, 80000);
}

// Whether another thread could take the section right now.
bool FreeForOthers(BusyCriticalSection& section)
{
    bool taken = false;
    // The attempt needs its own thread, since the caller may hold the section and taking it again
    // is an error. join() comes before taken is read.
    std::thread([&] {
        taken = section.try_lock();
        if (taken)
            section.unlock();
    }).join();
    return taken;
}

TEST(BusyLock, EarlyReleaseFreesTheSectionOnce)
{
    BusyCriticalSection section;
    {
        BusyLock lock(section);
        EXPECT_FALSE(FreeForOthers(section));
        lock.Release();
        EXPECT_TRUE(FreeForOthers(section));
        lock.Release(); // holds nothing any more: no second unlock
        // If the repeated Release had unlocked again, the count of locks and unlocks would be off
        // here. At the end of the scope only this second lock has anything to free.
        BusyLock again(section);
        EXPECT_FALSE(FreeForOthers(section));
    }
    EXPECT_TRUE(FreeForOthers(section));
    BusyLock none(static_cast<BusyCriticalSection*>(nullptr));
    none.Release();
    EXPECT_TRUE(FreeForOthers(section));
}

TEST(BusyLock, WaitsOnAConditionWithoutHoldingTheSection)
{
    BusyCriticalSection section;
    std::condition_variable_any wake;
    bool ready = false;
    std::thread producer([&] {
        BusyLock lock(section);
        ready = true;
        wake.notify_all();
    });
    {
        std::unique_lock<BusyCriticalSection> lock(section);
        // wait() unlocks the section while sleeping, which lets the producer in, and holds it
        // again on return. The predicate covers a producer that finished before the wait began.
        wake.wait(lock, [&] { return ready; });
        EXPECT_TRUE(ready);
    }
    producer.join();
}

#ifndef NDEBUG
TEST(BusyLockDeathTest, TakingAHeldSectionAgainStops)
{
    BusyCriticalSection section;
    EXPECT_DEATH(
        {
            BusyLock outer(section);
            BusyLock inner(section);
        },
        "taken again");
}
#endif

} // namespace
} // namespace qrn
