/*
 * Runs the player's crew during a mission: finds its living members, chooses tiles for them, walks
 * or places them there, keeps the campaign roster and the units on the map in step, and drives
 * recruiting. World's crewIds holds unit ids while the campaign's CrewTable holds names;
 * AddCrewMember updates both. Tiles come from PlayerStarts, those of the player's ship for
 * stations and the ready room, those of the other tile maps for boarding. Recruiting is a state
 * machine over pendingActorId_ and recruitState_: AskToRecruit starts it, the popup's answer only
 * sets the next state, and Update carries it out once no conversation is active.
 */
#include "Game/Battle/CrewSimulator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kCrewDummy = "crew_dummy";
// The loadout slots whose items count as unseen items; the fourth holds the hat.
constexpr std::size_t kItemSlots = 3;
// Index into a roster row's Values; a value there is an id in HatTable, and 0 is treated as no
// hat.
constexpr std::size_t kHatSlot = 3;

// Null when the id no longer resolves or names something other than a tile map; the type check is
// what makes the static_cast valid.
TileMap* PlayerShipOf(const World& world)
{
    Entity* found = world.registry.Find(world.playerShipId);
    return found != nullptr && found->type == EntityType::TileMap ? static_cast<TileMap*>(found) : nullptr;
}

// crewIds stores ids as signed integers, so the value is cast back before the lookup. A unit whose
// destruction has begun is still in the registry but counts as gone here.
Actor* LiveActor(const World& world, std::int32_t id)
{
    Actor* unit = world.registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
    return unit != nullptr && unit->destroyState == 0 ? unit : nullptr;
}

// A unit (not `ignored`) stands on the tile.
bool HasOtherActor(TacticsController& tactics, const iVector2& tile, const Actor* ignored)
{
    // Objects that are not actors can be returned for a tile too, so the result is checked before
    // the tile counts as occupied.
    const GameObject* there = tactics.GetActorAtTile(tile, ignored, false);
    return there != nullptr && there->IsActor();
}

// The middle of the tile horizontally and its far edge vertically: tile (3, 2) gives 3.5 tile
// widths and 3 tile heights.
fpVector2 TileFoot(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
            static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits};
}

} // namespace

// ---- Crew queries ----

void CrewSimulator::CollectCrewActors(std::vector<Actor*>& out) const
{
    // Appends to the caller's list without clearing it, in crewIds order; ids whose unit is
    // missing or being destroyed are skipped.
    for (std::int32_t id : world_->crewIds) {
        if (Actor* unit = LiveActor(*world_, id))
            out.push_back(unit);
    }
}

bool CrewSimulator::HasLiveCrew() const
{
    return std::any_of(world_->crewIds.begin(), world_->crewIds.end(),
                       [this](std::int32_t id) { return LiveActor(*world_, id) != nullptr; });
}

// Goes by the campaign roster rather than crewIds, so a unit whose definition is on the roster is
// found even before its id has been listed. Without a campaign nothing is appended.
void CrewSimulator::CollectCrewOnBoard(std::vector<Actor*>& out) const
{
    const Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr)
        return;
    TacticsController& tactics = simulator_->GetTacticsController();
    for (const NameIdTable::Entry& entry : campaign->Inventory.CrewTable.Entries) {
        if (Actor* unit = tactics.FindActorByDefinition(entry.Name))
            out.push_back(unit);
    }
}

// Needs both sides to agree: the name is on the campaign roster and a living unit in crewIds has
// that definition. SpawnMissingCrew and SpawnCrewAtStations use it to avoid spawning a member
// twice.
bool CrewSimulator::IsCrewMemberOnBoard(const std::string& name) const
{
    const Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr || !campaign->Inventory.CrewTable.Contains(name))
        return false;
    return std::any_of(world_->crewIds.begin(), world_->crewIds.end(), [&](std::int32_t id) {
        const Actor* unit = LiveActor(*world_, id);
        return unit != nullptr && unit->GetActorDefinition().Name == name.c_str();
    });
}

// Without a campaign both balances count as 0, so only a persona with no cost and no reputation
// requirement passes. Reputation is a threshold and is not spent.
bool CrewSimulator::CanAfford(const PersonaDefinition& persona) const
{
    const Persistent* campaign = CampaignOf(*world_);
    const std::int32_t money = campaign != nullptr ? campaign->Stash.Money : 0;
    const std::int32_t reputation = campaign != nullptr ? campaign->Summary.ReputationEarned : 0;
    return money >= persona.RecruitCost && reputation >= persona.RecruitReputation;
}

