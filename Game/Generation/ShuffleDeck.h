#pragma once
// A deck that hands out its items in shuffled passes; each new pass tends to keep the items that
// came late in the previous one late again, so a short run of draws rarely repeats an item.
#include <cstdint>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Assert.h"

namespace qrn {

class Random;

// The item-independent part: the draw order and its reshuffle.
class ShuffleOrder
{
public:
    // The reshuffle weight of position i of the pool for a deck of n items.
    static float GetWeight(std::int32_t i, std::int32_t n);

    ShuffleOrder(std::int32_t count, Random& random);

    // The item index of the next draw; a deck with no items cannot be drawn from.
    std::int32_t NextIndex(Random& random);
    void Reshuffle(Random& random);

    const std::vector<std::int32_t>& Order() const { return order_; }
    std::int32_t Cursor() const { return cursor_; }

private:
    std::vector<std::int32_t> order_;
    std::int32_t cursor_ = 0;
};

template <class T>
class ShuffleDeck
{
public:
    ShuffleDeck(std::vector<T> items, Random& random)
        : items_(std::move(items)), order_(static_cast<std::int32_t>(items_.size()), random)
    {}

    bool Empty() const { return items_.empty(); }
    const std::vector<T>& Items() const { return items_; }
    const ShuffleOrder& Order() const { return order_; }

    const T& Draw(Random& random)
    {
        QRN_ASSERT(!items_.empty(), "drawing from an empty deck");
        return items_[static_cast<std::size_t>(order_.NextIndex(random))];
    }
    void Reshuffle(Random& random) { order_.Reshuffle(random); }

private:
    std::vector<T> items_;
    ShuffleOrder order_;
};

} // namespace qrn
