/*
 * Fills a LevelGenerationSettings record from one XML element. Read first takes the common fields,
 * the spawn lists, the decks, the placeholders and the spawn rates. It then looks at the two
 * specific patch names: with both empty it goes on to ReadLayout, with both set the layout is
 * skipped, and with just one it reports an error. That choice rests on names the common table has
 * just read, so the table has to run first. Bad data is reported through ThrowAssertReleaseError
 * after earlier values have already been stored in the record.
 */
#include "Game/Definitions/LevelGenerationSettings.h"

#include <algorithm>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {
namespace {

using L = LevelGenerationSettings;

// Values read for every block, whether fixed patch or generated layout.
const DefinitionField<L> kCommonFields[] = {
    {"SpecificPatchset", nullptr, &L::SpecificPatchset},
    {"SpecificPatch", nullptr, &L::SpecificPatch},
    {"HullType", nullptr, &L::HullType},
    {"LootTier", nullptr, &L::LootTier},
    {"LootMultiplier", nullptr, &L::LootMultiplier},
    {"Pickups", nullptr, &L::Pickups},
    {"FowIgnoresDoorMask", nullptr, &L::FowIgnoresDoorMask},
    {"EnemySpawn", "BaseUnits", &L::EnemySpawnBaseUnits},
    {"EnemySpawn", "ShipSizeScale", &L::EnemySpawnShipSizeScale},
    {"BonusSpawn", "BaseUnits", &L::BonusSpawnBaseUnits},
    {"BonusSpawn", "ShipSizeScale", &L::BonusSpawnShipSizeScale},
    {"LockedDoors", "Min", &L::LockedDoorsMin},
    {"LockedDoors", "Max", &L::LockedDoorsMax},
    {"DirectActorsTowardEntrance", nullptr, &L::DirectActorsTowardEntrance},
};

// Layout values, read only when no specific patch is named.
const DefinitionField<L> kLayoutFields[] = {
    {"PatchsetGroup", nullptr, &L::PatchsetGroup},
    {"SideConnectionChance", nullptr, &L::SideConnectionChance},
    {"InnerSize", nullptr, &L::InnerSize},
    {"OuterSize", nullptr, &L::OuterSize},
    {"InnerAreaAlignment", nullptr, &L::InnerAreaAlignment},
    {"StartAlignment", nullptr, &L::StartAlignment},
};

const KeywordValue kStrategies[] = {{"max_distance", SpawnRateStrategy_MaxDistance}};

mapped_const_string_ref RequiredName(const pugi::xml_node& element, const char* attribute) {
  return mapped_const_string_ref::Intern(XmlGetAttributeRequired(element, attribute).value());
}

// Both bounds count as inside: with 1 and 28, the values 1 and 28 pass while 0 and 29 fail.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Values outside the range move to its nearer end and raise no error: (1.5, -0.2) becomes (1, 0).
void Clamp01(fpVector2& value) {
  value.x = std::clamp(value.x, 0.0f, 1.0f);
  value.y = std::clamp(value.y, 0.0f, 1.0f);
}

// Rooms go to the end of the list, so those already there stay and repeated names are kept. A null
// pugixml element has no children, which lets callers pass an absent list without testing it.
void AppendRoomTexts(const pugi::xml_node& element, std::vector<mapped_const_string_ref>& rooms) {
  for (const pugi::xml_node room : element.children("Room"))
    rooms.push_back(mapped_const_string_ref::Intern(room.child_value()));
}

// A route element's count and rooms; the count is checked whenever the element is there.
void ReadRoute(const pugi::xml_node& element, int32_t& count, std::vector<mapped_const_string_ref>& rooms,
               const char* error) {
  // An absent element leaves both count and rooms untouched, and the count is then not checked
  // here.
  if (!element) return;
  ReadAttributeInt(element, "Count", count);
  // This check knows nothing of the Abstract flag, so a route in an abstract block must have a
  // valid count too.
  if (!InRange(count, 1, 1000)) ThrowAssertReleaseError(error);
  AppendRoomTexts(element, rooms);
}

// A deck is stored as a flat list with one item per card: an entry A with Count 2 and an entry B
// with Count 1 give A, A, B.
void ReadPlaceholderDecks(const pugi::xml_node& element, L& record) {
  const pugi::xml_node decks = element.child("PlaceholderDecks");
  if (!decks) return;
  std::size_t deckCount = 0;
  // Counts children of every kind, so the total can exceed the number of Deck elements. It only
  // sizes the reserve and has no effect on the result.
  for ([[maybe_unused]] const pugi::xml_node deck : decks.children()) ++deckCount;
  record.PlaceholderDecks.reserve(record.PlaceholderDecks.size() + deckCount);
  for (const pugi::xml_node deck : decks.children("Deck")) {
    const mapped_const_string_ref deckName = RequiredName(deck, "Name");
    // The deck is created on first use and found again later, so a second Deck of the same name
    // adds its cards behind the first one's.
    std::vector<mapped_const_string_ref>& cards = record.PlaceholderDecks[deckName];
    for (const pugi::xml_node entry : deck.children("Entry")) {
      const mapped_const_string_ref name = RequiredName(entry, "Name");
      const int32_t count = ParseInt(XmlGetAttributeRequired(entry, "Count").value());
      // A count past any map's cells is a typing error, not a deck; refusing
      // it keeps one bad number from exhausting memory.
      if (count > L::kMaxPlaceholderDeckCount) {
        ThrowAssertReleaseError("Placeholder deck entry count out of bounds (encounter " + record.Name +
                                ", deck " + deckName.str() + ", entry " + name.str() +
                                ", count " + std::to_string(count) + ")");
      }
      // Zero or less adds no card. The test also keeps a negative count from becoming a huge
      // number in the cast to size_t. The deck itself exists by now, even if it stays empty.
      if (count > 0) cards.insert(cards.end(), static_cast<std::size_t>(count), name);
    }
  }
}

void ReadSpawnRates(const pugi::xml_node& element, L& record) {
  for (const pugi::xml_node rateElement : element.child("SpawnRates").children("SpawnRate")) {
    const mapped_const_string_ref group = XmlReadAttributeRef(rateElement, "SpawnGroup", mapped_const_string_ref());
    // This must come before the operator[] below, which creates the entry and would make each
    // group look like a duplicate. Groups that the record held before this call count as
    // duplicates as well.
    if (record.SpawnRates.count(group) != 0)
      ThrowAssertReleaseError("Duplicate spawn rates specified: " + group.str());
    SpawnRate& rate = record.SpawnRates[group];
    ReadAttributeFloat(rateElement, "RoomRate", rate.RoomRate);
    // A rate of 1.7 becomes 1 and one of -0.3 becomes 0, with no error.
    rate.RoomRate = std::clamp(rate.RoomRate, 0.0f, 1.0f);
    ReadAttributeInt(rateElement, "RoomMaxCount", rate.RoomMaxCount);
    ReadAttributeInt(rateElement, "GlobalMaxCount", rate.GlobalMaxCount);
    if (const pugi::xml_attribute strategy = rateElement.attribute("Strategy"))
      rate.Strategy = ParseKeyword(strategy.value(), kStrategies, rate.Strategy);
  }
}

// An abstract block may leave its sizes, patch set group and main route count incomplete, so those
// checks are skipped for it.
void ReadLayout(const pugi::xml_node& element, L& record, bool abstract) {
  ReadFields<L>(element, record, kLayoutFields);
  for (const pugi::xml_node area : element.child("ReservedAreas").children("Area"))
    record.ReservedAreas.push_back(ParseInt4(area.child_value()));
  Clamp01(record.InnerAreaAlignment);
  Clamp01(record.StartAlignment);
  if (const pugi::xml_node startRoom = element.child("StartRoom"))
    record.StartRooms.push_back(mapped_const_string_ref::Intern(startRoom.child_value()));

  // On each axis the inner size must be at least 1 and at most the outer size, which itself ends
  // at 28. Inner 10 by 8 in outer 12 by 8 passes; inner 13 by 8 fails on x. The inner limit of
  // 1000 is wider than the outer one, so the comparison of the two is what really bounds it.
  if (!abstract) {
    if (!InRange(record.InnerSize.x, 1, 1000) || !InRange(record.InnerSize.y, 1, 1000))
      ThrowAssertReleaseError("Level inner size out of bounds.");
    if (!InRange(record.OuterSize.x, 1, 28) || !InRange(record.OuterSize.y, 1, 28))
      ThrowAssertReleaseError("Level outer size out of bounds.");
    if (record.InnerSize.x > record.OuterSize.x)
      ThrowAssertReleaseError("Level inner size is larger than outer size (x = " +
                              std::to_string(record.OuterSize.x) + ")");
    if (record.InnerSize.y > record.OuterSize.y)
      ThrowAssertReleaseError("Level inner size is larger than outer size (y = " +
                              std::to_string(record.OuterSize.y) + ")");
    if (record.PatchsetGroup.empty()) ThrowAssertReleaseError("Missing PatchsetGroup entry.");
  }

  // Follows the single StartRoom read above, so when both elements are present that room comes
  // before these.
  AppendRoomTexts(element.child("StartRooms"), record.StartRooms);
  // The count is not checked at this point, unlike in ReadRoute, since an abstract block may have
  // one out of range. The check for other blocks stands at the end and runs even without a
  // MainRoute element.
  if (const pugi::xml_node mainRoute = element.child("MainRoute")) {
    ReadAttributeInt(mainRoute, "Count", record.MainRouteCount);
    AppendRoomTexts(mainRoute, record.MainRouteRooms);
  }
  ReadRoute(element.child("Connectors"), record.ConnectorsCount, record.ConnectorRooms,
            "Connectors count out of bounds.");
  ReadRoute(element.child("Annexes"), record.AnnexesCount, record.AnnexRooms, "Annexes count out of bounds.");
  // Each Room adds a new instance, so the same name can occur more than once. The reference is
  // used only until the next emplace_back, which may move the elements.
  for (const pugi::xml_node room : element.child("InstanceRooms").children("Room")) {
    InstanceRoom& instance = record.InstanceRooms.emplace_back();
    ReadAttributeName(room, "Name", instance.Name);
    ReadAttributeVector2(room, "PlacementBias", instance.PlacementBias);
    ReadAttributeInt(room, "PlacementDepthMin", instance.PlacementDepthMin);
  }
  if (!abstract && !InRange(record.MainRouteCount, 1, 1000))
    ThrowAssertReleaseError("MainRoute count out of bounds.");
}

}  // namespace

