#pragma once

#include "Framework/Code/Common/Core/Hash.h"

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

namespace detail {
// The one shared empty text; every empty result points here.
extern const char g_emptyString[1];
} // namespace detail

// Non-owning pointer to zero-terminated text; never null.
class const_string_ref
{
public:
    const_string_ref() : text_(detail::g_emptyString) {}
    const_string_ref(const char* text) : text_(text != nullptr ? text : detail::g_emptyString) {}

    const char* c_str() const { return text_; }
    const char* get() const { return text_; }
    bool empty() const { return *text_ == 0; }
    size_t length() const { return std::strlen(text_); }
    std::string str() const { return std::string(text_); }
    operator std::string_view() const { return std::string_view(text_); }

    bool operator==(const char* other) const { return std::strcmp(text_, other ? other : "") == 0; }
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator==(const_string_ref other) const { return std::strcmp(text_, other.text_) == 0; }
    bool operator!=(const_string_ref other) const { return !(*this == other); }

protected:
    const char* text_;
};

inline bool CStringEquals(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

std::ostream& operator<<(std::ostream& out, const_string_ref text);

inline size_t StringRefsHash::operator()(const_string_ref text) const
{
    return HashCString(text.c_str());
}
// For Boost containers keyed by text handles.
inline size_t hash_value(const const_string_ref& text)
{
    return HashCString(text.c_str());
}

// Non-owning pointer and length; need not be terminated.
class const_string_range
{
public:
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    const_string_range() : data_(detail::g_emptyString), length_(0) {}
    const_string_range(const char* data, uint32_t length) : data_(data), length_(length) {}
    const_string_range(const char* text)
        : data_(text != nullptr ? text : detail::g_emptyString),
          length_(text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0)
    {}

    static const_string_range FromString(const std::string& text)
    {
        return const_string_range(text.data(), static_cast<uint32_t>(text.size()));
    }

    const char* data() const { return data_; }
    const char* begin() const { return data_; }
    const char* end() const { return data_ + length_; }
    uint32_t length() const { return length_; }
    uint32_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    char operator[](uint32_t i) const { return data_[i]; }
    std::string str() const { return std::string(data_, length_); }
    std::string_view view() const { return std::string_view(data_, length_); }
    operator std::string_view() const { return view(); }

    // Throws std::out_of_range "string_range::substr" when pos > length.
    const_string_range substr(uint32_t pos, uint32_t count = npos) const;
    uint32_t find_first_not_of(const char* set, uint32_t pos = 0) const;
    uint32_t find_last_of(const char* set) const;
    uint32_t find_last_not_of(const char* set) const;
    const_string_range trim_left(const char* set) const;
    uint32_t find(const char* needle, uint32_t n) const;
    // strcmp order against zero-terminated text.
    int compare(const char* text) const;

    // Next token up to any of the separators (trimmed of the trim set);
    // the range moves past the separator run.
    static const_string_range TakeToken(const_string_range& range, const char* separators, const char* trim = "");
    // Unsigned byte order over the shorter length, then the length difference.
    static int compare_range(const_string_range a, const_string_range b);

private:
    const char* data_;
    uint32_t length_;
};

using string_range = const_string_range;

inline bool operator==(const const_string_range& a, const const_string_range& b)
{
    return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), a.length()) == 0);
}
inline bool operator!=(const const_string_range& a, const const_string_range& b)
{
    return !(a == b);
}
inline bool operator==(const const_string_range& a, const char* text)
{
    return a == const_string_range(text);
}
inline bool operator!=(const const_string_range& a, const char* text)
{
    return !(a == text);
}
inline bool operator==(const const_string_range& a, const std::string& b)
{
    return a.length() == b.size() && std::memcmp(a.data(), b.data(), a.length()) == 0;
}
inline bool operator!=(const const_string_range& a, const std::string& b)
{
    return !(a == b);
}
inline bool operator==(const std::string& a, const const_string_range& b)
{
    return b == a;
}
inline bool operator!=(const std::string& a, const const_string_range& b)
{
    return !(b == a);
}

// Tokens between any characters of the separator set; empty tokens dropped.
std::vector<std::string> SplitList(const std::string& text, const char* separators);
// Parts between occurrences of the whole separator; empty parts kept.
std::vector<std::string> SplitString(const std::string& text, const std::string& separator);
// Lines split at "\n", "\r", "\r\n" or "\n\r".
std::vector<std::string> SplitLines(const std::string& text);
std::vector<const_string_range> SplitLines(const_string_range text);

// Whole-text match; "*" any run, "?" any one character, case-sensitive.
bool WildcardMatch(const char* text, size_t length, const char* pattern);
inline bool WildcardMatch(const std::string& text, const char* pattern)
{
    return WildcardMatch(text.data(), text.size(), pattern);
}

} // namespace qrn

template <>
struct std::hash<qrn::const_string_ref>
{
    size_t operator()(const qrn::const_string_ref& s) const { return qrn::HashCString(s.c_str()); }
};
