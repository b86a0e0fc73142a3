/*
 * Checks Event, a list of listeners called newest first, each kept alive by a handle, by a tracked
 * object or permanently. Most tests connect listeners that append to a log, raise the event and
 * compare the order of calls. NodeCount shows when dead listeners are unlinked, which happens
 * lazily during a raise, a connect or RemoveDeadNodes rather than when the handle is released. The
 * remaining tests change the list from inside a listener, throw from one, or use several threads.
 */
#include "Framework/Code/Common/Core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qrn {
namespace {

using Log = std::vector<std::string>;

// Target for member function listeners. It refers to a log owned elsewhere, which must outlive it.
struct Listener
{
    Listener(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void OnRaise() { log.push_back(name); }
    void OnValue(int v) { log.push_back(name + std::to_string(v)); }
    void OnConst(int v) const { log.push_back(name + "c" + std::to_string(v)); }
    std::string name;
    Log& log;
};

class EventTest : public ::testing::Test
{
protected:
    // The name is captured by value because the listener outlives this call; the returned handle
    // must be kept, or the listener is dead at once.
    EventConnection Add(Event<>& event, const std::string& name)
    {
        return event.Connect([this, name] { log.push_back(name); });
    }
    // Clears the log first, so the result holds the calls of this raise alone.
    Log Raise(Event<>& event)
    {
        log.clear();
        event.Raise();
        return log;
    }
    Log log;
};

TEST_F(EventTest, NewestListenerFirst)
{
    Event<> event;
    auto a = Add(event, "A");
    auto b = Add(event, "B");
    auto c = Add(event, "C");
    EXPECT_EQ(Raise(event), (Log{"C", "B", "A"}));
    EXPECT_EQ(Raise(event), (Log{"C", "B", "A"}));
}

TEST_F(EventTest, ReleasedHandleIsSkippedAndSwept)
{
    Event<> event;
    auto a = Add(event, "A");
    auto b = Add(event, "B");
    auto c = Add(event, "C");
    // Releasing the handle only marks the listener as dead. The next raise skips it and unlinks it
    // on the way.
    b.reset();
    EXPECT_EQ(event.NodeCount(), 3u); // swept lazily
    EXPECT_EQ(Raise(event), (Log{"C", "A"}));
    EXPECT_EQ(event.NodeCount(), 2u);

    // Sweeping also works at the head and the tail of the list.
    c.reset();
    a.reset();
    event.RemoveDeadNodes();
    EXPECT_EQ(event.NodeCount(), 0u);
    EXPECT_EQ(Raise(event), Log{});
}

TEST_F(EventTest, ConnectingSweepsDeadListeners)
{
    Event<> event;
    auto a = Add(event, "A");
    auto b = Add(event, "B");
    a.reset();
    b.reset();
    // Connecting removes the two dead nodes first; otherwise the list would hold 3. Code that
    // connects often without raising therefore does not pile up dead listeners.
    auto c = Add(event, "C");
    EXPECT_EQ(event.NodeCount(), 1u);
}

TEST_F(EventTest, ListenerReleasingItsOwnHandle)
{
    Event<> event;
    auto a = Add(event, "A");
    EventConnection self;
    self = event.Connect([&] {
        log.push_back("self");
        // The handle goes away while its own listener is running. The walk must still reach A
        // afterwards, and the node stays linked until the next walk.
        self.reset();
    });
    EXPECT_EQ(Raise(event), (Log{"self", "A"}));
    EXPECT_EQ(event.NodeCount(), 2u); // unlinked by the next walk
    EXPECT_EQ(Raise(event), (Log{"A"}));
    EXPECT_EQ(event.NodeCount(), 1u);
}

TEST_F(EventTest, ListenerReleasingAnotherBeforeItsTurn)
{
    Event<> event;
    auto a = Add(event, "A");
    auto b = Add(event, "B");
    auto c = event.Connect([&] {
        log.push_back("C");
        // C runs first and A last, so A is already dead when the walk gets to it: it is not called
        // and is unlinked in this same raise.
        a.reset();
    });
    EXPECT_EQ(Raise(event), (Log{"C", "B"}));
    EXPECT_EQ(event.NodeCount(), 2u);
}

TEST_F(EventTest, ListenerConnectedDuringARaiseWaitsForTheNext)
{
    Event<> event;
    auto a = Add(event, "A");
    EventConnection d;
    auto b = event.Connect([&] {
        log.push_back("B");
        // New listeners go to the head, which the running walk has already passed, so D first runs
        // in the next raise. The test of d keeps B from connecting another one each time.
        if (!d)
            d = Add(event, "D");
    });
    EXPECT_EQ(Raise(event), (Log{"B", "A"}));
    EXPECT_EQ(Raise(event), (Log{"D", "B", "A"}));
}

TEST_F(EventTest, ListenerRaisingTheSameEventAgain)
{
    Event<int> event;
    Log calls;
    auto a = event.Connect([&](int depth) { calls.push_back("A" + std::to_string(depth)); });
    auto b = event.Connect([&](int depth) {
        calls.push_back("B" + std::to_string(depth));
        // The inner raise runs to its end inside B's call, and the outer one then goes on with A.
        // The depth argument keeps the inner call from raising again.
        if (depth == 0)
            event.Raise(1);
    });
    event.Raise(0);
    EXPECT_EQ(calls, (Log{"B0", "B1", "A1", "A0"}));
}

TEST_F(EventTest, TrackedListenerEndsWithItsObject)
{
    Event<int> event;
    auto tracked = std::make_shared<Listener>("T", log);
    // No handle is returned to keep here: the listener lives as long as the shared object, and the
    // event must not prolong that life.
    event.ConnectTracked(tracked, &Listener::OnValue);
    Listener plain("P", log);
    auto handle = event.Connect(&plain, &Listener::OnConst);
    event.Raise(1);
    EXPECT_EQ(log, (Log{"Pc1", "T1"}));
    // Drops the last owner, so the next raise must skip the listener instead of calling into a
    // destroyed object.
    tracked.reset();
    log.clear();
    event.Raise(2);
    EXPECT_EQ(log, (Log{"Pc2"}));
    EXPECT_EQ(event.NodeCount(), 1u);
}

void CountCall(int* counter)
{
    ++*counter;
}

TEST_F(EventTest, PermanentFunctionIsNeverRemoved)
{
    Event<int*> event;
    int counter = 0;
    event.ConnectPermanent(&CountCall);
    event.ConnectPermanent([](int* c) { *c += 100; });
    event.RemoveDeadNodes();
    EXPECT_EQ(event.NodeCount(), 2u);
    event.Raise(&counter);
    event.Raise(&counter);
    // Two raises each add 1 from the function and 100 from the lambda.
    EXPECT_EQ(counter, 202);
}

TEST_F(EventTest, MemberFunctionWithHandle)
{
    Event<> event;
    Listener l("L", log);
    auto handle = event.Connect(&l, &Listener::OnRaise);
    EXPECT_EQ(Raise(event), (Log{"L"}));
    handle.reset();
    EXPECT_EQ(Raise(event), Log{});
}

TEST_F(EventTest, UpToFourArguments)
{
    Event<const std::string&, int, double, bool> event;
    std::string seen;
    auto h = event.Connect([&](const std::string& s, int i, double d, bool b) {
        // Each argument leaves its own mark in the text, so a lost or swapped one shows; 1.5
        // appears as 15.
        seen = s + ":" + std::to_string(i) + ":" + std::to_string(int(d * 10)) + ":" + (b ? "y" : "n");
    });
    event.Raise("name", 3, 1.5, true);
    EXPECT_EQ(seen, "name:3:15:y");
}

TEST_F(EventTest, EventWithoutListenersAndHandlesOutlivingTheEvent)
{
    EventConnection handle;
    {
        Event<> event;
        event.Raise();
        event.RemoveDeadNodes();
        handle = Add(event, "A");
    }
    ASSERT_TRUE(handle);
    // A count of 1 means the event held no ownership of its own, and releasing the handle after
    // the event is gone must work.
    EXPECT_EQ(handle.use_count(), 1);
}

TEST_F(EventTest, ThrowingListenerStopsOnlyThatRaise)
{
    Event<> event;
    auto a = Add(event, "A");
    bool fail = true;
    auto b = event.Connect([&] {
        log.push_back("B");
        if (fail)
            throw std::runtime_error("listener failed");
    });
    auto c = Add(event, "C");
    log.clear();
    // The exception passes through Raise to the caller, so A is not reached. The later raise
    // proves that the list is intact and the event can still be used.
    EXPECT_THROW(event.Raise(), std::runtime_error);
    EXPECT_EQ(log, (Log{"C", "B"}));
    fail = false;
    EXPECT_EQ(Raise(event), (Log{"C", "B", "A"}));
    EXPECT_EQ(event.NodeCount(), 3u);
}

TEST_F(EventTest, RaisingWhileOtherThreadsConnectAndRelease)
{
    Event<int> event;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    auto permanent = event.Connect([&](int) { calls.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // The handle dies at the end of each pass, so listeners appear and vanish while
                // the other threads walk the list.
                auto h = event.Connect([&](int) { calls.fetch_add(1); });
                if (i % 3 == 0)
                    event.Raise(i);
            }
        });
    std::thread raiser([&] {
        while (!stop.load())
            event.Raise(0);
    });
    for (auto& th : threads)
        th.join();
    // The raiser is stopped only after the connecting threads have finished, so raises overlap
    // their whole work.
    stop = true;
    raiser.join();
    event.RemoveDeadNodes();
    // One final sweep must leave just the listener whose handle is still held; the last raise then
    // adds exactly one call.
    EXPECT_EQ(event.NodeCount(), 1u);
    const int before = calls.load();
    event.Raise(0);
    EXPECT_EQ(calls.load(), before + 1);
}

} // namespace
} // namespace qrn
