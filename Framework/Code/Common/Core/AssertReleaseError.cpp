/*
 * Both overloads throw AssertReleaseError; null becomes an empty text because std::string cannot
 * be built from null.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"

namespace qrn {

void ThrowAssertReleaseError(const char* message)
{
    throw AssertReleaseError(message != nullptr ? message : "");
}

void ThrowAssertReleaseError(const std::string& message)
{
    throw AssertReleaseError(message);
}

} // namespace qrn