void LevelGenerationSettings::Read(const pugi::xml_node& element, LevelGenerationSettings& record) {
  const bool abstract = XmlReadAttributeBool(element, "Abstract", false);
  ReadFields<L>(element, record, kCommonFields);
  // The common table has already read the BaseUnits and ShipSizeScale attributes of this element;
  // here the entries of its patch list follow.
  if (const pugi::xml_node spawn = element.child("EnemySpawn")) PatchEntry::ReadList(spawn, record.EnemySpawn);
  if (const pugi::xml_node spawn = element.child("BonusSpawn")) PatchEntry::ReadList(spawn, record.BonusSpawn);
  ReadPlaceholderDecks(element, record);
  // A repeated Name overwrites the earlier replacement, whereas a repeated spawn group is an
  // error.
  for (const pugi::xml_node placeholder : element.child("Placeholders").children("Placeholder"))
    record.Placeholders[RequiredName(placeholder, "Name")] = RequiredName(placeholder, "ReplaceWith");
  ReadSpawnRates(element, record);

  // The test looks at the record and not at the element, so names the record held before the call
  // count too.
  if (record.SpecificPatchset.empty() && record.SpecificPatch.empty()) {
    ReadLayout(element, record, abstract);
  } else if (record.SpecificPatchset.empty() || record.SpecificPatch.empty()) {
    ThrowAssertReleaseError("Both SpecificPatchset and SpecificPatch must be set if either of them are set.");
  }
}

}  // namespace qrn
