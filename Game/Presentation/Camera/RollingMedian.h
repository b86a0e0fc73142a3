#pragma once
// A window of the last N samples whose robust mean ignores the outliers around its median: it
// keeps the camera's aim look-ahead steady while the aim wobbles.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qrn {

class RollingMedian
{
public:
    // The window size comes straight from a setting; 0 or less keeps one sample, as an empty
    // window would have nothing to drop when the next sample arrives.
    explicit RollingMedian(std::int32_t count);

    // The oldest sample leaves a full window first.
    void Add(float sample);
    // The mean of the samples within the tolerance (strictly) of the median; false when the window
    // is empty, none lies that close, or fewer than minFraction of the window do.
    bool GetRobustMean(float tolerance, float minFraction, float& out) const;
    void Clear();

    // In arrival order, and the same samples ascending.
    std::vector<float> samples;
    std::vector<float> sorted;
    std::size_t count = 1;
};

} // namespace qrn
