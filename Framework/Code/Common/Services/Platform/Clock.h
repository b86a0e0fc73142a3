#pragma once

#include <cstdint>

namespace qrn {

// Sleeps the calling thread; 0 yields.
void PlatformSleep(uint32_t milliseconds);

// Timer resolution in seconds subtracted from each frame-loop sleep; steady_clock has none.
double GetTimerResolutionSeconds();

} // namespace qrn
