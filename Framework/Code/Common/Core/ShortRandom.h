#pragma once
// The classic 15-bit linear congruential generator of C runtimes. Shuffles that must follow that
// sequence draw from one instance, owned by the game's session, instead of std::rand.
#include <cstdint>

namespace qrn {

class ShortRandom
{
public:
    static constexpr std::uint32_t kSeed = 1;
    static constexpr std::uint32_t kMultiplier = 214013;
    static constexpr std::uint32_t kIncrement = 2531011;
    static constexpr std::uint32_t kMax = 0x7FFF;

    ShortRandom() = default;
    explicit ShortRandom(std::uint32_t seed) : state_(seed) {}

    // 0 to kMax.
    std::int32_t Next()
    {
        state_ = state_ * kMultiplier + kIncrement;
        return static_cast<std::int32_t>((state_ >> 16) & kMax);
    }
    // 0 to bound - 1 (bound >= 1): further 15-bit draws are joined while their range is below bound.
    std::uint64_t NextBelow(std::uint64_t bound);

    std::uint32_t GetState() const { return state_; }

private:
    std::uint32_t state_ = kSeed;
};

} // namespace qrn
