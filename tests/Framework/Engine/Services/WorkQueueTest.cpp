/*
 * Tests the queue that the main thread pumps, the queue with its own worker thread, and the global
 * pair that CreateWorkQueues sets up and PostToWorker and PostToMainThread feed. An exception in a
 * worker item is stored as text until the main thread collects it with CheckWorkerError, which
 * hands it to the load error hook. That text, the error flag, the hook and the queues are global,
 * so the fixture clears them around each test. Waits on other threads poll with a time limit, so a
 * defect fails a test instead of hanging it where possible.
 */
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qrn {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the predicate holds; returns whether it did.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    // The predicate is tested before the clock, so it runs at least once, and a result that
    // arrives during the last sleep still counts. It runs on the calling thread and may do work:
    // the race test pumps the main queue in it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class WorkQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string ignored;
        // Taking the stored text also removes it, so an old error cannot show up in this test.
        TakeWorkerError(ignored);
        System::ClearErrorFlag();
        SetLoadErrorHook({});
    }
    void TearDown() override
    {
        // The queues go first, so that no worker can store a new error after the clearing below.
        DestroyWorkQueues();
        std::string ignored;
        TakeWorkerError(ignored);
        System::ClearErrorFlag();
        // A hook set by a test may refer to that test's locals, which are gone by now.
        SetLoadErrorHook({});
    }
};

TEST_F(WorkQueueTest, PumpRunsItemsInPostingOrderAndLeavesNewPostsForNextPump)
{
    PumpedWorkQueue queue;
    std::vector<std::string> order;
    queue.Post([&] { order.push_back("A"); });
    queue.Post([&] {
        order.push_back("B");
        // Posted while the batch A, B, C is running, so it belongs to the next batch and runs
        // after C, not straight after B.
        queue.Post([&] { order.push_back("D"); });
    });
    queue.Post([&] { order.push_back("C"); });
    EXPECT_TRUE(queue.IsBusy());
    queue.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(queue.IsBusy()); // D waits for the next pump
    queue.Pump();
    EXPECT_EQ(order.back(), "D");
    EXPECT_FALSE(queue.IsBusy());
}

TEST_F(WorkQueueTest, PumpedQueueIsNotBusyWhileItsBatchRuns)
{
    PumpedWorkQueue queue;
    // Starts as true, so the check also fails if the item does not run.
    bool busyInside = true;
    queue.Post([&] { busyInside = queue.IsBusy(); });
    queue.Pump();
    EXPECT_FALSE(busyInside);
}

TEST_F(WorkQueueTest, ThrowingMainThreadItemDropsRestOfItsBatch)
{
    PumpedWorkQueue queue;
    int ran = 0;
    queue.Post([&] { ++ran; });
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] { ran += 100; });
    EXPECT_THROW(queue.Pump(), std::runtime_error);
    queue.Post([&] { ran += 10; });
    queue.Pump();
    // 1 from the first item plus 10 from the one posted after the failure. The 100 is missing
    // because its item stood behind the throwing one in the same batch.
    EXPECT_EQ(ran, 11);
}

