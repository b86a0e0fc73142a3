#include "Framework/Code/Common/Core/BusyLock.h"

#include "Framework/Code/Common/Core/Assert.h"

namespace qrn {

const void* BusyCriticalSection::ThisThreadTag()
{
    static thread_local char tag;
    return &tag;
}

void BusyCriticalSection::AssertNotHeldByThisThread() const
{
    // Taking a held section again would deadlock silently; stop loudly instead.
    QRN_ASSERT(owner_.load(std::memory_order_relaxed) != ThisThreadTag(),
               "BusyLock: section taken again by the thread that holds it");
}

} // namespace qrn