// ---- Positions ----

std::optional<iVector2> CrewSimulator::FindStationTile(const std::string& station, const Actor& unit,
                                                       bool placing) const
{
    const TileMap* ship = PlayerShipOf(*world_);
    if (ship == nullptr)
        return std::nullopt;
    TacticsController& tactics = simulator_->GetTacticsController();
    // Several starts may carry the same station name; the first acceptable one in ship order wins.
    for (const PlayerStart& start : ship->PlayerStarts) {
        if (start.CrewName != station)
            continue;
        // With placing set, an occupied tile is accepted and the first matching start is returned
        // at once. Otherwise a tile held by something other than this unit is passed over, so two
        // members sharing a station name can end up on different starts.
        if (!placing && tactics.GetActorAtTile(start.Tile, &unit, false) != nullptr)
            continue;
        return start.Tile;
    }
    return std::nullopt;
}

// Tries the persona's station first. A missing persona, an empty station or no acceptable start
// falls back to the player's start position, so the caller gets a tile in every case, though not
// necessarily a free one.
iVector2 CrewSimulator::FindCrewPosition(const std::string& name, const Actor& unit, bool placing) const
{
    if (const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(name);
        persona != nullptr && !persona->Station.empty()) {
        if (std::optional<iVector2> tile = FindStationTile(persona->Station.str(), unit, placing))
            return *tile;
    }
    return TileOfPoint(simulator_->GetPlayerStartPosition(), unit.pivot);
}

// Searches in three passes: ready room slots bearing the unit's name, then unnamed ready room
// slots, then any unnamed start on the ship. If none is free it returns the exit tile without an
// occupancy test, which is why WalkCrewToReadyRoom tests the tile again.
iVector2 CrewSimulator::FindReadyRoomSlot(const Actor& unit) const
{
    TileMap* ship = PlayerShipOf(*world_);
    if (ship == nullptr)
        return unit.GetTilePosition();
    TacticsController& tactics = simulator_->GetTacticsController();
    // The slot's node, when it has one that no other unit stands on.
    const auto freeNodeTile = [&](const PlayerStart& slot) -> std::optional<iVector2> {
        const GraphNode* node = ship->GetNode(slot.Tile);
        if (node == nullptr)
            return std::nullopt;
        // The node's own tile is used instead of the slot's, since the two may differ and the walk
        // has to end on the graph.
        const iVector2 tile{node->tileX, node->tileY};
        if (HasOtherActor(tactics, tile, &unit))
            return std::nullopt;
        return tile;
    };
    const std::string name = unit.GetActorDefinition().Name.str();
    std::vector<const PlayerStart*> unnamed;
    for (const PlayerStart& slot : ship->PlayerStarts) {
        if (!slot.ReadyRoomSlot)
            continue;
        // Unnamed slots are set aside until the whole list has been seen, so a slot with the
        // unit's name wins even when it comes later. With slots "", "", and the unit's name, the
        // third is tried first.
        if (slot.CrewName.empty()) {
            unnamed.push_back(&slot);
        } else if (slot.CrewName == name) {
            if (std::optional<iVector2> tile = freeNodeTile(slot))
                return *tile;
        }
    }
    for (const PlayerStart* slot : unnamed) {
        if (std::optional<iVector2> tile = freeNodeTile(*slot))
            return *tile;
    }
    for (const PlayerStart& position : ship->PlayerStarts) {
        if (!position.CrewName.empty())
            continue;
        if (std::optional<iVector2> tile = freeNodeTile(position))
            return *tile;
    }
    return ship->ExitTile;
}

// Gathers copies of the starts on every tile map except the player's ship. Callers may therefore
// sort the list and erase from it without touching the maps.
std::vector<PlayerStart> CrewSimulator::CollectBoardingPositions() const
{
    std::vector<PlayerStart> positions;
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        if (entity->id == world_->playerShipId)
            continue;
        const auto& map = static_cast<const TileMap&>(*entity);
        positions.insert(positions.end(), map.PlayerStarts.begin(), map.PlayerStarts.end());
    }
    return positions;
}

iVector2 CrewSimulator::GetFirstEnemyCrewPosition() const
{
    const std::vector<PlayerStart> positions = CollectBoardingPositions();
    return positions.empty() ? iVector2{0, 0} : positions.front().Tile;
}

