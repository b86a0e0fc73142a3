#pragma once

#include "Framework/Code/Common/Core/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qrn {

// Interned text: one pointer per distinct text for the life of the process,
// so handles compare and hash as pointers. All interning is thread-safe.
class mapped_const_string_ref : public const_string_ref
{
public:
    mapped_const_string_ref() = default;

    static mapped_const_string_ref Intern(const char* text);
    static mapped_const_string_ref InternRange(const char* text, size_t length);
    static mapped_const_string_ref InternRange(const_string_range range)
    {
        return InternRange(range.data(), range.length());
    }
    static mapped_const_string_ref InternString(const std::string& text)
    {
        return InternRange(text.data(), text.size());
    }
    // For texts whose storage lives as long as the process (literals): a new
    // text is registered by the caller's pointer instead of a copy.
    static mapped_const_string_ref InternLiteral(const char* text);

    // Equal texts share one pointer.
    bool operator==(const mapped_const_string_ref& other) const { return text_ == other.text_; }
    bool operator!=(const mapped_const_string_ref& other) const { return text_ != other.text_; }
    // Against plain text: equal characters.
    bool operator==(const char* text) const { return const_string_ref::operator==(text); }
    bool operator!=(const char* text) const { return !const_string_ref::operator==(text); }

private:
    friend class StringPool;
    explicit mapped_const_string_ref(const char* pooled) : const_string_ref(pooled) {}
};

// Hash of interned names: the text hash, so the value is stable between runs.
struct MappedStringRefHash
{
    size_t operator()(const mapped_const_string_ref& s) const { return HashCString(s.c_str()); }
};

// The storage behind interning: texts up to 256 bytes packed into 4096-byte
// pages, longer ones in a list; stored texts never move or go away while the
// pool lives. Tests make their own pools; the program uses Global().
class StringPool
{
public:
    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kMaxPagedLength = 256;

    struct Stats
    {
        uint32_t entries;
        uint32_t pages;
        uint32_t lastPageUsed;
        uint32_t longTexts;
        uint32_t indexBuckets;
    };

    StringPool();
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // literal: register the caller's pointer for a new text instead of a copy.
    mapped_const_string_ref Intern(const char* text, size_t length, bool literal = false);
    Stats GetStats() const;

    // The process-wide pool, created on first use and kept to the end of the
    // process so interned pointers stay valid in static destructors too.
    static StringPool& Global();
    static bool GlobalExists();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qrn

template <>
struct std::hash<qrn::mapped_const_string_ref>
{
    size_t operator()(const qrn::mapped_const_string_ref& s) const { return qrn::HashCString(s.c_str()); }
};
