/*
 * Hands sleeping to the standard thread library, where a request of zero only gives up the current
 * time slice.
 */
#include "Framework/Code/Common/Services/Platform/Clock.h"

#include <chrono>
#include <thread>

namespace qrn {

void PlatformSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double GetTimerResolutionSeconds()
{
    return 0.0;
}

} // namespace qrn
