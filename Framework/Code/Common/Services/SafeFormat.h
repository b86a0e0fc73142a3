#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qrn {

// A numbered-placeholder formatter ("%1%") that never throws: a text that
// does not fit its arguments prints "!LINE INVALID!".
class SafeFormat
{
public:
    explicit SafeFormat(const std::string& text);
    // A formatter of "!LINE INVALID!" that ignores its arguments.
    static SafeFormat Invalid();
    SafeFormat(SafeFormat&&) noexcept;
    SafeFormat& operator=(SafeFormat&&) noexcept;
    ~SafeFormat();

    SafeFormat& operator%(int value);
    SafeFormat& operator%(unsigned value);
    SafeFormat& operator%(int64_t value);
    SafeFormat& operator%(uint64_t value);
    SafeFormat& operator%(double value);
    SafeFormat& operator%(const char* value);
    SafeFormat& operator%(const std::string& value);

    std::string str() const;
    bool HasFailed() const { return failed_; }

private:
    struct Impl;
    SafeFormat() = default;
    template <class T>
    SafeFormat& Feed(const T& value);

    std::unique_ptr<Impl> impl_;
    bool failed_ = false;
};

} // namespace qrn
