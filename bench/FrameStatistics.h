#pragma once
// Order statistics of per-frame timings.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qrn::bench {

// The smallest sample that at least the share of the samples do not exceed; 0 without samples.
inline double Percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

} // namespace qrn::bench