TEST_F(WorkQueueTest, WorkerRunsItemsInOrderAndIsBusyUntilBatchEnds)
{
    ThreadedWorkQueue queue;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<int> order;
    std::mutex orderLock;
    // Holds the worker at the gate, so the next three items pile up behind it and the queue must
    // stay busy until the release.
    queue.Post([gate] { gate.wait(); });
    EXPECT_TRUE(queue.IsBusy());
    for (int i = 0; i < 3; ++i)
        queue.Post([&, i] {
            std::lock_guard<std::mutex> guard(orderLock);
            order.push_back(i);
        });
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(queue.IsBusy());
    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return !queue.IsBusy(); }));
    std::lock_guard<std::mutex> guard(orderLock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(WorkQueueTest, WorkerErrorIsReportedOnceAndQueueStaysBusy)
{
    CreateWorkQueues();
    std::vector<std::string> reported;
    SetLoadErrorHook([&](const std::string& text) { reported.push_back(text); });

    std::atomic<bool> laterRan{false};
    PostToWorker([] { throw std::runtime_error("bad texture"); });
    // May share the failing item's batch or come after it; the post below surely comes after the
    // failure. Neither may run.
    PostToWorker([&] { laterRan = true; });
    ASSERT_TRUE(WaitFor([] { return HasWorkerError(); }));
    PostToWorker([&] { laterRan = true; });
    // A second failing queue does not overwrite the first text.
    {
        ThreadedWorkQueue other;
        other.Post([] { throw std::runtime_error("second"); });
        ASSERT_TRUE(WaitFor([&] { return other.IsBusy(); }));
        // A queue is busy from the moment of posting, so the wait above may end before the item
        // throws; this pause gives it time to do so.
        std::this_thread::sleep_for(20ms);
    }

    EXPECT_TRUE(System::CheckWorkerError());
    // The first call took the text, so there is nothing left to report, though the error flag
    // stays set.
    EXPECT_FALSE(System::CheckWorkerError());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Worker thread: bad texture");
    EXPECT_TRUE(System::HasErrorFlag());
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(laterRan);
    EXPECT_TRUE(GetWorkerQueue()->IsBusy());
}

TEST_F(WorkQueueTest, WorkerErrorThroughThrowLoadErrorBecomesLoadErrorText)
{
    CreateWorkQueues();
    // CheckWorkerError calls the hook on this thread, so the MainError it throws comes out of
    // CheckWorkerError and can be caught here.
    SetLoadErrorHook(&ThrowLoadError);
    PostToWorker([] { throw std::logic_error("broken"); });
    ASSERT_TRUE(WaitFor([] { return HasWorkerError(); }));
    try {
        System::CheckWorkerError();
        FAIL() << "no MainError";
    } catch (const MainError& e) {
        EXPECT_STREQ(e.what(), "Error while loading: Worker thread: broken\n\nPlease verify game cache integrity.");
    }
}

TEST_F(WorkQueueTest, DestroyingIdleOrWorkingQueueAlwaysReturns)
{
    // Repeated create/destroy hits the moment between the worker's emptiness
    // test and its wait; a lost stop request would hang here.
    for (int i = 0; i < 200; ++i) {
        ThreadedWorkQueue queue;
        // Odd rounds destroy a queue that has just been given work, even rounds an idle one.
        if (i % 2)
            queue.Post([] {});
    }
    std::atomic<bool> secondRan{false};
    std::atomic<bool> started{false};
    {
        ThreadedWorkQueue queue;
        queue.Post([&] {
            started = true;
            std::this_thread::sleep_for(50ms);
        });
        queue.Post([&] { secondRan = true; });
        // Makes sure that the long item is running when the queue is destroyed, with the second
        // item still waiting behind it.
        ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    } // waits for the long item; the rest of its batch is dropped
    EXPECT_FALSE(secondRan);
}

TEST_F(WorkQueueTest, PostsToMissingOrStoppedQueuesAreDropped)
{
    bool ran = false;
    PostToWorker([&] { ran = true; });
    PostToMainThread([&] { ran = true; });
    MainThreadQueue::Pump();
    EXPECT_FALSE(ran);
    EXPECT_EQ(GetWorkerQueue(), nullptr);

    CreateWorkQueues();
    // The same steps with live queues, which shows that the earlier posts were dropped because the
    // queues were missing.
    PostToMainThread([&] { ran = true; });
    MainThreadQueue::Pump();
    EXPECT_TRUE(ran);
    DestroyWorkQueues();
    EXPECT_EQ(GetMainThreadQueue(), nullptr);
}

// Threads other than the worker (music streaming) post at any time, also
// while the queues are destroyed at shutdown.
TEST_F(WorkQueueTest, PostsFromOtherThreadsRaceDestroyWithoutTouchingAFreedQueue)
{
    std::atomic<bool> stop{false};
    std::atomic<int> ranOnMain{0};
    std::atomic<int> ranOnWorker{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            while (!stop) {
                PostToMainThread([&] { ++ranOnMain; });
                PostToWorker([&] { ++ranOnWorker; });
            }
        });
    }
    constexpr int kRounds = 200;
    int roundsReached = 0;
    for (int round = 0; round < kRounds; ++round) {
        CreateWorkQueues();
        // Posts arrive while the queues live, then keep arriving during destroy.
        const int before = ranOnMain;
        // Pumps until at least one more posted item has run, so the queues are known to be in use
        // when they are destroyed.
        const bool reached = WaitFor([&] {
            MainThreadQueue::Pump();
            return ranOnMain > before;
        });
        // Counted and checked after the join. An ASSERT here would return while the posters still
        // run, and destroying a joinable std::thread ends the program.
        roundsReached += reached ? 1 : 0;
        DestroyWorkQueues();
    }
    stop = true;
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(roundsReached, kRounds);
    EXPECT_GT(ranOnWorker.load(), 0);
    // Nothing lands once the queues are gone.
    const int after = ranOnMain;
    PostToMainThread([&] { ++ranOnMain; });
    MainThreadQueue::Pump();
    EXPECT_EQ(ranOnMain.load(), after);
}

