/*
 * Reports a broken promise on stderr and ends the process, flushing first because abort need not
 * flush open streams.
 */
#include "Framework/Code/Common/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace qrn::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace qrn::detail
