#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qrn {

// A named thread running one body. Owners stop their body and call Join (or
// let the destructor do it) before the object goes away.
class Thread
{
public:
    Thread(std::function<void()> body, std::string name);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread; a failed start leaves the thread finished.
    void Start();
    bool IsRunning() const;
    void Join();
    const std::string& GetName() const { return name_; }

private:
    void Entry();

    std::function<void()> body_;
    std::string name_;
    mutable std::mutex stateLock_;
    bool finished_ = true;
    std::thread thread_;
};

// Recorded once at start-up; read by the System and the worker.
void RecordMainThread();
bool IsMainThread();
// The hardware's count; a reported 0 (unknown) counts as 1.
void RecordProcessorCount();
void RecordProcessorCount(uint32_t reported);
uint32_t GetProcessorCount();

// Milliseconds that SleepSeconds sleeps for the given seconds.
uint32_t SleepMilliseconds(double seconds);
void SleepSeconds(double seconds);

} // namespace qrn
