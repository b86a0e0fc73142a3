/*
 * Carries work items between threads through two global queues: one run by whoever pumps it, the
 * other by its own worker thread. Both swap the pending items into a batch under the lock and run
 * them outside it, so an item can post again without deadlock. PostToMainThread and PostToWorker
 * hold g_queuesLock while they use a queue, which lets DestroyWorkQueues retire it. A worker's
 * exception text waits in a shared record until TakeWorkerError fetches it.
 */
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "Framework/Code/Common/Services/Threads.h"

#include <atomic>
#include <exception>
#include <thread>

namespace qrn {

namespace {

struct WorkerErrorRecord
{
    std::mutex lock;
    std::string text;
    // A flag of its own, because an exception's text may be empty and must still count as an
    // error.
    bool waiting = false;
};

WorkerErrorRecord& WorkerError()
{
    static WorkerErrorRecord record;
    return record;
}

void StoreWorkerError(const char* text)
{
    WorkerErrorRecord& record = WorkerError();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.waiting)
        return;
    record.text = text;
    record.waiting = true;
}

std::mutex g_queuesLock;
// Atomic because the getters and MainThreadQueue::Pump read the pointers without g_queuesLock.
std::atomic<PumpedWorkQueue*> g_mainQueue{nullptr};
std::atomic<ThreadedWorkQueue*> g_workerQueue{nullptr};

} // namespace

void PumpedWorkQueue::Post(const WorkItem& item)
{
    std::lock_guard<std::mutex> guard(lock_);
    pending_.push_back(item);
}

bool PumpedWorkQueue::IsBusy()
{
    std::lock_guard<std::mutex> guard(lock_);
    return !pending_.empty();
}

// If A and B are pending and A posts C, this call runs A and B while C waits in pending_ for the
// next one.
void PumpedWorkQueue::Pump()
{
    batch_.clear();
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.swap(batch_);
    }
    while (!batch_.empty()) {
        WorkItem item = std::move(batch_.front());
        batch_.pop_front();
        item();
    }
}

ThreadedWorkQueue::ThreadedWorkQueue() : worker_(std::make_unique<Thread>([this] { Run(); }, "ThreadedWorkQueue"))
{
    // Started in the body, not in the initialiser list: worker_ is declared before the lock, the
    // condition variable and stop_, and Run needs them all constructed.
    worker_->Start();
}

ThreadedWorkQueue::~ThreadedWorkQueue()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_->Join();
}

// pendingCount_ covers items already swapped into the batch, which pending_ no longer shows;
// IsBusy relies on it.
void ThreadedWorkQueue::Post(const WorkItem& item)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_)
            return;
        pending_.push_back(item);
        ++pendingCount_;
    }
    wake_.notify_one();
}

bool ThreadedWorkQueue::IsBusy()
{
    std::lock_guard<std::mutex> guard(lock_);
    return pendingCount_ > 0;
}

void ThreadedWorkQueue::Run()
{
    for (;;) {
        size_t batchSize = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            // The predicate is tested under the lock, so neither a post nor
            // the stop request can slip between the test and the wait.
            wake_.wait(guard, [this] { return stop_ || !pending_.empty(); });
            if (stop_)
                return;
            pending_.swap(batch_);
            batchSize = batch_.size();
        }
        bool first = true;
        for (WorkItem& item : batch_) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                // Checked before each item, so the destructor waits for at most the item now
                // running.
                if (stop_)
                    return;
            }
            if (GetProcessorCount() < 2 && !first)
                std::this_thread::yield();
            first = false;
            try {
                item();
            } catch (const std::exception& e) {
                StoreWorkerError(e.what());
                // Leaving before the subtraction below is what keeps IsBusy true after an error.
                // Exceptions of other types are not caught here and end the process.
                return;
            }
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Subtracts the batch size instead of zeroing: with 3 items taken and 1 posted
            // meanwhile, 4 - 3 leaves 1 and the queue is still busy.
            pendingCount_ -= static_cast<int32_t>(batchSize);
        }
        batch_.clear();
    }
}

bool HasWorkerError()
{
    WorkerErrorRecord& record = WorkerError();
    std::lock_guard<std::mutex> guard(record.lock);
    return record.waiting;
}

bool TakeWorkerError(std::string& text)
{
    WorkerErrorRecord& record = WorkerError();
    std::lock_guard<std::mutex> guard(record.lock);
    if (!record.waiting)
        return false;
    text = std::move(record.text);
    record.text.clear();
    record.waiting = false;
    return true;
}

// Queues that already exist are kept, so a repeated call changes nothing. The main queue comes
// first, ready before the worker starts.
void CreateWorkQueues()
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    if (!g_mainQueue)
        g_mainQueue = new PumpedWorkQueue();
    if (!g_workerQueue)
        g_workerQueue = new ThreadedWorkQueue();
}

void DestroyWorkQueues()
{
    // Each queue leaves the global under the lock that every post holds, so no
    // thread can still be posting into it when it is deleted. The worker is
    // joined outside the lock: its items may still post to the main queue,
    // which goes second.
    ThreadedWorkQueue* worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_queuesLock);
        worker = g_workerQueue.exchange(nullptr);
    }
    delete worker;
    PumpedWorkQueue* main = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_queuesLock);
        main = g_mainQueue.exchange(nullptr);
    }
    delete main;
}

PumpedWorkQueue* GetMainThreadQueue()
{
    return g_mainQueue;
}
ThreadedWorkQueue* GetWorkerQueue()
{
    return g_workerQueue;
}

// Locks are taken in the order g_queuesLock, then the queue's own; the item is only stored here,
// not run.
void PostToMainThread(const WorkItem& item)
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    if (PumpedWorkQueue* queue = g_mainQueue)
        queue->Post(item);
}

void PostToWorker(const WorkItem& item)
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    if (ThreadedWorkQueue* queue = g_workerQueue)
        queue->Post(item);
}

// Runs without g_queuesLock, since items may call PostToMainThread, which takes that non-recursive
// mutex. The call must therefore not overlap DestroyWorkQueues.
void MainThreadQueue::Pump()
{
    if (PumpedWorkQueue* queue = g_mainQueue)
        queue->Pump();
}

} // namespace qrn