// Only the column is compared, so a unit in any row counts once it is within kDockingEdgeColumns
// of the exit or beyond it. Without a player ship the answer is true, which makes BlocksUndocking
// true as well.
bool CrewSimulator::IsAtDockingEdge(const Actor& unit) const
{
    const TileMap* ship = PlayerShipOf(*world_);
    if (ship == nullptr)
        return true;
    return unit.GetTilePosition().x >= ship->ExitTile.x - kDockingEdgeColumns;
}

bool CrewSimulator::BlocksUndocking(const Actor& unit) const
{
    return IsAtDockingEdge(unit);
}

// ---- Movement and placement ----

bool CrewSimulator::WalkTo(Actor& unit, const iVector2& tile)
{
    TacticsController& tactics = simulator_->GetTacticsController();
    if (HasOtherActor(tactics, tile, &unit))
        return false;
    // The occupancy test is done above, with the walker itself left out.
    return tactics.OrderWalkTo(unit, tile, true);
}

// Asks for a tile with placing off, so occupied stations are passed over, and then goes through
// WalkTo, which can still refuse when the fallback tile is taken.
bool CrewSimulator::WalkToCrewPosition(Actor& unit)
{
    return WalkTo(unit, FindCrewPosition(unit.GetActorDefinition().Name.str(), unit, false));
}

// Unlike WalkToCrewPosition, this ignores who stands on the station: the lookup accepts an
// occupied tile and the order is given without WalkTo's test. Stowed and freshly spawned members
// thus head for their own station.
void CrewSimulator::SendToStation(Actor& unit)
{
    const iVector2 tile = FindCrewPosition(unit.GetActorDefinition().Name.str(), unit, true);
    simulator_->GetTacticsController().OrderWalkTo(unit, tile, true);
}

void CrewSimulator::StowCrewMember(Actor& unit)
{
    unit.alerted = false;
    SendToStation(unit);
}

void CrewSimulator::WalkCrewToReadyRoom()
{
    TacticsController& tactics = simulator_->GetTacticsController();
    for (std::int32_t id : world_->crewIds) {
        Actor* unit = LiveActor(*world_, id);
        if (unit == nullptr)
            continue;
        unit->alerted = true;
        const iVector2 tile = FindReadyRoomSlot(*unit);
        // Nobody is left out of this test, so a member already standing on its slot gets no new
        // order, and neither does one whose fallback exit tile is occupied.
        if (!HasOtherActor(tactics, tile, nullptr))
            tactics.OrderWalkTo(*unit, tile, true);
    }
}

// Sorts ascending by priority, then shuffles each run of equal priorities on its own. Priorities
// 2, 1, 2, 1 become 1, 1, 2, 2, and only the first pair and the last pair can change places. The
// stable sort makes the result depend on just the input order and the random draws.
void CrewSimulator::ShuffleByPriority(std::vector<PlayerStart>& positions, ShortRandom& random)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [](const PlayerStart& a, const PlayerStart& b) { return a.Priority < b.Priority; });
    for (std::size_t begin = 0; begin < positions.size();) {
        std::size_t end = begin + 1;
        while (end < positions.size() && positions[end].Priority == positions[begin].Priority)
            ++end;
        // Each element of the run is swapped with a random one at or before it, which gives an
        // even shuffle. A run of one draws no random number.
        for (std::size_t k = 1; k < end - begin; ++k) {
            const std::size_t r = static_cast<std::size_t>(random.NextBelow(k + 1));
            std::swap(positions[begin + k], positions[begin + r]);
        }
        begin = end;
    }
}

