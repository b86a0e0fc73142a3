/*
 * Produces item indexes in passes: the constructor shuffles them evenly, NextIndex walks the order
 * with cursor_, and Reshuffle draws the next pass by weight from the last order.
 */
#include "Game/Generation/ShuffleDeck.h"

#include <numeric>

#include "Framework/Code/Common/Core/Random.h"

namespace qrn {

// The first half of the positions weighs 1, then the weight eases down to 0. For n = 10, position
// 4 gives 1, position 7 gives 0.352 and position 9 gives 0.
float ShuffleOrder::GetWeight(std::int32_t i, std::int32_t n)
{
    const float x = static_cast<float>(n - 1 - i) / static_cast<float>(n);
    if (x >= 0.5f)
        return 1.0f;
    const float t = x / 0.5f;
    return t * t * (3.0f - 2.0f * t);
}

ShuffleOrder::ShuffleOrder(std::int32_t count, Random& random) : order_(static_cast<std::size_t>(count))
{
    std::iota(order_.begin(), order_.end(), 0);
    Random::Shuffle(order_, random);
}

std::int32_t ShuffleOrder::NextIndex(Random& random)
{
    if (cursor_ >= static_cast<std::int32_t>(order_.size()))
        Reshuffle(random);
    return order_[static_cast<std::size_t>(cursor_++)];
}

void ShuffleOrder::Reshuffle(Random& random)
{
    const std::int32_t n = static_cast<std::int32_t>(order_.size());
    std::vector<std::int32_t> pool = std::move(order_);
    order_.clear();
    order_.reserve(pool.size());
    cursor_ = 0;
    while (!pool.empty()) {
        const std::int32_t size = static_cast<std::int32_t>(pool.size());
        float sum = 0.0f;
        // The weight goes by the current place in the shrinking pool, with n fixed, so late items
        // gain weight as those before them leave.
        for (std::int32_t i = 0; i < size; ++i)
            sum += GetWeight(i, n);
        const float a = static_cast<float>(static_cast<double>(sum) * random.NextUInt() * (1.0 / 4294967296.0));
        // The last item is the fallback if rounding keeps the running sum below a.
        std::int32_t pick = size - 1;
        float running = 0.0f;
        for (std::int32_t i = 0; i < size; ++i) {
            running += GetWeight(i, n);
            if (running >= a) {
                pick = i;
                break;
            }
        }
        order_.push_back(pool[static_cast<std::size_t>(pick)]);
        pool.erase(pool.begin() + pick);
    }
}

} // namespace qrn
