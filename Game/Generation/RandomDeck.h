#pragma once
// A weighted deck drawn without repetition: every entry comes once per pass, picked by weight
// among those not yet drawn; a used-up deck starts a new pass.
#include <cstdint>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"

namespace qrn {

template <class T>
class RandomDeck
{
public:
    void Add(T value, float weight = 1.0f)
    {
        entries_.emplace_back(std::move(value), weight);
        total_ += weight;
        remaining_ += weight;
    }

    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }

    // A deck without entries cannot be drawn from; callers treat it as absent.
    const T& Draw(Random& random)
    {
        QRN_ASSERT(!entries_.empty(), "drawing from an empty deck");
        const std::size_t count = entries_.size();
        if (cursor_ >= count) {
            cursor_ = 0;
            remaining_ = total_;
        }
        const float a = remaining_ * random.NextFloat();
        std::size_t pick = count - 1;
        float running = 0.0f;
        for (std::size_t i = cursor_; i < count; ++i) {
            running += entries_[i].second;
            if (running >= a) {
                pick = i;
                break;
            }
        }
        remaining_ -= entries_[pick].second;
        std::swap(entries_[pick], entries_[cursor_]);
        return entries_[cursor_++].first;
    }

private:
    std::vector<std::pair<T, float>> entries_;
    std::size_t cursor_ = 0;
    float total_ = 0.0f;
    float remaining_ = 0.0f;
};

} // namespace qrn