void CrewSimulator::WalkCrewToBoardingPositions()
{
    std::vector<PlayerStart> positions = CollectBoardingPositions();
    if (positions.empty() && !world_->crewIds.empty())
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Crew: patch '" + EncounterPatchName() + "' has no crew positions; the crew stays on its own ship");
    // The session's generator is used when there is one, so this shuffle advances its sequence by
    // one draw for each element after the first in a run.
    ShuffleByPriority(positions, Random15());
    TacticsController& tactics = simulator_->GetTacticsController();
    for (std::int32_t id : world_->crewIds) {
        Actor* unit = LiveActor(*world_, id);
        if (unit == nullptr)
            continue;
        unit->alerted = true;
        // Highest priority first: the sorted list is walked from its end.
        for (std::size_t i = positions.size(); i-- > 0;) {
            const PlayerStart& position = positions[i];
            const GraphNode* node = simulator_->GetTileMapSimulator().GetNode(position.Tile);
            if (node == nullptr)
                continue;
            const iVector2 nodeTile{node->tileX, node->tileY};
            // The node's tile and the position's tile may differ, so both must be free of other
            // units.
            if (HasOtherActor(tactics, nodeTile, unit) || HasOtherActor(tactics, position.Tile, unit))
                continue;
            // A unit already on the tile needs no path, so it claims the position without an
            // order. Otherwise the order must be accepted and leave a path; if not, the next
            // position is tried.
            const bool standing = unit->GetTilePosition() == position.Tile;
            if (standing || (tactics.OrderWalkTo(*unit, position.Tile, true) && unit->locomotion.HasPath())) {
                // Claimed positions leave the list, so a later member cannot be sent to a tile
                // that an earlier one is still walking to. Erasing inside the loop works because
                // the break follows at once.
                positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
}

// Used for the log warnings: the specific patch when the encounter names one, otherwise the
// encounter's own name, and empty without an encounter.
std::string CrewSimulator::EncounterPatchName() const
{
    if (world_->encounter == nullptr)
        return "";
    const LevelGenerationSettings& settings = world_->encounter->GeneratorDefinition;
    return settings.SpecificPatch != "" ? settings.SpecificPatch.str() : world_->encounter->Name.str();
}

void CrewSimulator::PlaceCrew()
{
    const std::vector<PlayerStart> positions = CollectBoardingPositions();
    // Members and positions are paired by index, without priorities or shuffling. With 3 positions
    // and 5 members the first 3 are placed, the other 2 stay put and the warning below is logged.
    const std::size_t placed = std::min(positions.size(), world_->crewIds.size());
    for (std::size_t i = 0; i < placed; ++i) {
        Actor* unit = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(world_->crewIds[i])));
        // A missing unit still uses up its index, so its position stays empty instead of passing
        // to the next member.
        if (unit == nullptr)
            continue;
        simulator_->GetLocomotion().PlaceActor(*unit, TileFoot(positions[i].Tile));
        unit->alerted = true;
    }
    if (placed < world_->crewIds.size()) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Crew: patch '" + EncounterPatchName() + "' has " + std::to_string(positions.size()) +
                    " crew positions for " + std::to_string(world_->crewIds.size()) +
                    " crew members; the rest stay where they are");
    }
}

void CrewSimulator::PlaceCrewAtStations()
{
    for (std::int32_t id : world_->crewIds) {
        Actor* unit = LiveActor(*world_, id);
        if (unit == nullptr)
            continue;
        // Members are placed one after another with placing off, so each lookup sees where the
        // earlier ones were put and can choose another start of the same station.
        const iVector2 tile = FindCrewPosition(unit->GetActorDefinition().Name.str(), *unit, false);
        // The pivot offsets the point within the tile: column 4 with a pivot x of 0.5 gives 4.5
        // tile widths.
        simulator_->GetLocomotion().PlaceActor(*unit,
                                               {(static_cast<float>(tile.x) + unit->pivot.x) * kTileWidthUnits,
                                                (static_cast<float>(tile.y) + unit->pivot.y) * kTileHeightUnits});
    }
}

// Moves ownership of members who have left the player's ship to the map they stand on. Members
// owned by another map already, or standing on no map, keep their owner.
void CrewSimulator::HandOverBoardedCrew()
{
    for (std::int32_t id : world_->crewIds) {
        Actor* unit = LiveActor(*world_, id);
        if (unit == nullptr || !world_->playerShipId.IsValid() || unit->ownerMapId != world_->playerShipId)
            continue;
        const Entity::ID standsOn = world_->GetTileMapIdAt(*unit);
        if (standsOn.IsValid() && standsOn != world_->playerShipId)
            unit->ownerMapId = standsOn;
    }
}

// ---- Roster ----

