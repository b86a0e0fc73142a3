/*
 * Draws cards from the back of a pile, refilling it when empty, and shuffles piles in place.
 */
#include "Game/Definitions/Items/PersistentDeck.h"

#include <cstdint>
#include <utility>

#include "Framework/Code/Common/Core/Random.h"

namespace qrn {

PersistentDeck::~PersistentDeck() = default;

std::string PersistentDeck::Draw(Random& random)
{
    if (Cards.empty())
        Refill(random);
    if (Cards.empty())
        return {};
    std::string card = std::move(Cards.back());
    Cards.pop_back();
    return card;
}

void ShuffleCards(Random& random, std::vector<std::string>& cards)
{
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t v = random.NextUInt();
        // Scales v, below 2^32, to an offset under n - i: with n 4, i 1 and v 2147483648 the
        // offset is 1, so j is 2.
        const std::size_t j = i + static_cast<std::size_t>((v * (n - i)) >> 32);
        if (j != i)
            std::swap(cards[i], cards[j]);
    }
}

} // namespace qrn
