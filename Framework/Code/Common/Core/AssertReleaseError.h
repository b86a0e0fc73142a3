#pragma once

#include <stdexcept>
#include <string>

namespace qrn {

// A check that must hold in the shipped program (broken data, a missing
// required file); caught by the frame update and shown to the player.
class AssertReleaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowAssertReleaseError(const char* message);
[[noreturn]] void ThrowAssertReleaseError(const std::string& message);

} // namespace qrn
