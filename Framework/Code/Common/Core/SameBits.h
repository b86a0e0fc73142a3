#pragma once
// Equality of a plain value's bytes: what a cache keyed on floats wants, where -0 and 0 differ
// and a NaN still equals itself, so a changed input is never taken for the one recorded.
#include <cstring>
#include <type_traits>

namespace qrn {

template <class T>
bool SameBits(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace qrn
