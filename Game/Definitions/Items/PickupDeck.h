#pragma once
// Pickup decks: per pickup definition, one shuffled deck per Deck entry,
// refilled from the definition; and the campaign's store of them.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Definitions/Items/PersistentDeck.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class PickupDefinition;
class Random;

class PickupDeck : public PersistentDeck
{
public:
    // Count copies of each entry's name of the definition's deck DeckName,
    // shuffled; empty when the definition or the deck is unknown.
    void Refill(Random& random) override;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    std::string DefinitionName;
    std::string DeckName;
};

class PickupDeckStore
{
public:
    explicit PickupDeckStore(Random& random) : Generator(&random) {}

    // The next pickup name of the definition; "" when the definition or its
    // decks are unknown.
    std::string DrawPickup(const std::string& definitionName);

    // Draws from decks[position]; a card naming another deck of the definition
    // is replaced by a draw from that deck.
    std::string DrawFromDeck(const PickupDefinition& definition, std::vector<PickupDeck>& decks, std::size_t position);

    // A refilled deck for every Deck entry of every pickup definition that the
    // store lacks; decks of vanished definitions are kept.
    void AddMissingDecks();

    void Write(OutputArchive& archive) const;
    // Replaces the decks; "Invalid version", "Duplicate key in map" and the
    // archive's own errors on corrupt data.
    void Read(InputArchive& archive);

    Random* Generator;
    std::unordered_map<std::string, std::vector<PickupDeck>> Decks;
};

} // namespace qrn
