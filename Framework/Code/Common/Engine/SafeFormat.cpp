#include "Framework/Code/Common/Engine/SafeFormat.h"

#include <boost/format.hpp>

#include <cstring>

namespace qrn {

namespace {
constexpr const char* kInvalidLine = "!LINE INVALID!";
constexpr std::size_t kMaxDirectiveDigits = 3;

// boost::format reads a directive's numbers (argument, width, precision)
// without an overflow check and pads to any width asked for, so a longer
// number there makes the line invalid before boost sees it. Every percent
// sign counts, escaped or not: "%1%%2%" is two directives.
bool HasOversizedDirectiveNumber(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        std::size_t digits = 0;
        for (std::size_t j = i + 1; j < text.size() && text[j] != '\0' && std::strchr("0123456789.$#-+_= '*|", text[j]);
             ++j) {
            digits = text[j] >= '0' && text[j] <= '9' ? digits + 1 : 0;
            if (digits > kMaxDirectiveDigits)
                return true;
        }
    }
    return false;
}
} // namespace

struct SafeFormat::Impl {
    boost::format format;
};

SafeFormat::SafeFormat(const std::string& text) : impl_(std::make_unique<Impl>()) {
    if (HasOversizedDirectiveNumber(text)) {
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
