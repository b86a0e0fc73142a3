#pragma once

#include <atomic>
#include <mutex>

namespace qrn {

// The lock embedded in every structure that several threads touch. It is not
// re-entrant: a thread never takes a section it already holds (debug builds
// assert it). Lockable, so std::condition_variable_any can wait on it.
class BusyCriticalSection
{
public:
    BusyCriticalSection() = default;
    BusyCriticalSection(const BusyCriticalSection&) = delete;
    BusyCriticalSection& operator=(const BusyCriticalSection&) = delete;

    void lock()
    {
#ifndef NDEBUG
        AssertNotHeldByThisThread();
#endif
        mutex_.lock();
#ifndef NDEBUG
        owner_.store(ThisThreadTag(), std::memory_order_relaxed);
#endif
    }

    bool try_lock()
    {
#ifndef NDEBUG
        AssertNotHeldByThisThread();
#endif
        if (!mutex_.try_lock())
            return false;
#ifndef NDEBUG
        owner_.store(ThisThreadTag(), std::memory_order_relaxed);
#endif
        return true;
    }

    void unlock()
    {
#ifndef NDEBUG
        owner_.store(nullptr, std::memory_order_relaxed);
#endif
        mutex_.unlock();
    }

    // The mutex is released by its own destructor; kept for owners that
    // end the section explicitly.
    void Delete() {}

private:
    // The owner is only tracked in debug builds; the field stays in every
    // build so the layout never depends on NDEBUG.
    static const void* ThisThreadTag();
    void AssertNotHeldByThisThread() const;
    std::atomic<const void*> owner_{nullptr};
    std::mutex mutex_;
};

// Scoped guard over a BusyCriticalSection.
class BusyLock
{
public:
    explicit BusyLock(BusyCriticalSection& section) : section_(&section) { section_->lock(); }
    explicit BusyLock(BusyCriticalSection* section) : section_(section)
    {
        if (section_ != nullptr)
            section_->lock();
    }
    ~BusyLock() { Release(); }
    BusyLock(const BusyLock&) = delete;
    BusyLock& operator=(const BusyLock&) = delete;

    // Early release; a guard that holds nothing ignores it.
    void Release()
    {
        if (section_ != nullptr) {
            section_->unlock();
            section_ = nullptr;
        }
    }

private:
    BusyCriticalSection* section_;
};

} // namespace qrn
