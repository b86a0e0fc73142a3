/*
 * Monotonic time in nanoseconds and thread sleeps from the C++ standard library; the difference of
 * two counter values divided by the frequency gives seconds, for example 1500000000 / 1000000000 =
 * 1.5.
 */
#include "Framework/Code/Common/Engine/Platform/Clock.h"

#include <chrono>
#include <thread>

namespace qrn {

uint64_t GetPerformanceCounter()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

uint64_t GetPerformanceFrequency()
{
    return 1000000000ull;
}

void PlatformSleep(uint32_t milliseconds)
{
    // A sleep of zero need not give up the processor, so zero yields instead.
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
