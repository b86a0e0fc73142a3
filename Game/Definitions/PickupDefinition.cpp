#include "Game/Definitions/PickupDefinition.h"

#include <algorithm>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PickupDefinition)

namespace {

using P = PickupDefinition;

const DefinitionField<P> kFields[] = {
    {"GameObject", nullptr, &P::GameObject},
    {"Amount", "Constant", &P::AmountConstant},
    {"Amount", "DensityConstant", &P::AmountDensityConstant},
    {"Amount", "DensityLinear", &P::AmountDensityLinear},
    {"Amount", "DensityLogarithmic", &P::AmountDensityLogarithmic},
};

enum class Visit { None, Open, Done };

// Depth-first walk over "deck i deals a card naming deck j"; returns the
// position of a deck on a cycle, or -1.
int FindCycle(const PickupDefinition& definition, std::size_t deck, std::vector<Visit>& state) {
  state[deck] = Visit::Open;
  for (const PickupDeckEntry& entry : definition.Decks[deck].Entries) {
    if (entry.Count <= 0) continue;
    const int next = definition.FindDeck(entry.Name.c_str(), definition.Decks.size());
    if (next < 0) continue;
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
  ReadFields<PickupDefinition>(element, *this, kFields);
  Decks.clear();
  for (pugi::xml_node deckElement : element.child("Decks").children("Deck")) {
    PickupDeckInfo& deck = Decks.emplace_back();
    deck.Name = deckElement.attribute("Name").value();
    for (pugi::xml_node entryElement : deckElement.children("Entry")) {
      PickupDeckEntry& entry = deck.Entries.emplace_back();
      ReadField(entryElement, nullptr, "Name", entry.Name);
      ReadField(entryElement, nullptr, "Count", entry.Count);
    }
  }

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
  const std::size_t count = std::min(limit, Decks.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (Decks[i].Name == card) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qrn
