/*
 * Fills a level generation record from XML, using field tables for plain values and separate
 * readers for decks, spawn rates, routes and instance rooms. Read always handles the common part;
 * ReadLayout runs only if the record names neither a specific patch set nor a specific patch.
 * Having one of the two without the other is an error. The Abstract flag is passed down to
 * ReadLayout, where it turns off the checks that an incomplete block could not meet.
 */
#include "Game/Definitions/Mission/LevelGenerationSettings.h"

#include <algorithm>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {
namespace {

using L = LevelGenerationSettings;

// Values read for every block, whether fixed patch or generated layout.
const FieldRow<L> kCommonFields[] = {
    Field<&L::SpecificPatchset>("SpecificPatchset"),
    Field<&L::SpecificPatch>("SpecificPatch"),
    Field<&L::HullType>("HullType"),
    Field<&L::LootTier>("LootTier"),
    Field<&L::LootMultiplier>("LootMultiplier"),
    Field<&L::Pickups>("Pickups"),
    Field<&L::FowIgnoresDoorMask>("FowIgnoresDoorMask"),
    Field<&L::EnemySpawnBaseUnits>("EnemySpawn", "BaseUnits"),
    Field<&L::EnemySpawnShipSizeScale>("EnemySpawn", "ShipSizeScale"),
    Field<&L::BonusSpawnBaseUnits>("BonusSpawn", "BaseUnits"),
    Field<&L::BonusSpawnShipSizeScale>("BonusSpawn", "ShipSizeScale"),
    Field<&L::LockedDoorsMin>("LockedDoors", "Min"),
    Field<&L::LockedDoorsMax>("LockedDoors", "Max"),
    Field<&L::DirectActorsTowardEntrance>("DirectActorsTowardEntrance"),
};

// Layout values, read only when no specific patch is named.
const FieldRow<L> kLayoutFields[] = {
    Field<&L::PatchsetGroup>("PatchsetGroup"),
    Field<&L::SideConnectionChance>("SideConnectionChance"),
    Field<&L::InnerSize>("InnerSize"),
    Field<&L::OuterSize>("OuterSize"),
    Field<&L::InnerAreaAlignment>("InnerAreaAlignment"),
    Field<&L::StartAlignment>("StartAlignment"),
    List<&L::ReservedAreas>("ReservedAreas", "Area").IgnoreInherit(),
};

// Read after the layout checks.
const FieldRow<L> kRouteFields[] = {
    List<&L::StartRooms>("StartRooms", "Room").IgnoreInherit(),
    Field<&L::MainRouteCount>("MainRoute", "Count"),
    List<&L::MainRouteRooms>("MainRoute", "Room").IgnoreInherit(),
};

const FieldRow<InstanceRoom> kInstanceRoomFields[] = {
    Field<&InstanceRoom::Name>(nullptr, "Name"),
    Field<&InstanceRoom::PlacementBias>(nullptr, "PlacementBias"),
    Field<&InstanceRoom::PlacementDepthMin>(nullptr, "PlacementDepthMin"),
};

const FieldRow<SpawnRate> kSpawnRateFields[] = {
    Field<&SpawnRate::RoomRate>(nullptr, "RoomRate"),
    Field<&SpawnRate::RoomMaxCount>(nullptr, "RoomMaxCount"),
    Field<&SpawnRate::GlobalMaxCount>(nullptr, "GlobalMaxCount"),
    Field<&SpawnRate::Strategy>(nullptr, "Strategy").KeepUnknown(),
};

// The nullptr means that no child is involved: the attribute is taken from the element itself.
mapped_const_string_ref RequiredName(const pugi::xml_node& element, const char* attribute)
{
    return RequiredField<mapped_const_string_ref>(element, nullptr, attribute);
}

// The limits themselves are allowed, so a range from 1 to 1 accepts exactly the value 1.
bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Each axis is limited on its own and no error is raised: (0.5, 3) becomes (0.5, 1).
void Clamp01(fpVector2& value)
{
    value.x = std::clamp(value.x, 0.0f, 1.0f);
    value.y = std::clamp(value.y, 0.0f, 1.0f);
}

// A route element's count and rooms; the count is checked whenever the element is there.
void ReadRoute(const pugi::xml_node& element, int32_t& count, std::vector<mapped_const_string_ref>& rooms,
               const char* error)
{
    // For an absent element the earlier count and rooms stay, and the count is not looked at.
    if (!element)
        return;
    ReadField(element, nullptr, "Count", count);
    // Applies to abstract blocks as well, since this function is not told about the flag.
    if (!InRange(count, 1, L::kMaxRouteCount))
        ThrowAssertReleaseError(error);
    // The list grows before each Room is read, so a Room without text still takes a place in it.
    for (const pugi::xml_node room : element.children("Room"))
        ReadField(room, nullptr, nullptr, rooms.emplace_back());
}

// Writes each entry out as that many copies of its name, behind any cards the deck already has. A
// deck holding X that gets an entry Y with Count 3 becomes X, Y, Y, Y.
void ReadPlaceholderDecks(const pugi::xml_node& element, L& record)
{
    const pugi::xml_node decks = element.child("PlaceholderDecks");
    if (!decks)
        return;
    // An upper estimate for the reserve: children that are not Deck elements are counted too,
    // which costs a little space and changes nothing else.
    std::size_t deckCount = 0;
    for ([[maybe_unused]] const pugi::xml_node deck : decks.children())
        ++deckCount;
    record.PlaceholderDecks.reserve(record.PlaceholderDecks.size() + deckCount);
    for (const pugi::xml_node deck : decks.children("Deck")) {
        const mapped_const_string_ref deckName = RequiredName(deck, "Name");
        // Two Deck elements with the same name share this one list, so their cards are joined.
        std::vector<mapped_const_string_ref>& cards = record.PlaceholderDecks[deckName];
        for (const pugi::xml_node entry : deck.children("Entry")) {
            const mapped_const_string_ref name = RequiredName(entry, "Name");
            const int32_t count = RequiredField<int32_t>(entry, nullptr, "Count");
            // A count past any map's cells is a typing error, not a deck; refusing
            // it keeps one bad number from exhausting memory.
            if (count > L::kMaxPlaceholderDeckCount) {
                ThrowAssertReleaseError("Placeholder deck entry count out of bounds (encounter " + record.Name +
                                        ", deck " + deckName.str() + ", entry " + name.str() + ", count " +
                                        std::to_string(count) + ")");
            }
            // A count of 0 or below is accepted and adds nothing. Without the test, a negative one
            // would turn into an enormous size_t.
            if (count > 0)
                cards.insert(cards.end(), static_cast<std::size_t>(count), name);
        }
    }
}

void ReadSpawnRates(const pugi::xml_node& element, L& record)
{
    for (const pugi::xml_node rateElement : element.child("SpawnRates").children("SpawnRate")) {
        // Stays a default name when the attribute is absent, so two SpawnRate elements without a
        // SpawnGroup clash as duplicates.
        mapped_const_string_ref group;
        ReadField(rateElement, nullptr, "SpawnGroup", group);
        // Has to run before the operator[] below, which would add the group and so make this test
        // true each time. It also refuses a group that was in the record before the call.
        if (record.SpawnRates.count(group) != 0)
            ThrowAssertReleaseError("Duplicate spawn rates specified: " + group.str());
        SpawnRate& rate = record.SpawnRates[group];
        ReadFields(rateElement, rate, kSpawnRateFields);
        // Has to follow ReadFields, which stores the rate as written: 2.5 is stored first and
        // becomes 1 here.
        rate.RoomRate = std::clamp(rate.RoomRate, 0.0f, 1.0f);
    }
}

// Runs in three stages: the layout values and their checks, then the routes and rooms, then the
// main route check. An error in the sizes is therefore reported before any route is read.
void ReadLayout(const pugi::xml_node& element, L& record, bool abstract)
{
    ReadFields(element, record, kLayoutFields);
    // The alignments are corrected for abstract blocks too, as this stands outside the checks
    // below.
    Clamp01(record.InnerAreaAlignment);
    Clamp01(record.StartAlignment);
    mapped_const_string_ref startRoom;
    // The result tells whether a start room was read. Without the test, a block with no StartRoom
    // would add an empty name to the list.
    if (ReadField(element, "StartRoom", nullptr, startRoom))
        record.StartRooms.push_back(startRoom);

    // The own limits of both sizes are tested before they are compared with each other. Equal
    // sizes are allowed: inner 6 by 6 in outer 6 by 6 passes, while inner 7 by 6 fails on x.
    if (!abstract) {
        if (!InRange(record.InnerSize.x, 1, L::kMaxInnerSize) || !InRange(record.InnerSize.y, 1, L::kMaxInnerSize))
            ThrowAssertReleaseError("Level inner size out of bounds.");
        if (!InRange(record.OuterSize.x, 1, L::kMaxOuterSize) || !InRange(record.OuterSize.y, 1, L::kMaxOuterSize))
            ThrowAssertReleaseError("Level outer size out of bounds.");
        if (record.InnerSize.x > record.OuterSize.x)
            ThrowAssertReleaseError(
                "Level inner size is larger than outer size (x = " + std::to_string(record.OuterSize.x) + ")");
        if (record.InnerSize.y > record.OuterSize.y)
            ThrowAssertReleaseError(
                "Level inner size is larger than outer size (y = " + std::to_string(record.OuterSize.y) + ")");
        if (record.PatchsetGroup.empty())
            ThrowAssertReleaseError("Missing PatchsetGroup entry.");
    }

    ReadFields(element, record, kRouteFields);
    ReadRoute(element.child("Connectors"), record.ConnectorsCount, record.ConnectorRooms,
              "Connectors count out of bounds.");
    ReadRoute(element.child("Annexes"), record.AnnexesCount, record.AnnexRooms, "Annexes count out of bounds.");
    // Adds one instance for each Room and fills it in place, so the order in the XML is kept and
    // repeated names stay separate.
    for (const pugi::xml_node room : element.child("InstanceRooms").children("Room"))
        ReadFields(room, record.InstanceRooms.emplace_back(), kInstanceRoomFields);
    // Cannot move up to the other checks, because the count is only read by kRouteFields after
    // them. It also runs when there is no MainRoute element, and then judges the value the record
    // already had.
    if (!abstract && !InRange(record.MainRouteCount, 1, L::kMaxRouteCount))
        ThrowAssertReleaseError("MainRoute count out of bounds.");
}

} // namespace