void CrewSimulator::AddCrewMember(const std::string& name, bool skipUnseen, bool force)
{
    // force only waives the persona requirement; an actor definition is needed in any case.
    if (!force && TableOf<PersonaDefinition>().Find(name) == nullptr)
        return;
    const ActorDefinition* definition = TableOf<ActorDefinition>().Find(name);
    if (definition == nullptr)
        return;
    Persistent* campaign = CampaignOf(*world_);
    bool isNew = false;
    NamedValue* record = nullptr;
    if (campaign != nullptr) {
        CrewInventory& inventory = campaign->Inventory;
        // Remembered before the name is added, because the hat handling below depends on whether
        // this is the member's first entry.
        isNew = !inventory.CrewTable.Contains(name);
        if (isNew)
            inventory.CrewTable.Add(name);
        record = &inventory.Rows.FindOrAdd(name);
        // A new member's default hat is registered in HatTable and its id stored in the row. An
        // existing row is left alone, so a hat chosen earlier survives a repeated call.
        if (isNew && definition->Hat != "") {
            record->Values[kHatSlot] = inventory.HatTable.Add(definition->Hat.str());
        }
    }
    TacticsController& tactics = simulator_->GetTacticsController();
    // The roster entry above is made even when no such unit is on the map. When there is one, it
    // joins the player's faction, and its id is listed once however often this is called.
    if (Actor* unit = tactics.FindActorByDefinition(name)) {
        unit->faction = mapped_const_string_ref::InternString(world_->playerFactionName);
        unit->alerted = true;
        const auto crewId = static_cast<std::int32_t>(unit->id.value);
        if (std::find(world_->crewIds.begin(), world_->crewIds.end(), crewId) == world_->crewIds.end())
            world_->crewIds.push_back(crewId);
        // Only a member who was already on the roster gets the stored hat put on; a new one's row
        // holds just the default from its own definition.
        if (!isNew && campaign != nullptr && record != nullptr && record->Values[kHatSlot] != 0)
            tactics.SetActorHat(*unit, campaign->Inventory.HatTable.GetName(record->Values[kHatSlot]));
        tactics.RefreshActions(*unit);
    }
    if (skipUnseen || campaign == nullptr)
        return;
    // Clears the unseen marks of the member, of the items in its first three slots and of its hat.
    // With skipUnseen the marks stay as they are.
    campaign->UnseenCharacters.erase(campaign->Inventory.CrewTable.FindId(name));
    if (record != nullptr) {
        for (std::size_t slot = 0; slot < kItemSlots; ++slot)
            campaign->UnseenItems.erase(record->Values[slot]);
        campaign->UnseenHats.erase(record->Values[kHatSlot]);
    }
}

// Adds the member to CrewOrder as well as to the roster, which AddCrewMember alone does not do.
// ReplaceNonCrewWithDummies treats roster members absent from that list as not taking part. The id
// is 0 when the name could not be added.
void CrewSimulator::Recruit(const std::string& name)
{
    AddCrewMember(name, false, false);
    Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr)
        return;
    if (const std::uint32_t id = campaign->Inventory.CrewTable.FindId(name); id != 0)
        campaign->Inventory.CrewOrder.push_back(id);
}

Actor* CrewSimulator::SpawnCrewMember(const std::string& name)
{
    if (TableOf<PersonaDefinition>().Find(name) == nullptr || TableOf<ActorDefinition>().Find(name) == nullptr)
        return nullptr;
    // A unit with this definition already on the map is enrolled and returned, so no second one is
    // spawned.
    if (Actor* existing = simulator_->GetTacticsController().FindActorByDefinition(name)) {
        AddCrewMember(name, false, false);
        return existing;
    }
    fpVector2 spawnPoint;
    if (const TileMap* ship = PlayerShipOf(*world_); ship != nullptr) {
        // No unit yet: the station test counts every unit on the tile.
        const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(name);
        std::optional<iVector2> station;
        if (persona->Station != "") {
            for (const PlayerStart& start : ship->PlayerStarts) {
                if (start.CrewName == persona->Station.c_str() &&
                    !HasOtherActor(simulator_->GetTacticsController(), start.Tile, nullptr)) {
                    station = start.Tile;
                    break;
                }
            }
        }
        // A free station of the persona comes first, then the player's start position. The pivot
        // is zero because no unit exists yet to supply one.
        spawnPoint = TileFoot(station ? *station : TileOfPoint(simulator_->GetPlayerStartPosition(), {0.0f, 0.0f}));
    } else {
        std::optional<fpVector2> start;
        const TileMap* first = nullptr;
        for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
            const auto& map = static_cast<const TileMap&>(*entity);
            if (first == nullptr)
                first = &map;
            // Without a player ship the first map with a finite start position is used. If none
            // has one, the first map's exit tile serves, and tile (0, 0) when there are no maps.
            if (map.PlayerStartPosition.IsFinite()) {
                start = map.PlayerStartPosition;
                break;
            }
        }
        spawnPoint = start ? *start : TileFoot(first != nullptr ? first->ExitTile : iVector2{0, 0});
    }
    Actor* unit = simulator_->GetEntitySimulator().SpawnActorAt(spawnPoint, name, false);
    // Enrolling comes after the spawn because AddCrewMember looks the unit up by definition to set
    // its faction and list its id.
    if (unit != nullptr)
        AddCrewMember(name, false, false);
    return unit;
}

