#pragma once
// A window of the last N samples whose robust mean ignores the outliers around its median: it
// keeps the camera's aim look-ahead steady while the aim wobbles.
#include <cstddef>
#include <vector>

namespace qrn {

class RollingMedian
{
public:
    // At least one sample is kept.
    explicit RollingMedian(std::size_t count);

    void Add(float sample);
    // The mean of the samples within the tolerance of the median; false when the window is empty
    // or fewer than the fraction of its samples are kept.
    bool GetRobustMean(float tolerance, float minFraction, float& out) const;
    void Clear();

    std::vector<float> samples;
    std::vector<float> sorted;
    std::size_t count = 1;
};

} // namespace qrn
