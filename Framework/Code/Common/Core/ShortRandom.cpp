#include "Framework/Code/Common/Core/ShortRandom.h"

namespace qrn {

std::uint64_t ShortRandom::NextBelow(std::uint64_t bound)
{
    if (bound <= 1)
        return 0;
    constexpr std::uint64_t kRange = std::uint64_t{kMax} + 1;
    std::uint64_t value = static_cast<std::uint64_t>(Next());
    // Past 2^45 the range already covers any bound a vector size gives.
    for (std::uint64_t range = kRange; range < bound && range < (std::uint64_t{1} << 45); range *= kRange)
        value = value * kRange + static_cast<std::uint64_t>(Next());
    return value % bound;
}

} // namespace qrn
