#include "Framework/Code/Common/Services/SafeFormat.h"

#include <boost/format.hpp>

#include <cstring>

namespace qrn {

namespace {
constexpr const char* kInvalidLine = "!LINE INVALID!";
constexpr std::size_t kMaxDirectiveDigits = 3;

// What a directive may hold before its conversion letter: flags, numbers,
// positions, brackets and size modifiers.
constexpr const char* kDirectiveChars = "0123456789.$#-+_= '*|hljzLwI";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The flags of one directive as boost reads them: after the '%', a '|' or a
// "N$" position.
struct DirectiveFlags
{
    bool reading = true;
    bool left = false;
    bool internal = false;
    bool zeroPad = false;

    void See(char c)
    {
        if (c == '|' || c == '$') {
            reading = true;
            return;
        }
        if (!reading)
            return;
        if (c == '-')
            left = true;
        else if (c == '_')
            internal = true;
        else if (c == '0')
            zeroPad = true;
        else if (!std::strchr("'= +#", c))
            reading = false;
    }

    // Zero padding with both left and internal alignment fails boost's own check.
    bool Conflict() const { return zeroPad && left && internal; }
};

// Reads the text directive by directive as boost::format does and tells
// whether it holds what boost must not be given: a number of more than three
// digits (boost reads them without an overflow check and pads to any width
// asked for), a tabulation filled with '%' (boost then finds more directives
// than it made room for), an ignored "%n" (boost carries its settings into
// the next directive and fails its own checks), or flags asking for zero
// padding with two alignments.
bool IsUnsafeForBoost(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2; // an escaped percent sign
            continue;
        }
        std::size_t j = i + 1;
        std::size_t digits = 0;
        // "%|spec|" ends at its closing bar; what follows is text again.
        const bool bracketed = j < text.size() && text[j] == '|';
        bool closed = false;
        DirectiveFlags flags;
        for (; j < text.size() && text[j] != '\0' && std::strchr(kDirectiveChars, text[j]); ++j) {
            if (bracketed && text[j] == '|' && j > i + 1) {
                closed = true;
                break;
            }
            flags.See(text[j]);
            if (flags.Conflict())
                return true;
            digits = IsDigit(text[j]) ? digits + 1 : 0;
            if (digits > kMaxDirectiveDigits)
                return true;
        }
        if (closed) {
            i = j + 1;
            continue;
        }
        if (j >= text.size())
            return false;
        // The conversion letter, or the '%' closing "%1%".
        if (text[j] == 'n')
            return true;
        if (text[j] == 'T') {
            if (j + 1 < text.size() && text[j + 1] == '%')
                return true;
            ++j; // the fill character
        }
        i = j + 1;
    }
    return false;
}
} // namespace

struct SafeFormat::Impl
{
    boost::format format;
};

SafeFormat::SafeFormat(const std::string& text) : impl_(std::make_unique<Impl>())
{
    if (IsUnsafeForBoost(text)) {
        failed_ = true;
        return;
    }
    try {
        impl_->format.parse(text);
    } catch (const boost::io::format_error&) {
        failed_ = true;
    }
}

SafeFormat SafeFormat::Invalid()
{
    SafeFormat result;
    result.impl_ = std::make_unique<Impl>();
    result.impl_->format.exceptions(boost::io::no_error_bits);
    result.impl_->format.parse(kInvalidLine);
    return result;
}

SafeFormat::SafeFormat(SafeFormat&&) noexcept = default;
SafeFormat& SafeFormat::operator=(SafeFormat&&) noexcept = default;
SafeFormat::~SafeFormat() = default;

template <class T>
SafeFormat& SafeFormat::Feed(const T& value)
{
    if (failed_)
        return *this;
    try {
        impl_->format % value;
    } catch (const boost::io::format_error&) {
        failed_ = true;
    }
    return *this;
}

SafeFormat& SafeFormat::operator%(int value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(unsigned value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(int64_t value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(uint64_t value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(double value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(const char* value)
{
    return Feed(value);
}
SafeFormat& SafeFormat::operator%(const std::string& value)
{
    return Feed(value);
}

std::string SafeFormat::str() const
{
    if (failed_)
        return kInvalidLine;
    try {
        return impl_->format.str();
    } catch (const boost::io::format_error&) {
        return kInvalidLine;
    }
}

} // namespace qrn