void CrewSimulator::SpawnMissingCrew()
{
    const Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr)
        return;
    const std::string captain = Constants::GetDefault().Captain.str();
    // Spawning adds no roster entries, so the list can be walked as it is.
    const std::vector<NameIdTable::Entry> roster = campaign->Inventory.CrewTable.Entries;
    for (const NameIdTable::Entry& entry : roster) {
        // The captain is left out, and members already living on board are skipped, so repeated
        // calls do not duplicate anyone.
        if (entry.Name != captain && !IsCrewMemberOnBoard(entry.Name))
            SpawnCrewMember(entry.Name);
    }
}

void CrewSimulator::SpawnCrewAtStations()
{
    const Persistent* campaign = CampaignOf(*world_);
    const TileMap* ship = PlayerShipOf(*world_);
    if (campaign == nullptr || ship == nullptr)
        return;
    const std::string captain = Constants::GetDefault().Captain.str();
    const std::vector<NameIdTable::Entry> roster = campaign->Inventory.CrewTable.Entries;
    for (const NameIdTable::Entry& entry : roster) {
        if (entry.Name == captain || IsCrewMemberOnBoard(entry.Name))
            continue;
        const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(entry.Name);
        if (persona == nullptr)
            return;
        const bool hasStation =
            std::any_of(ship->PlayerStarts.begin(), ship->PlayerStarts.end(),
                        [&](const PlayerStart& start) { return start.CrewName == persona->Station.c_str(); });
        if (!hasStation)
            return;
        if (Actor* unit = SpawnCrewMember(entry.Name))
            SendToStation(*unit);
    }
}

// Rebuilds crewIds without dead, missing or repeated ids, keeping the order of first appearance,
// and derives crewNames from the units that remain.
void CrewSimulator::SettleCrew()
{
    std::vector<std::int32_t> kept;
    std::set<std::string> names;
    for (const std::int32_t id : world_->crewIds) {
        const Actor* unit = LiveActor(*world_, id);
        if (unit == nullptr || std::find(kept.begin(), kept.end(), id) != kept.end())
            continue;
        kept.push_back(id);
        names.insert(unit->GetActorDefinition().Name.str());
    }
    world_->crewIds = std::move(kept);
    world_->crewNames = std::move(names);
}

void CrewSimulator::ReplaceNonCrewWithDummies()
{
    const Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr)
        return;
    const CrewInventory& inventory = campaign->Inventory;
    // Units are collected first and replaced afterwards, because spawning and destroying while
    // walking the registry would change what is being iterated.
    std::vector<Actor*> replaced;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        // The captain leads every mission, listed or not.
        if (unit->faction != world_->playerFactionName.c_str() || unit->id == world_->playerActorId)
            continue;
        const std::uint32_t crewId = inventory.CrewTable.FindId(unit->GetActorDefinition().Name.str());
        // Id 0 means the unit is not on the roster, and such a unit is kept even though it has the
        // player's faction. Only roster members missing from CrewOrder are replaced.
        if (crewId == 0 ||
            std::find(inventory.CrewOrder.begin(), inventory.CrewOrder.end(), crewId) != inventory.CrewOrder.end())
            continue;
        replaced.push_back(unit);
    }
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    for (Actor* unit : replaced) {
        // The dummy is spawned before the unit is destroyed, since the unit's position is needed
        // for it.
        entities.SpawnGameObject(unit->GetPosition(), kCrewDummy, false);
        entities.DestroyEntityImmediate(*unit);
    }
    simulator_->RefreshCrewAboard();
}

// ---- Recruiting ----

