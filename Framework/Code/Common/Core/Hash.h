#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrn {

class const_string_ref;

// The bucket count the program's hash maps start with.
inline constexpr std::size_t kInitialHashBuckets = 11;

// One shift-add-XOR step; bytes enter as signed 8-bit values so that every
// container of the program lands a text, a range and a string in one bucket.
inline uint32_t HashStep(uint32_t h, char c)
{
    return h ^ ((h << 6) + (h >> 2) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) +
                0x9E3779B9u);
}

inline uint32_t HashCString(const char* text)
{
    uint32_t h = 0;
    for (; *text != 0; ++text)
        h = HashStep(h, *text);
    return h;
}

inline uint32_t HashRange(const char* text, size_t length)
{
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = HashStep(h, text[i]);
    return h;
}

inline uint32_t HashString(const std::string& text)
{
    return HashRange(text.data(), text.size());
}

// The same golden-ratio mix over 32-bit values, for keys made of several
// parts (tile coordinates: seed 0, then x, then y).
inline void HashCombine(uint32_t& seed, uint32_t value)
{
    seed ^= value + 0x9E3779B9u + (seed << 6) + (seed >> 2);
}

// Hash and equality of text-keyed maps: any mix of owned strings, text
// pointers, const_string_ref and views compare by their characters.
struct StringRefsHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return HashRange(text.data(), text.size()); }
    size_t operator()(const std::string& text) const { return HashString(text); }
    size_t operator()(const char* text) const { return HashCString(text); }
    size_t operator()(const_string_ref text) const; // StringRef.h
};

struct StringRefsEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

} // namespace qrn
