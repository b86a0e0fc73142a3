/*
 * Keeps the samples twice, in arrival order so that the oldest can leave, and sorted so that the
 * median and its neighbours form one run. Add rebuilds the sorted copy, which GetRobustMean then
 * reads.
 */
#include "Game/Presentation/Camera/RollingMedian.h"

#include <algorithm>
#include <cmath>

namespace qrn {

RollingMedian::RollingMedian(std::int32_t count_) : count(count_ > 0 ? static_cast<std::size_t>(count_) : 1u)
{
    samples.reserve(count);
    sorted.reserve(count);
}

void RollingMedian::Add(float sample)
{
    // Dropping size - count + 1 samples leaves count - 1, so the push fills the window exactly.
    if (samples.size() >= count)
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() - count + 1));
    samples.push_back(sample);
    sorted = samples;
    std::sort(sorted.begin(), sorted.end());
}

bool RollingMedian::GetRobustMean(float tolerance, float minFraction, float& out) const
{
    const std::size_t n = sorted.size();
    if (n == 0)
        return false;
    // An even window can have a median near no sample: 0 and 10 give 5, and a tolerance of 3 then
    // keeps none.
    const float median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5f;
    const auto close = [&](float sample) { return std::fabs(sample - median) < tolerance; };
    const auto first = std::find_if(sorted.begin(), sorted.end(), close);
    if (first == sorted.end())
        return false;
    // Sorted, so every sample between the first and the last close one is close too.
    const auto last = std::find_if(sorted.rbegin(), sorted.rend(), close).base();
    const auto kept = static_cast<std::size_t>(last - first);
    if (static_cast<float>(kept) / static_cast<float>(n) < minFraction)
        return false;
    float sum = 0.0f;
    for (auto it = first; it != last; ++it)
        sum += *it;
    out = sum / static_cast<float>(kept);
    return true;
}

void RollingMedian::Clear()
{
    samples.clear();
    sorted.clear();
}

} // namespace qrn