TEST_F(WorkQueueTest, WorkerPostsBackToMainThread)
{
    CreateWorkQueues();
    std::atomic<bool> posted{false};
    bool ranOnMain = false;
    std::atomic<bool> workerIsMain{true};
    // Makes the test's thread the main one for the IsMainThread calls below.
    RecordMainThread();
    PostToWorker([&] {
        workerIsMain = IsMainThread();
        PostToMainThread([&] { ranOnMain = IsMainThread(); });
        // Set after the post, so once the wait sees it, the pump is sure to find the item.
        posted = true;
    });
    ASSERT_TRUE(WaitFor([&] { return posted.load(); }));
    MainThreadQueue::Pump();
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(workerIsMain);
}

TEST_F(WorkQueueTest, SingleProcessorWorkerStillRunsEveryItemInOrder)
{
    // Set before the queue is created, so that its worker meets a count of one from the start.
    RecordProcessorCount(1);
    std::vector<int> order;
    std::mutex orderLock;
    {
        ThreadedWorkQueue queue;
        for (int i = 0; i < 20; ++i)
            queue.Post([&, i] {
                std::lock_guard<std::mutex> guard(orderLock);
                order.push_back(i);
            });
        ASSERT_TRUE(WaitFor([&] { return !queue.IsBusy(); }));
    }
    RecordProcessorCount();
    // The queue was destroyed with the block above, so its thread is gone and the vector can be
    // read without the lock.
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SleepSecondsTest, RoundsToMilliseconds)
{
    struct Case
    {
        double seconds;
        uint32_t ms;
    };
    // Rounds to the nearest millisecond, with a half going up: 1/61 s is about 16.39 ms and gives
    // 16, 0.5 ms gives 1, and 0.4 ms gives 0.
    for (const Case& c : {Case{1.0 / 61, 16}, Case{0.0005, 1}, Case{0.0004, 0}, Case{0.0, 0}, Case{1.5, 1500}})
        EXPECT_EQ(SleepMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(ProcessorCountTest, UnknownCountsAsOneAndOthersAsReported)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 1}, {6, 6}};
    for (const auto& [reported, counted] : cases) {
        RecordProcessorCount(reported);
        EXPECT_EQ(GetProcessorCount(), counted) << reported;
    }
    RecordProcessorCount();
    // The count now depends on the machine, so just the lower bound can be checked.
    EXPECT_GE(GetProcessorCount(), 1u);
}

TEST(ThreadTest, RunsBodyAndReportsFinished)
{
    std::atomic<bool> go{false};
    // The body waits for the flag, so it cannot finish before IsRunning is checked after Start.
    // Creating the object does not yet start the thread.
    Thread thread([&] { WaitFor([&] { return go.load(); }); }, "TestThread");
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    go = true;
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    thread.Join();
}

} // namespace
} // namespace qrn
