#include "Framework/Code/Common/Services/Threads.h"

#include "Framework/Code/Common/Services/Platform/Signals.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <pthread.h>

namespace qrn {

namespace {
std::atomic<uint32_t> g_processorCount{1};
// Static initialisation runs on the main thread; start-up records it again.
std::thread::id g_mainThreadId = std::this_thread::get_id();
} // namespace

Thread::Thread(std::function<void()> body, std::string name) : body_(std::move(body)), name_(std::move(name)) {}

Thread::~Thread()
{
    Join();
}

void Thread::Start()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    if (thread_.joinable())
        return;
    finished_ = false;
    try {
        thread_ = std::thread(&Thread::Entry, this);
    } catch (const std::system_error&) {
        finished_ = true;
    }
}

void Thread::Entry()
{
    // Linux limits thread names to 15 bytes.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    {
        // The crash handler runs on it, so a stack overflow here still ends
        // with the fatal text.
        ThreadSignalStack signalStack;
        body_(); // an exception escaping the body ends the process
    }
    std::lock_guard<std::mutex> guard(stateLock_);
    finished_ = true;
}

bool Thread::IsRunning() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return !finished_;
}

void Thread::Join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void RecordMainThread()
{
    g_mainThreadId = std::this_thread::get_id();
}

bool IsMainThread()
{
    return std::this_thread::get_id() == g_mainThreadId;
}

void RecordProcessorCount()
{
    RecordProcessorCount(std::thread::hardware_concurrency());
}

void RecordProcessorCount(uint32_t reported)
{
    g_processorCount = reported == 0 ? 1 : reported;
}

uint32_t GetProcessorCount()
{
    return g_processorCount;
}

uint32_t SleepMilliseconds(double seconds)
{
    const int32_t micro = static_cast<int32_t>(seconds * 1000000.0);
    return static_cast<uint32_t>(std::floor(micro * 0.001 + 0.5));
}

void SleepSeconds(double seconds)
{
    const uint32_t ms = SleepMilliseconds(seconds);
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace qrn
