#include "Framework/Code/Common/Graphics/TextSuspension.h"

#include <atomic>

namespace qrn {

namespace {
// Process-wide by nature: every text of every state obeys the one font set's loading.
std::atomic<bool> g_textSuspended{false};
} // namespace

bool IsTextSuspended()
{
    return g_textSuspended.load(std::memory_order_acquire);
}

void SetTextSuspended(bool suspended)
{
    g_textSuspended.store(suspended, std::memory_order_release);
}

} // namespace qrn