void LevelGenerationSettings::Read(const pugi::xml_node& element, LevelGenerationSettings& record)
{
    // Starts as false, so a block without the attribute has to pass all the checks.
    bool abstract = false;
    ReadField(element, nullptr, "Abstract", abstract);
    ReadFields(element, record, kCommonFields);
    // The attributes of this element came in with the common table; this reads the patch entries
    // below it. Without the element the record's list is left alone.
    if (const pugi::xml_node spawn = element.child("EnemySpawn"))
        PatchEntry::ReadList(spawn, record.EnemySpawn);
    if (const pugi::xml_node spawn = element.child("BonusSpawn"))
        PatchEntry::ReadList(spawn, record.BonusSpawn);
    ReadPlaceholderDecks(element, record);
    // The last Placeholder with a given Name wins. Both attributes are required, so a replacement
    // cannot be left out.
    for (const pugi::xml_node placeholder : element.child("Placeholders").children("Placeholder"))
        record.Placeholders[RequiredName(placeholder, "Name")] = RequiredName(placeholder, "ReplaceWith");
    ReadSpawnRates(element, record);

    // Uses the record's values, so a patch named before this call also keeps the layout from being
    // read.
    if (record.SpecificPatchset.empty() && record.SpecificPatch.empty()) {
        ReadLayout(element, record, abstract);
    } else if (record.SpecificPatchset.empty() || record.SpecificPatch.empty()) {
        ThrowAssertReleaseError("Both SpecificPatchset and SpecificPatch must be set if either of them are set.");
    }
}

} // namespace qrn
