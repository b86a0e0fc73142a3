#pragma once
// An allocator whose default construction leaves elements unset, for tables that are sized once and
// then overwritten in full: zero-filling them first costs a second pass over memory that may be
// megabytes. resize() on such a vector gives unset elements; write every one before reading it.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qrn {

template <class T>
class UninitializedAllocator : public std::allocator<T>
{
public:
    using value_type = T;

    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {}

    template <class U>
    void construct(U*) noexcept
    {
        // Such objects live in any storage operator new returned, without a constructor call.
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>,
                      "only plain data may stay unset");
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const UninitializedAllocator&, const UninitializedAllocator&) noexcept { return true; }
};

} // namespace qrn
