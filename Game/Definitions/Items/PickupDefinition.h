#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct PickupDeckEntry
{
    mapped_const_string_ref Name;
    int32_t Count = 0;
};

struct PickupDeckInfo
{
    std::string Name;
    std::vector<PickupDeckEntry> Entries;
};

// Which game object the level generator scatters as pickups, how many, and
// the decks the campaign draws pickup names from.
class PickupDefinition : public DefinitionBase_AutoDecl<PickupDefinition>
{
public:
    // The most copies one deck entry may deal: far more pickups than a
    // campaign places, small enough that a refill stays cheap.
    static constexpr int32_t kMaxDeckEntryCount = 10000;

    mapped_const_string_ref GameObject;
    float AmountConstant = 0.0f;
    float AmountDensityConstant = 0.0f;
    float AmountDensityLinear = 0.0f;
    float AmountDensityLogarithmic = 0.0f;
    // Never taken from a template: emptied by every read.
    std::vector<PickupDeckInfo> Decks;

    // Throws AssertReleaseError naming the pickup and deck for an entry Count
    // below 0 or above kMaxDeckEntryCount, and for decks whose every card names
    // a deck of a cycle, since a draw from them would never end.
    void Read(pugi::xml_node element) override;

    // Position of the first of the first `limit` decks named card, or -1: a
    // drawn card equal to a deck's name is replaced by a draw from that deck.
    int FindDeck(const std::string& card, std::size_t limit) const;
};

QRN_DECLARE_DEFINITION_TABLE(PickupDefinition);

} // namespace qrn
