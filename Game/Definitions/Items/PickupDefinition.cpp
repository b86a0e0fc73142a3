#include "Game/Definitions/Items/PickupDefinition.h"

#include <algorithm>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PickupDefinition)

namespace {

using P = PickupDefinition;

const FieldRow<P> kFields[] = {
    Field<&P::GameObject>("GameObject"),
    Field<&P::AmountConstant>("Amount", "Constant"),
    Field<&P::AmountDensityConstant>("Amount", "DensityConstant"),
    Field<&P::AmountDensityLinear>("Amount", "DensityLinear"),
    Field<&P::AmountDensityLogarithmic>("Amount", "DensityLogarithmic"),
};

const FieldRow<PickupDeckInfo> kDeckFields[] = {
    Field<&PickupDeckInfo::Name>(nullptr, "Name"),
};

const FieldRow<PickupDeckEntry> kEntryFields[] = {
    Field<&PickupDeckEntry::Name>(nullptr, "Name"),
    Field<&PickupDeckEntry::Count>(nullptr, "Count"),
};

// The decks a draw can never leave: each deals at least one card and every
// card it deals names a deck of the same set. A draw that enters the set goes
// round it without end; a deck with one ordinary card, or an empty deck, ends
// every draw that reaches it, so a deck naming itself among ordinary cards is
// fine. Returns the first such deck's position, or -1.
int FindEndlessDeck(const PickupDefinition& definition)
{
    const std::size_t count = definition.Decks.size();
    std::vector<bool> endless(count, true);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t deck = 0; deck < count; ++deck) {
            if (!endless[deck])
                continue;
            bool dealsCards = false;
            bool escapes = false;
            for (const PickupDeckEntry& entry : definition.Decks[deck].Entries) {
                if (entry.Count <= 0)
                    continue;
                dealsCards = true;
                const int next = definition.FindDeck(entry.Name.c_str(), count);
                escapes = escapes || next < 0 || !endless[static_cast<std::size_t>(next)];
            }
            if (!dealsCards || escapes) {
                endless[deck] = false;
                changed = true;
            }
        }
    }
    for (std::size_t deck = 0; deck < count; ++deck) {
        if (endless[deck])
            return static_cast<int>(deck);
    }
    return -1;
}

} // namespace

void PickupDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    Decks.clear();
    for (pugi::xml_node deckElement : element.child("Decks").children("Deck")) {
        PickupDeckInfo& deck = Decks.emplace_back();
        ReadFields(deckElement, deck, kDeckFields);
        for (pugi::xml_node entryElement : deckElement.children("Entry")) {
            PickupDeckEntry& entry = deck.Entries.emplace_back();
            ReadFields(entryElement, entry, kEntryFields);
            // A negative count would load and deal nothing, hiding the typing error.
            if (entry.Count < 0) {
                ThrowAssertReleaseError("Pickup deck entry count is negative (pickup " + std::string(Name.c_str()) +
                                        ", deck " + deck.Name + ", entry " + entry.Name.str() + ", count " +
                                        std::to_string(entry.Count) + ")");
            }
            // Refill makes Count copies: a typing error must not exhaust memory.
            if (entry.Count > kMaxDeckEntryCount) {
                ThrowAssertReleaseError("Pickup deck entry count out of bounds (pickup " + std::string(Name.c_str()) +
                                        ", deck " + deck.Name + ", entry " + entry.Name.str() + ", count " +
                                        std::to_string(entry.Count) + ", at most " +
                                        std::to_string(kMaxDeckEntryCount) + ")");
            }
        }
    }

    const int endless = FindEndlessDeck(*this);
    if (endless >= 0) {
        ThrowAssertReleaseError("Pickup decks name each other in a cycle: " + std::string(Name.c_str()) + " deck '" +
                                Decks[static_cast<std::size_t>(endless)].Name + "'");
    }
}

int PickupDefinition::FindDeck(const std::string& card, std::size_t limit) const
{
    const std::size_t count = std::min(limit, Decks.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (Decks[i].Name == card)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace qrn