void CrewSimulator::Update()
{
    // An id of 0 means no recruit is pending. An active conversation holds every state back, so
    // the popup and the final step wait until the talking is over.
    if (pendingActorId_ == 0 || FindActiveConversation(world_->sequenceQueue) != nullptr)
        return;
    switch (recruitState_) {
    case RecruitState::Ask:
        ShowRecruitPopup(pendingActorId_);
        break;
    case RecruitState::Waiting:
        break;
    case RecruitState::Accepted:
        AcceptRecruit();
        break;
    case RecruitState::Declined:
        if (Actor* unit = LiveActor(*world_, pendingActorId_))
            simulator_->GetTacticsController().GetBarks().BarkRecruited(*unit, false);
        pendingActorId_ = 0;
        break;
    case RecruitState::Recruiting:
        RecruitPending(pendingActorId_);
        break;
    // Reached in Idle, for example after ShowRecruitPopup returned early because the unit or its
    // persona was gone; dropping the id ends the attempt.
    default:
        pendingActorId_ = 0;
        break;
    }
}

void CrewSimulator::AskToRecruit(std::int32_t actorId)
{
    Actor* unit = LiveActor(*world_, actorId);
    if (unit == nullptr || world_->GetCrewMember(*unit) == nullptr)
        return;
    pendingActorId_ = actorId;
    // Set before the conversation starts, so that Update opens the popup when it ends. The
    // first-time question is tried before the repeat one, and with neither the popup opens
    // directly.
    recruitState_ = RecruitState::Ask;
    ConversationSimulator& conversations = simulator_->GetConversationSimulator();
    if (conversations.TalkTo(unit->id, PersonaConversationType::RecruitAskFirst, ConversationPostTrigger::None, false))
        return;
    if (conversations.TalkTo(unit->id, PersonaConversationType::RecruitAskRepeat, ConversationPostTrigger::None, false))
        return;
    ShowRecruitPopup(actorId);
}

// With a cost of 500, a requirement of 3, reputation 5 and money 200, the reputation line stays
// plain, a line break follows, the cost turns red and the status says too expensive. When both
// fall short, the status names reputation.
RecruitText CrewSimulator::ComposeRecruitText(const PersonaDefinition& persona, std::int32_t reputation,
                                              std::int32_t money)
{
    const bool reputationShort = reputation < persona.RecruitReputation;
    const bool moneyShort = money < persona.RecruitCost;
    RecruitText out;
    if (persona.RecruitCost == 0 && persona.RecruitReputation == 0) {
        out.text = Localize("popup_confirm_buy_text") + Localize("term_free");
    } else {
        if (persona.RecruitReputation != 0) {
            const std::string requirement = FormatLocalized("term_rep_requirement", std::to_string(reputation),
                                                            std::to_string(persona.RecruitReputation));
            out.text = Localize("popup_confirm_buy_rep_text");
            out.text += reputationShort ? RedSpan(requirement, kSpacedRedMarkup) : requirement;
            if (persona.RecruitCost != 0)
                out.text += "\n";
        }
        if (persona.RecruitCost != 0) {
            const std::string cost = std::to_string(persona.RecruitCost);
            out.text += Localize("popup_confirm_buy_text");
            out.text += FormatLocalized("term_money", moneyShort ? RedSpan(cost, kSpacedRedMarkup) : cost);
        }
    }
    if (reputationShort)
        out.status = Localize("statusbar_item_too_low_rep");
    else if (moneyShort)
        out.status = Localize("statusbar_item_too_expensive");
    return out;
}

