#include "Framework/Code/Common/Services/SafeFormat.h"

#include <boost/format.hpp>

namespace qrn {

namespace {
constexpr const char* kInvalidLine = "!LINE INVALID!";
}

struct SafeFormat::Impl {
    boost::format format;
};

SafeFormat::SafeFormat(const std::string& text) : impl_(std::make_unique<Impl>()) {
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
