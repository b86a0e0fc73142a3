#include "Game/Presentation/Camera/RollingMedian.h"

#include <algorithm>

namespace qrn {

RollingMedian::RollingMedian(std::size_t count_) : count(std::max<std::size_t>(count_, 1)) {}

void RollingMedian::Add(float sample)
{
    (void)sample;
}

bool RollingMedian::GetRobustMean(float tolerance, float minFraction, float& out) const
{
    (void)tolerance;
    (void)minFraction;
    (void)out;
    return false;
}

void RollingMedian::Clear() {}

} // namespace qrn
