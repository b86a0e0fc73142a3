/*
 * Reads a pickup's amounts and card decks, then rejects decks that deal each other in a loop.
 * FindDeck links a card to a deck of the same name, and FindCycle follows those links. The check
 * waits until all decks are read because an entry may name a later deck.
 */
#include "Game/Definitions/PickupDefinition.h"

#include <algorithm>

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

// Open marks a deck on the path being walked; Done marks one whose links led to no cycle.
enum class Visit { None, Open, Done };

// Depth-first walk over "deck i deals a card naming deck j"; returns the
// position of a deck on a cycle, or -1.
int FindCycle(const PickupDefinition& definition, std::size_t deck, std::vector<Visit>& state) {
  state[deck] = Visit::Open;
  for (const PickupDeckEntry& entry : definition.Decks[deck].Entries) {
    // A zero or negative count adds no link.
    if (entry.Count <= 0) continue;
    const int next = definition.FindDeck(entry.Name.c_str(), definition.Decks.size());
    if (next < 0) continue;
    // If deck 0 deals deck 1 and deck 1 deals deck 0, the inner call finds 0 open and returns 0.
    if (state[static_cast<std::size_t>(next)] == Visit::Open) return next;
    if (state[static_cast<std::size_t>(next)] == Visit::None) {
      const int found = FindCycle(definition, static_cast<std::size_t>(next), state);
      if (found >= 0) return found;
    }
  }
  state[deck] = Visit::Done;
  return -1;
}

}  // namespace

void PickupDefinition::Read(pugi::xml_node element) {
  ReadFields(element, *this, kFields);
  // Earlier decks are dropped even when the element has no Decks child.
  Decks.clear();
  for (pugi::xml_node deckElement : element.child("Decks").children("Deck")) {
    PickupDeckInfo& deck = Decks.emplace_back();
    ReadFields(deckElement, deck, kDeckFields);
    for (pugi::xml_node entryElement : deckElement.children("Entry"))
      ReadFields(entryElement, deck.Entries.emplace_back(), kEntryFields);
  }

  // Shared by all start decks, so a finished deck is not walked again.
  std::vector<Visit> state(Decks.size(), Visit::None);
  for (std::size_t deck = 0; deck < Decks.size(); ++deck) {
    if (state[deck] != Visit::None) continue;
    const int cycle = FindCycle(*this, deck, state);
    if (cycle >= 0) {
      ThrowAssertReleaseError("Pickup decks name each other in a cycle: " + std::string(Name.c_str()) +
                              " deck '" + Decks[static_cast<std::size_t>(cycle)].Name + "'");
    }
  }
}

int PickupDefinition::FindDeck(const std::string& card, std::size_t limit) const {
  // A limit of 1 searches just deck 0, and the first of two equal names wins.
  const std::size_t count = std::min(limit, Decks.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (Decks[i].Name == card) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qrn
