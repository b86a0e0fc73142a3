#include "Game/Definitions/Items/PickupDeck.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Items/PickupDefinition.h"

namespace qrn {

void PickupDeck::Refill(Random& random)
{
    Cards.clear();
    const PickupDefinition* definition = TableOf<PickupDefinition>().Find(DefinitionName);
    if (!definition)
        return;
    for (const PickupDeckInfo& deck : definition->Decks) {
        if (deck.Name != DeckName)
            continue;
        for (const PickupDeckEntry& entry : deck.Entries) {
            for (int32_t i = 0; i < entry.Count; ++i)
                Cards.emplace_back(entry.Name.c_str());
        }
        break;
    }
    ShuffleCards(random, Cards);
}

void PickupDeck::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteString(DefinitionName);
    archive.WriteString(DeckName);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Cards.size()));
    for (const std::string& card : Cards)
        archive.WriteString(card);
}

void PickupDeck::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    DefinitionName = archive.ReadString();
    DeckName = archive.ReadString();
    archive.ReadStringArray(Cards);
}

std::string PickupDeckStore::DrawPickup(const std::string& definitionName)
{
    const PickupDefinition* definition = TableOf<PickupDefinition>().Find(definitionName);
    if (!definition)
        return {};
    const auto decks = Decks.find(definitionName);
    if (decks == Decks.end() || decks->second.empty())
        return {};
    return DrawFromDeck(*definition, decks->second, 0);
}

std::string PickupDeckStore::DrawFromDeck(const PickupDefinition& definition, std::vector<PickupDeck>& decks,
                                          std::size_t position)
{
    // Every hop takes a card. A deck holding an ordinary card deals one within
    // its remaining cards plus one refill, and loaded data has no decks that
    // deal only into a cycle, so real draws end far inside this bound; decks
    // kept from an older save may still form such a cycle, and a draw from
    // them gives nothing rather than never ending.
    std::size_t limit = 1;
    for (const PickupDeck& deck : decks)
        limit += deck.Cards.size();
    for (const PickupDeckInfo& info : definition.Decks) {
        for (const PickupDeckEntry& entry : info.Entries)
            limit += static_cast<std::size_t>(std::max(entry.Count, 0));
    }
    for (std::size_t hops = 0; hops <= limit && position < decks.size(); ++hops) {
        std::string card = decks[position].Draw(*Generator);
        const int next = definition.FindDeck(card, decks.size());
        if (next < 0)
            return card;
        position = static_cast<std::size_t>(next);
    }
    return {};
}

void PickupDeckStore::AddMissingDecks()
{
    const DefinitionTable<PickupDefinition>& table = TableOf<PickupDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PickupDefinition& definition = table.At(i);
        std::vector<PickupDeck>& decks = Decks[definition.Name.c_str()];
        for (const PickupDeckInfo& info : definition.Decks) {
            bool present = false;
            for (const PickupDeck& deck : decks)
                present = present || deck.DeckName == info.Name;
            if (present)
                continue;
            PickupDeck& deck = decks.emplace_back();
            deck.DefinitionName = definition.Name.c_str();
            deck.DeckName = info.Name;
            deck.Refill(*Generator);
        }
    }
}

void PickupDeckStore::Write(OutputArchive& archive) const
{
    archive.WriteMap(Decks, [](OutputArchive& ar, const std::string& name, const std::vector<PickupDeck>& decks) {
        ar.WriteString(name);
        ar.WriteVarUInt(0);
        ar.WriteVarUInt(static_cast<std::uint32_t>(decks.size()));
        for (const PickupDeck& deck : decks)
            deck.Write(ar);
    });
}

void PickupDeckStore::Read(InputArchive& archive)
{
    // Smallest list: name length, version and deck count; smallest deck: its
    // version, two empty names and the card count.
    archive.ReadMap(Decks, 3, [](InputArchive& ar) {
        std::pair<std::string, std::vector<PickupDeck>> list;
        list.first = ar.ReadString();
        std::uint32_t version = 0;
        ar.ReadVersion(version);
        const std::uint32_t count = ar.ReadVarUInt();
        ar.CheckCount(count, 4);
        list.second.resize(count);
        for (PickupDeck& deck : list.second)
            deck.Read(ar);
        return list;
    });
}

} // namespace qrn
