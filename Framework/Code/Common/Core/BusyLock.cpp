#include "Framework/Code/Common/Core/BusyLock.h"

#include <cstdio>
#include <cstdlib>

namespace qrn {

const void* BusyCriticalSection::ThisThreadTag()
{
    static thread_local char tag;
    return &tag;
}

void BusyCriticalSection::AssertNotHeldByThisThread() const
{
    // Taking a held section again would deadlock silently; stop loudly instead.
    if (owner_.load(std::memory_order_relaxed) == ThisThreadTag())
    {
        std::fputs("BusyLock: section taken again by the thread that holds it\n", stderr);
        std::abort();
    }
}

} // namespace qrn
