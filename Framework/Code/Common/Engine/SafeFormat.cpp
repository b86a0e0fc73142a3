#include "Framework/Code/Common/Engine/SafeFormat.h"

#include <boost/format.hpp>

#include <cstring>

namespace qrn {

namespace {
constexpr const char* kInvalidLine = "!LINE INVALID!";
constexpr std::size_t kMaxDirectiveDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What boost::format must not be given: it reads a directive's numbers
// (argument, width, precision) without an overflow check and pads to any
// width asked for, and a tabulation directive filled with '%' makes it find
// more directives than it made room for. Every percent sign is looked at,
// escaped or not ("%1%%2%" is two directives), so a text boost would take
// may be refused when it holds "%%" before a long number or "T%".
bool IsUnsafeForBoost(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // Flags, numbers and size modifiers up to the conversion letter.
        std::size_t j = i + 1;
        std::size_t digits = 0;
        for (; j < text.size() && text[j] != '\0' && std::strchr("0123456789.$#-+_= '*|hljzLwI", text[j]); ++j) {
            digits = IsDigit(text[j]) ? digits + 1 : 0;
            if (digits > kMaxDirectiveDigits)
                return true;
        }
        if (j + 1 < text.size() && text[j] == 'T' && text[j + 1] == '%')
            return true;
    }
    return false;
}
} // namespace

struct SafeFormat::Impl {
    boost::format format;
};

SafeFormat::SafeFormat(const std::string& text) : impl_(std::make_unique<Impl>()) {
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

SafeFormat SafeFormat::Invalid() {
    SafeFormat result;
    result.impl_ = std::make_unique<Impl>();
    result.impl_->format.exceptions(boost::io::no_error_bits);
    result.impl_->format.parse(kInvalidLine);
    return result;
}

SafeFormat::SafeFormat(SafeFormat&&) noexcept = default;
SafeFormat& SafeFormat::operator=(SafeFormat&&) noexcept = default;
SafeFormat::~SafeFormat() = default;

template <class T> SafeFormat& SafeFormat::Feed(const T& value) {
    if (failed_)
        return *this;
    try {
        impl_->format % value;
    } catch (const boost::io::format_error&) {
        failed_ = true;
    }
    return *this;
}

SafeFormat& SafeFormat::operator%(int value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(unsigned value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(int64_t value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(uint64_t value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(double value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(const char* value) { return Feed(value); }
SafeFormat& SafeFormat::operator%(const std::string& value) { return Feed(value); }

std::string SafeFormat::str() const {
    if (failed_)
        return kInvalidLine;
    try {
        return impl_->format.str();
    } catch (const boost::io::format_error&) {
        return kInvalidLine;
    }
}

} // namespace qrn
