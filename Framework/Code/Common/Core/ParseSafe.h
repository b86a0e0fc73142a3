#pragma once
// Typed reads from a text range with a default: the value must be followed
// by nothing but white space.

#include "Framework/Code/Common/Core/StringRef.h"

#include <exception>

namespace qrn {
namespace ParseSafe {
namespace detail {

// Instantiated for std::uint32_t, std::string and Color3.
template <class T>
bool IstreamParse(const_string_range text, T& out);

} // namespace detail

template <class T>
T Parse(const_string_range text, const T& defaultValue)
{
    try {
        T value{};
        if (detail::IstreamParse(text, value))
            return value;
    } catch (const std::exception&) {}
    return defaultValue;
}

} // namespace ParseSafe
} // namespace qrn