void CrewSimulator::ShowRecruitPopup(std::int32_t actorId)
{
    // Idle until the popup is really up, so the early returns below leave a state in which Update
    // drops the pending recruit.
    recruitState_ = RecruitState::Idle;
    Actor* unit = LiveActor(*world_, actorId);
    if (unit == nullptr)
        return;
    const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(unit->GetActorDefinition().Name.str());
    if (persona == nullptr)
        return;
    const std::string localizedName = Localize(persona->LocalizedNameId);
    // Levels are set before the popup opens, so the candidate already has its recruit experience
    // while the player decides, whatever the answer turns out to be.
    SetRecruitLevels(*unit, *persona);
    const Persistent* campaign = CampaignOf(*world_);
    const RecruitText texts = ComposeRecruitText(*persona, campaign != nullptr ? campaign->Summary.ReputationEarned : 0,
                                                 campaign != nullptr ? campaign->Stash.Money : 0);
    // The settle countdown starts only when the freeze really changes, so input that is already
    // frozen does not restart it.
    if (world_->conversationInputFreeze != kFullInputFreeze) {
        world_->conversationInputFreeze = kFullInputFreeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    if (IUserInterface* ui = simulator_->GetUserInterface()) {
        BuyMenuRequest request;
        request.name = persona->Name.str();
        request.title = Localize("popup_confirm_recruit_generic_title");
        request.heading = FormatLocalized("popup_confirm_recruit_title", localizedName);
        request.text = texts.text;
        request.status = texts.status;
        request.answer = [this](std::int32_t answer) { OnRecruitAnswer(answer); };
        ui->OpenBuyMenu(std::move(request));
    }
    recruitState_ = RecruitState::Waiting;
}

void CrewSimulator::SetRecruitLevels(Actor& unit, const PersonaDefinition& persona)
{
    ExperienceSimulator& experience = simulator_->GetExperienceSimulator();
    for (const PersonaLevelCategory& category : persona.LevelCategories) {
        const ExperienceDefinition* thresholds = ExperienceDefinition::Find(category.Type.c_str());
        std::int32_t points = 0;
        // The recruit level indexes the threshold table: level 2 with amounts 0, 100, 300 gives
        // 300 points. A missing table or a level outside it gives 0.
        if (thresholds != nullptr && category.RecruitLevel >= 0 &&
            static_cast<std::size_t>(category.RecruitLevel) < thresholds->Amounts.size())
            points = thresholds->Amounts[static_cast<std::size_t>(category.RecruitLevel)];
        experience.SetExperience(unit, category.Type.str(), points);
    }
}

// Called by the popup. It lifts the input freeze and records the choice; the work itself is left
// to the next Update with no conversation active.
void CrewSimulator::OnRecruitAnswer(std::int32_t answer)
{
    if (world_->conversationInputFreeze != 0) {
        world_->conversationInputFreeze = 0;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    recruitState_ = answer == kDeclineAnswer ? RecruitState::Declined : RecruitState::Accepted;
}

void CrewSimulator::AcceptRecruit()
{
    recruitState_ = RecruitState::Idle;
    Actor* unit = LiveActor(*world_, pendingActorId_);
    if (unit != nullptr) {
        // Set before the success conversation starts. If the recruit is still pending when it
        // ends, Update finishes the job through this state; with no such conversation,
        // RecruitPending runs right away.
        recruitState_ = RecruitState::Recruiting;
        if (simulator_->GetConversationSimulator().TalkTo(unit->id, PersonaConversationType::RecruitSuccess,
                                                          ConversationPostTrigger::Recruit, false))
            return;
    }
    RecruitPending(pendingActorId_);
}

void CrewSimulator::RecruitPending(std::int32_t actorId)
{
    Actor* unit = LiveActor(*world_, actorId);
    // The bark goes to the pending unit, so it must come before the id is cleared. actorId is
    // passed separately and names the unit that is actually recruited.
    if (Actor* pending = LiveActor(*world_, pendingActorId_))
        simulator_->GetTacticsController().GetBarks().BarkRecruited(*pending, true);
    recruitState_ = RecruitState::Idle;
    // Cleared before the checks below, so a recruit that fails them is dropped and Update does not
    // retry it.
    pendingActorId_ = 0;
    if (unit == nullptr || world_->GetCrewMember(*unit) == nullptr)
        return;
    const std::string name = unit->GetActorDefinition().Name.str();
    const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(name);
    if (persona == nullptr)
        return;
    if (Persistent* campaign = CampaignOf(*world_))
        campaign->Stash.Money = std::clamp(campaign->Stash.Money - persona->RecruitCost, 0, CampaignRules::kMaxMoney);
    WalkToCrewPosition(*unit);
    // The unseen marks are left alone here, unlike in Recruit, and the member is not appended to
    // CrewOrder.
    AddCrewMember(name, true, false);
    if (persona->RecruitAchievementCounter != "")
        Achievements::UpdateCounter(persona->RecruitAchievementCounter.c_str(), 1, false, true);
    // Requests a save only while the session is in its roaming state; in other states the recruit
    // is not saved from here.
    if (world_->gameSession != nullptr && world_->gameSession->GetGameState() == GameState::Roaming)
        Game::RequestSave(SaveGameFrequency::Routine);
}

// Returned by reference so that draws advance the shared sequence; without a session the
// simulator's own generator is used.
ShortRandom& CrewSimulator::Random15()
{
    return world_->gameSession != nullptr ? world_->gameSession->shortRandom : ownRandom_;
}

} // namespace qrn
