#pragma once
// A saved, shuffled pile of names drawn from the back; each kind of deck
// knows how to refill itself.
#include <string>
#include <vector>

namespace qrn {

class Random;

class PersistentDeck
{
public:
    PersistentDeck() = default;
    PersistentDeck(const PersistentDeck&) = default;
    PersistentDeck& operator=(const PersistentDeck&) = default;
    virtual ~PersistentDeck();

    // Empties the cards and deals a fresh, shuffled set.
    virtual void Refill(Random& random) = 0;

    // The last card, removed; refills first when empty; "" when still empty.
    std::string Draw(Random& random);

    std::vector<std::string> Cards;
};

// Forward Fisher-Yates: exactly one generator value per card, so the same
// generator state always gives the same order.
void ShuffleCards(Random& random, std::vector<std::string>& cards);

} // namespace qrn
