#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace qrn {

class Thread;

using WorkItem = std::function<void()>;

class IWorkQueue
{
public:
    virtual ~IWorkQueue() = default;
    virtual void Post(const WorkItem& item) = 0;
    virtual bool IsBusy() = 0;
};

// Drained by the main thread, one swap per pump.
class PumpedWorkQueue : public IWorkQueue
{
public:
    void Post(const WorkItem& item) override;
    // True while items wait; items already taken by a pump do not count.
    bool IsBusy() override;
    // Runs the items pending now, in posting order; items they post wait for
    // the next pump. An item that throws leaves with the exception and the
    // rest of its batch is dropped by the next pump.
    void Pump();

private:
    std::mutex lock_;
    std::deque<WorkItem> pending_;
    std::deque<WorkItem> batch_;
};

// Drained by a worker thread of its own. The worker ends for good after the
// first item that throws a std::exception; its text goes to the worker error
// record and the queue stays busy from then on.
class ThreadedWorkQueue : public IWorkQueue
{
public:
    ThreadedWorkQueue();
    // Stops the worker and joins it; items never run are dropped uncalled.
    ~ThreadedWorkQueue() override;

    // Dropped once the queue is stopping.
    void Post(const WorkItem& item) override;
    // True from a post until the batch holding the item has finished.
    bool IsBusy() override;

private:
    void Run();

    std::deque<WorkItem> pending_;
    std::deque<WorkItem> batch_;
    std::unique_ptr<Thread> worker_;
    int32_t pendingCount_ = 0;
    bool stop_ = false;
    std::mutex lock_;
    std::condition_variable wake_;
};

// The worker error record shared by every ThreadedWorkQueue: the first error
// wins until the main thread takes it.
bool HasWorkerError();
bool TakeWorkerError(std::string& text);

// The two process-wide queues (null outside CreateWorkQueues..DestroyWorkQueues).
void CreateWorkQueues();
void DestroyWorkQueues();
PumpedWorkQueue* GetMainThreadQueue();
ThreadedWorkQueue* GetWorkerQueue();
// Post to the global queues; dropped when the queue does not exist.
void PostToMainThread(const WorkItem& item);
void PostToWorker(const WorkItem& item);

namespace MainThreadQueue {
void Pump();
}

} // namespace qrn
