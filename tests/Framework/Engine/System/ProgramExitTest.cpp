// Every way out of the program's guarded run stops and joins the worker
// before main returns and static destructors run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Platform/Debugger.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn {
namespace {

using namespace std::chrono_literals;

// The error flag, the pending worker error and the load-error hook are global, so they are reset
// on both sides of a test. A leftover from one test would otherwise end the next one's run.
class ProgramExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string ignored;
        TakeWorkerError(ignored);
        System::ClearErrorFlag();
        // ThrowLoadError turns a fatal load error into an exception, which RunGuarded can catch
        // and hand back as text.
        SetLoadErrorHook(&ThrowLoadError);
    }
    void TearDown() override
    {
        // The queues go first: a worker still running could store a new error after the old one
        // was taken.
        DestroyWorkQueues();
        std::string ignored;
        TakeWorkerError(ignored);
        System::ClearErrorFlag();
        SetLoadErrorHook({});
    }
};

TEST_F(ProgramExitTest, EveryWayOutStopsAndJoinsTheWorker)
{
    const struct
    {
        const char* what;
        std::function<void()> end;
        std::optional<std::string> error;
    } cases[] = {
        {"normal return", [] {}, std::nullopt},
        {"fatal error", [] { System::ReportFatalError("broken.xml"); },
         "Error while loading: broken.xml\n\nPlease verify game cache integrity."},
        {"main error", [] { throw MainError("OpenGL 2.1 support is missing"); }, "OpenGL 2.1 support is missing"},
        {"runtime error", [] { throw std::runtime_error("disk"); }, "Unexpected runtime error: disk"},
        {"other exception", [] { throw std::logic_error("bug"); }, "Unexpected exception: bug"},
        {"not an exception", [] { throw 7; }, "Unknown exception."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == "Unknown exception." && IsDebuggerPresent())
            continue; // passed on to the debugger instead
        // Both flags live outside the guarded run, because the worker may still write to them
        // while an exception unwinds the lambda.
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        const std::optional<std::string> error = RunGuarded([&] {
            CreateWorkQueues();
            // The worker is busy in an item when the program ends.
            PostToWorker([&] {
                started = true;
                std::this_thread::sleep_for(50ms);
                finished = true;
            });
            // Without this wait the run could end before the item was picked up, and the flag
            // checked below would say nothing about the join.
            while (!started)
                std::this_thread::yield();
            c.end();
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(GetWorkerQueue(), nullptr);
        EXPECT_EQ(GetMainThreadQueue(), nullptr);
        // The item sets this flag after its 50 ms sleep, so a run that returned without joining
        // would find it still false.
        EXPECT_TRUE(finished) << "the worker was not joined";
        System::ClearErrorFlag();
    }
}

TEST_F(ProgramExitTest, AWorkerErrorEndsTheRunWithTheWorkerJoined)
{
    const std::optional<std::string> error = RunGuarded([] {
        CreateWorkQueues();
        PostToWorker([] { throw std::runtime_error("group 3 broken"); });
        // As the frame loop's update would, until the error shows.
        const auto end = std::chrono::steady_clock::now() + 5s;
        // The deadline keeps a lost error from hanging the test: after 5 s the run ends normally,
        // returns no text and fails the comparison.
        while (!System::CheckWorkerError() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
    });
    EXPECT_EQ(error, "Error while loading: Worker thread: group 3 broken\n\nPlease verify game cache integrity.");
    EXPECT_EQ(GetWorkerQueue(), nullptr);
}

} // namespace
} // namespace qrn
