// Building one ship into the World: its tile map, its place on the docking path, ladders, the objects,
// units, effects and shapes its patch entities name, and the members' graphs and chains.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ShipPlacement.h"
#include "Game/Battle/ShopPedestal.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/PlayerStart.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

// Names met in the Definition of a patch entity, with two exceptions: kOilPatch is what a wide
// patch creates after the second pass, and kMasterLootPlaceholder is the object definition put in
// place of master loot already collected.
constexpr const char* kExit = "exit";
constexpr const char* kPlayerStart = "player_start";
constexpr const char* kCrewPosition = "crew_position";
constexpr const char* kObjectiveZone = "objective_zone";
constexpr const char* kWideOilPatch = "oil_patch_wide";
constexpr const char* kOilPatch = "oil_patch";
constexpr const char* kCrew = "crew";
constexpr const char* kEffect = "effect";
constexpr const char* kMasterLootPlaceholder = "loot_master_placeholder";
// Create-on-end kind of an object made at a point.
constexpr std::int32_t kCreateAtPoint = 1;
// Oil patches and crew starts stand this far above the cell's bottom edge.
constexpr float kStandLiftUnits = 0.1f;

// Returns a pointer into the entity's own property map, so it must not outlive the entity. Null
// means the property is absent, which the typed readers below turn into their fallback.
const Variant* FindProperty(const Patchset::Entity& entity, const char* name)
{
    const auto found = entity.Properties.find(name);
    return found == entity.Properties.end() ? nullptr : &found->second;
}

std::string StringProperty(const Patchset::Entity& entity, const char* name)
{
    const Variant* value = FindProperty(entity, name);
    return value != nullptr ? value->ToString() : std::string();
}

// The fallback applies just to an absent property; one that is present goes through ToInt whatever
// it holds.
std::int32_t IntProperty(const Patchset::Entity& entity, const char* name, std::int32_t fallback)
{
    const Variant* value = FindProperty(entity, name);
    return value != nullptr ? value->ToInt() : fallback;
}

bool BoolProperty(const Patchset::Entity& entity, const char* name, bool fallback)
{
    const Variant* value = FindProperty(entity, name);
    return value != nullptr ? value->ToBool() : fallback;
}

// An id comes from the patch, so it is paired with the room number: id 7 placed in rooms 2 and 5
// gives two distinct keys.
SourceKey SourceKeyOf(const PlacedEntity& placed, std::int32_t id)
{
    return {placed.roomNumber, id};
}

const GameObjectDefinition* FindObjectDefinition(mapped_const_string_ref name)
{
    return TableOf<GameObjectDefinition>().Find(name.c_str());
}

// Whether the index is among the master loot taken at the encounter's place; nothing is without an
// encounter.
bool IsMasterLootCollected(const World& world, std::int32_t index)
{
    // Master loot indices are looked up in ShopIndicesBought, so collected loot and that set share
    // one number space.
    const EncounterProgress* place = world.GetPlaceRecord(false);
    return place != nullptr && place->ShopIndicesBought.count(index) != 0;
}

// The weapon the campaign records for a crew member of that actor name; empty for none.
std::string RecordedWeapon(const World& world, const std::string& actorName)
{
    const Persistent* campaign = CampaignOf(world);
    if (campaign == nullptr)
        return {};
    // The first value of the loadout row is the weapon's number in the item table, with 0 standing
    // for no weapon. The number is turned back into a name because weapons are looked up by name
    // here.
    const CrewInventory& inventory = campaign->Inventory;
    const CrewLoadout* loadout = inventory.Rows.Find(actorName);
    if (loadout == nullptr || loadout->Values[0] == 0)
        return {};
    return inventory.ItemTable.GetName(loadout->Values[0]);
}

// Without a campaign nobody counts as crew, so the recruit step then spawns whichever names the
// encounter lists.
bool IsInCrewRoster(const World& world, const std::string& name)
{
    const Persistent* campaign = CampaignOf(world);
    return campaign != nullptr && campaign->Inventory.CrewTable.Contains(name);
}

std::string PatchNameOf(const PlacedEntity& placed)
{
    return placed.placement != nullptr ? placed.placement->Name : std::string();
}

// A unit of a placement unless its tile is blocked; queued, on the map, mirrored with its placement.
Actor* SpawnPlacedActor(EntitySimulator& entities, const PlacedEntity& placed, TileMap& map, const std::string& name,
                        bool turnToRotation)
{
    // Null comes back for an unknown name, a blocked tile or a failed spawn, and callers treat the
    // three alike by leaving the place empty.
    const ActorDefinition* definition = ActorDefinition::Find(name);
    if (definition == nullptr)
        return nullptr;
    // The tile to test depends on the definition's anchor, so the definition has to be found
    // before the blocked check.
    const fpVector2 p = placed.WorldPosition();
    if (entities.GetSimulator().GetPhysics().IsTileBlocked(TileOfPoint(p, definition->TileAnchor)))
        return nullptr;
    Actor* actor = entities.SpawnActor(SourceKeyOf(placed, placed.entity->Id),
                                       static_cast<std::int32_t>(placed.requiredValue), p, name, true);
    if (actor == nullptr)
        return nullptr;
    actor->originMapId = map.id;
    // Units that do not turn by rotation keep the direction they were spawned with. For the others
    // rotation 0 gives the direction {1, 0}.
    if (turnToRotation && definition->DirectionMode == DirectionMode::Rotate) {
        const float r = placed.entity->Rotation;
        actor->direction = {std::cos(r), std::sin(r)};
        actor->aimAngle = PlacedAimAngle(r);
    }
    // Mirroring follows the rotation because the rotation assigns the whole direction and would
    // undo an earlier flip. With rotation 0 and a negative scaleX the unit ends up facing {-1, 0}.
    if (placed.scaleX < 0.0f)
        actor->direction.x = -actor->direction.x;
    return actor;
}

void SpawnPlacedEffect(EntitySimulator& entities, const Patchset::Entity& entity, const fpVector2& p)
{
    const std::string name = StringProperty(entity, "Effect");
    if (name.empty())
        return;
    Effect* effect = entities.SpawnEffect(p, entity.Rotation, name, entity.Depth, true);
    if (effect == nullptr)
        return;
    effect->onEvent = StringProperty(entity, "Event");
    effect->offEvent = StringProperty(entity, "OffEvent");
    effect->toggleEvent = StringProperty(entity, "ToggleEvent");
    // An effect that waits for an on or toggle event starts dark; one with no events, or with just
    // an off event, starts lit. Culling is allowed solely for an effect with none of the three
    // events, since the next line also asks for an empty off event.
    effect->on = effect->onEvent.empty() && effect->toggleEvent.empty();
    effect->cullOffscreen = effect->on && effect->offEvent.empty();
    // Placed effects are part of the level: the world's save keeps them.
    effect->persistent = true;
}

// The second pass over one patch entity: objects that are no door or zone, physical objects, effects
// and units; wide oil patches and unnamed crew are remembered for after the pass.
void SpawnPatchEntity(EntitySimulator& entities, PlacedEntity& placed, TileMap& map, std::vector<fpVector2>& oilPatches,
                      std::vector<const PlacedEntity*>& recruits)
{
    const Patchset::Entity& entity = *placed.entity;
    const mapped_const_string_ref name = entity.Definition;
    const fpVector2 p = placed.WorldPosition();
    // Passing false makes SpawnMapObject return null for doors and zones, which the first pass has
    // already made. The function then goes on, as the name may also match one of the cases below.
    if (FindObjectDefinition(name) != nullptr) {
        if (GameObject* object = entities.SpawnMapObject(placed, map, false))
            object->originMapId = map.id;
    }
    if (name == kWideOilPatch)
        oilPatches.push_back({p.x, p.y - kStandLiftUnits});
    // Whatever is neither a unit name nor the crew marker is finished inside this block, so the
    // code after it deals with units alone.
    if (ActorDefinition::Find(name.c_str()) == nullptr && name != kCrew) {
        if (TableOf<PhysicalObjectDefinition>().Contains(name.c_str())) {
            if (PhysicalObject* object = entities.SpawnPhysicalObject(SourceKeyOf(placed, entity.Id), p, name.c_str()))
                object->originMapId = map.id;
        } else if (name == kEffect) {
            SpawnPlacedEffect(entities, entity, p);
        }
        return;
    }
    std::string actorName = name.c_str();
    // A crew marker takes its unit from the "Actor" property. Without one, the entry is remembered
    // by address, which holds because the placed list is not resized until the recruits have been
    // spawned.
    if (name == kCrew) {
        actorName = StringProperty(entity, "Actor");
        if (actorName.empty()) {
            recruits.push_back(&placed);
            return;
        }
    }
    Actor* actor = SpawnPlacedActor(entities, placed, map, actorName, true);
    if (actor == nullptr)
        return;
    const ActorDefinition& definition = actor->GetActorDefinition();
    if (definition.StoreEditorName)
        actor->editorName = mapped_const_string_ref::InternString(entity.Name);
    // The weapon is chosen in rising priority: the campaign's record, dropped when no weapon
    // definition has that name, then the "Weapon" property of the patch. When both are empty the
    // unit keeps what its spawn gave it.
    std::string weapon = RecordedWeapon(entities.GetWorld(), definition.Name.c_str());
    if (WeaponDefinition::Find(weapon) == nullptr)
        weapon.clear();
    const std::string placedWeapon = StringProperty(entity, "Weapon");
    if (!placedWeapon.empty())
        weapon = placedWeapon;
    if (!weapon.empty()) {
        actor->weapon = mapped_const_string_ref::InternString(weapon);
        actor->UpdateEquipmentVisuals();
    }
}

} // namespace

// The order of steps matters: the ship is built in its own coordinates, moved to its docked place,
// registered, given doors and zones, linked into the path graph, passed to the generator, and then
// filled with the remaining objects and units. The returned pointer does not own the map.
TileMap* EntitySimulator::PopulateLevel(PopulationContext& context, const LevelGenerationSettings& settings,
                                        float approachTime, bool playerShip)
{
    World& world = *world_;
    Simulator& simulator = *simulator_;
    StartApproachShake(world.cameraState, approachTime);

    // Owned here until it is registered, so a build that throws leaves nothing behind.
    std::unique_ptr<TileMap> owned = std::make_unique<TileMap>();
    TileMap& map = *owned;
    map.id = world.TakeEntityId();
    map.pivot = {0.0f, 0.0f};
    map.DockingTimer = approachTime;
    map.DockingDuration = approachTime;
    // An approach time of 0 gives a ship that is docked at once; with 5 it starts in Docking with
    // 5 on its timer.
    map.Docking = approachTime > 0.0f ? DockingState::Docking : DockingState::Docked;
    // Clears the closed-door bit, so that tests made with this mask no longer stop at closed
    // doors. It is set before Build receives the map.
    if (settings.FowIgnoresDoorMask)
        map.RoomBlockMask &= ~cell::kClosedDoor;

    std::vector<PlacedEntity> placed;
    // Build fills both the map and the placed list in ship coordinates. The exit tile is therefore
    // found before the shift below, and the docking path is planned from that ship-relative tile.
    simulator.GetLevelBuilding().Build(GetBuilderContext(), settings, map, placed);
    map.ExitTile = FindExitTile(placed);

    // The local generator serves when no global one is set, so a path can be planned either way.
    Random* random = GetGlobalRandom();
    Random fallback;
    const DockingPath path = PlanDockingPath(map.ExitTile, playerShip, random != nullptr ? *random : fallback);
    map.DockingEnd = path.end;
    map.DockingStart = path.start;
    map.PlayerShipPair[0] = path.playerShipFlag;
    map.PlayerShipPair[1] = 0;
    // The map is populated at the end of its docking path even if it still has to approach, so
    // objects get their docked coordinates. Setting the previous position to the same value keeps
    // this placement from reading as movement.
    map.SetPosition(path.end);
    map.previousPosition = path.end;

    const iVector2 origin = map.GetOriginTile();
    // Moves the entries from ship to world coordinates, which the later passes rely on; a second
    // shift would misplace everything. With an origin tile of {100, 20}, the resolved tile {3, 4}
    // becomes {103, 24}.
    for (PlacedEntity& entry : placed) {
        entry.x += path.end.x;
        entry.y += path.end.y;
        entry.resolved.tile = {entry.resolved.tile.x + origin.x, entry.resolved.tile.y + origin.y};
    }
    // The elements of a set cannot be changed in place, so the shifted door tiles are collected in
    // a new set that replaces the old one. This precedes BuildGraph, which thus finds them in
    // world tiles.
    std::set<iVector2, TileOrder> doorTiles;
    for (const iVector2& tile : map.DoorTiles)
        doorTiles.insert({tile.x + origin.x, tile.y + origin.y});
    map.DoorTiles = std::move(doorTiles);

    map.BuildGraph();
    // Only a built map becomes the player's ship: a build that throws frees it.
    if (playerShip)
        world.playerShipId = map.id;
    // Ownership passes to the registration here; the reference `map` stays in use below because
    // the object itself does not move.
    RegisterEntity(*owned.release());

    if (map.HasActiveLayer()) {
        // endRow is one past the last row of the run, and y grows downwards, so it gives the
        // ladder's bottom edge. A run in column 4 with firstRow 2 and endRow 5 stands at 4.5 tile
        // widths and 5 tile heights from the ship's position and is 3 tiles long.
        for (const LadderRun& run : TakeLadderRuns(map.GetActiveLayer())) {
            const fpVector2 bottom(static_cast<float>(run.column) * kTileWidthUnits + path.end.x +
                                       kTileWidthUnits / 2.0f,
                                   static_cast<float>(run.endRow) * kTileHeightUnits + path.end.y);
            SpawnLadder(bottom, run.endRow - run.firstRow);
        }
    }

    // Doors and zones come first so that closed doors already block when the flight data and the
    // path graph are computed below.
    CreateMapObjects(map, placed);
    simulator.GetTileMaps().UpdateFlightData(map);
    // The player's ship may be this very map, as its id was set above. If no such tile map is
    // registered, no chains are made.
    Entity* ship = world.registry.Find(world.playerShipId);
    if (ship != nullptr && ship->type == EntityType::TileMap)
        simulator.GetPhysics().CreateMapChains(map, static_cast<TileMap&>(*ship));
    simulator.GetTileMaps().RebuildGraph();
    // The graph was rebuilt as a whole, so the links are renewed for the objects of the entire
    // world and not just for this ship's.
    for (const auto& [id, entity] : world.registry.View(EntityType::GameObject))
        simulator.GetTileMaps().UpdateObjectLinks(static_cast<GameObject&>(*entity));
    // The generator gets the placed list before the second pass spawns from it, while doors, zones
    // and the graph already exist.
    simulator.GetLevelBuilding().Generate(settings, context, world, map, placed);
    SpawnRemainingMapObjects(map, placed);
    placed.clear();

    // Scripts are bound after the objects and units exist. Without a player actor this is passed
    // over and ScriptsPending stays set. Scripts is tested again after the build because a map
    // without script entities has nothing to bind.
    if (world.playerActorId.IsValid() && map.ScriptsPending) {
        ScriptPort& scripts = simulator.GetScripts();
        if (map.Scripts == nullptr && !map.ScriptEntities.empty())
            scripts.BuildScriptSystem(map);
        if (map.Scripts != nullptr)
            scripts.BindCallbacks(map);
        map.ScriptsPending = false;
    }
    // Listeners get a ship that is populated and, where possible, has its scripts bound, but whose
    // ReferencePosition is not yet set by this method.
    world.onTileMapReady.Raise(map);

    KeepApproachOutOfView(map, world.camera.visibleRect, playerShip);
    // Read after the call above, which is handed the map, so that a docking start changed there is
    // the one used.
    map.ReferencePosition = map.DockingTimer > 0.0f ? map.DockingStart : map.DockingEnd;
    return &map;
}

// The first exit in list order wins, and {0, 0} stands for a ship without one. The result is in
// the coordinates the entries have at the time of the call, which for PopulateLevel are still the
// ship's.
iVector2 EntitySimulator::FindExitTile(const std::vector<PlacedEntity>& placed) const
{
    for (const PlacedEntity& entry : placed) {
        if (entry.entity != nullptr && entry.entity->Definition == kExit)
            return PlayerStart::TileOf(entry.WorldPosition());
    }
    return {0, 0};
}

void EntitySimulator::CreateMapObjects(TileMap& map, std::vector<PlacedEntity>& placed)
{
    // First pass: records start positions and makes doors and zones. Skipped entries and shapes,
    // which have no entity, are passed over.
    for (PlacedEntity& entry : placed) {
        if (entry.skip || entry.entity == nullptr)
            continue;
        const Patchset::Entity& entity = *entry.entity;
        const fpVector2 p = entry.WorldPosition();
        if (entity.Definition == kPlayerStart) {
            // With several player starts the last one in the list stays, whereas crew positions
            // below are collected one by one.
            map.PlayerStartPosition = p;
        } else if (entity.Definition == kCrewPosition) {
            PlayerStart& start = map.PlayerStarts.emplace_back();
            start.Tile = PlayerStart::TileOf(p);
            start.Priority = IntProperty(entity, "Priority", 1);
            start.CrewName = StringProperty(entity, "CrewName");
            start.ReadyRoomSlot = BoolProperty(entity, "ReadyRoomSlot", false);
        } else if (FindObjectDefinition(entity.Definition) != nullptr) {
            GameObject* object = SpawnMapObject(entry, map, true);
            if (object == nullptr)
                continue;
            object->originMapId = map.id;
            // Objective zones can be found by their editor name; a second zone of the same name
            // replaces the first.
            if (entity.Definition == kObjectiveZone)
                map.NamedEntities[entity.Name] = static_cast<std::int32_t>(object->id.value);
        }
    }
    // Settles the queued entities before the caller goes on to build flight data and the graph
    // from them.
    ProcessPendingEntities();
}

// Both passes call this with opposite flags, and the test on the special type lets a given object
// through in just one of them, so nothing is made twice. Null means wrong pass, unknown
// definition, blocked tile or failed spawn.
GameObject* EntitySimulator::SpawnMapObject(PlacedEntity& placed, TileMap& map, bool doorsAndZones)
{
    const Patchset::Entity& entity = *placed.entity;
    const GameObjectDefinition* definition = FindObjectDefinition(entity.Definition);
    if (definition == nullptr)
        return nullptr;
    const SmartObjectType special = definition->SpecialType;
    if ((special == SmartObjectType::Door || special == SmartObjectType::Zone) != doorsAndZones)
        return nullptr;
    const fpVector2 p = placed.WorldPosition();
    Simulator& simulator = *simulator_;
    if (simulator.GetPhysics().IsTileBlocked(TileOfPoint(p, definition->TileAnchor)))
        return nullptr;

    const SourceKey key = SourceKeyOf(placed, entity.Id);
    // A tag of 0 or more is a master loot index; a negative one marks an ordinary object.
    const std::int32_t masterLoot = placed.requiredTag;
    const auto spawnValue = static_cast<std::int32_t>(placed.requiredValue);
    GameObject* object = nullptr;
    if (masterLoot >= 0 && IsMasterLootCollected(*world_, masterLoot) &&
        TableOf<GameObjectDefinition>().Contains(kMasterLootPlaceholder))
        object = SpawnGameObjectFromPatch(kMasterLootPlaceholder, key, spawnValue, p);
    // Reached with null when the loot is not collected, when no placeholder is defined, or when
    // the placeholder failed to spawn; the object named by the patch is then made.
    if (object == nullptr)
        object = SpawnGameObjectFromPatch(entity.Definition.c_str(), key, spawnValue, p);
    if (object == nullptr)
        return nullptr;

    if (masterLoot >= 0)
        object->properties["MasterLootIndex"] = Variant(masterLoot);
    if (definition->StoreEditorName)
        object->editorName = mapped_const_string_ref::InternString(entity.Name);
    // The patch overrides the spawned flags only where it names them. This has to precede
    // SetUpDoor, which disables docking and locked doors whatever the patch says.
    object->interaction.Active = BoolProperty(entity, "Active", object->interaction.Active);
    object->interaction.Enabled = BoolProperty(entity, "Enabled", object->interaction.Enabled);
    // A loot object placed by hand names what it holds (a hat pickup its hat); otherwise only a
    // knocked-off hat settling into one gives it a name.
    if (object->GetDefinition().SpecialType == SmartObjectType::Loot) {
        // The type was asked of the object's own definition rather than the patch's, because a
        // placeholder may stand here, and the cast holds only for a real loot object.
        if (const std::string name = StringProperty(entity, "LootName"); !name.empty())
            static_cast<Loot&>(*object).lootName = name;
    }

    switch (special) {
    case SmartObjectType::Shop:
        SetUpShopObject(*object, map);
        break;
    case SmartObjectType::Door: {
        auto& door = static_cast<Door&>(*object);
        SetUpDoor(door, placed);
        const iVector2 origin = map.GetOriginTile();
        const iVector2 tile = door.GetTilePosition();
        // Portal cells are in ship tiles and the door's tile is in world tiles, so the origin is
        // added: portal {3, 4} with origin {10, 20} matches a door at {13, 24}. DoorIds runs
        // parallel to PortalCells, with 0 where no door was found. There is no early exit, since a
        // door between two rooms belongs to both, and the resize keeps the ids entered by earlier
        // doors.
        for (RoomInfo& room : map.Rooms) {
            room.DoorIds.resize(room.PortalCells.size());
            for (std::size_t i = 0; i < room.PortalCells.size(); ++i) {
                const iVector2 portal = room.PortalCells[i];
                if (portal.x + origin.x == tile.x && portal.y + origin.y == tile.y)
                    room.DoorIds[i] = static_cast<std::int32_t>(door.id.value);
            }
        }
        break;
    }
    case SmartObjectType::SpawnPoint: {
        const std::int32_t index = map.GetRoomIndex(object->GetTilePosition());
        // The index may be negative or past the end, so both are tested before the cast. A spawn
        // point outside the rooms is reported but still kept, and its priority still counts
        // towards the map's highest.
        if (index >= 0 && static_cast<std::size_t>(index) < map.Rooms.size()) {
            map.Rooms[static_cast<std::size_t>(index)].SpawnPointIds.push_back(
                static_cast<std::int32_t>(object->id.value));
        } else {
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "Patchsets: patch '" + PatchNameOf(placed) + "': spawn point '" + entity.Name +
                        "' stands in room " + std::to_string(index) + ", which the ship lacks; it joins no room");
        }
        const std::int32_t evac = IntProperty(entity, "EvacPrio", 0);
        const std::int32_t spawn = IntProperty(entity, "SpawnPrio", 0);
        object->properties["EvacPrio"] = Variant(evac);
        object->properties["SpawnPrio"] = Variant(spawn);
        map.HighestSpawnPriority = std::max(map.HighestSpawnPriority, spawn);
        break;
    }
    default:
        break;
    }
    // The placed definition decides this, independently of the special type, so a trap of whatever
    // kind joins the list.
    if (!definition->TrapProjectile.empty())
        map.TrapObjectIds.push_back(static_cast<std::int32_t>(object->id.value));
    if (placed.scaleX < 0.0f)
        object->direction.x = -object->direction.x;
    return object;
}

void EntitySimulator::SetUpShopObject(GameObject& object, TileMap& map)
{
    // Pedestals are numbered in the order they spawn; one dropped for a blocked tile uses up no
    // number. The index is stored before UpdateVisual receives the object.
    object.properties["ShopIndex"] = Variant(map.ShopCounter);
    ++map.ShopCounter;
    ShopPedestal::UpdateVisual(*simulator_, *world_, object);
}

void EntitySimulator::SetUpDoor(Door& door, const PlacedEntity& placed)
{
    const Patchset::Entity& entity = *placed.entity;
    door.openOnAlarm = BoolProperty(entity, "OpenOnAlarm", false);
    // Docking takes precedence over locked: a door that is both keeps the patch's OpenOnAlarm
    // value, while one that is merely locked is forced to open on alarm. Either way it cannot be
    // used at first.
    if (BoolProperty(entity, "DockingDoor", false)) {
        door.dockingDoor = true;
        door.interaction.Enabled = false;
    } else if (placed.locked) {
        door.openOnAlarm = true;
        door.interaction.Enabled = false;
    }
    // Flushes the queue so that the new door is settled in the world before its tiles are marked
    // as blocked.
    ProcessPendingEntities();
    // A placed door starts closed.
    simulator_->GetTileMaps().SetDoorBlocking(door, true);
}

// Second pass: the remaining objects, effects, units and shapes. Oil patches and recruits wait
// until the loop has gone through the whole list.
void EntitySimulator::SpawnRemainingMapObjects(TileMap& map, std::vector<PlacedEntity>& placed)
{
    std::vector<fpVector2> oilPatches;
    std::vector<const PlacedEntity*> recruits;
    for (PlacedEntity& entry : placed) {
        if (entry.skip)
            continue;
        if (entry.entity != nullptr) {
            SpawnPatchEntity(*this, entry, map, oilPatches, recruits);
        } else if (entry.shape != nullptr) {
            const Patchset::Shape& shape = *entry.shape;
            const SourceKey key = SourceKeyOf(entry, shape.Id);
            // The entry was already moved to world coordinates, so the shape's own position is
            // added as an offset.
            const fpVector2 p(entry.x + shape.Position.x, entry.y + shape.Position.y);
            ShapeObject* made = nullptr;
            // Kind 1 is a rectangle and kind 0 a point; other kinds make nothing.
            if (shape.Kind == 1)
                made = SpawnRectangleShape(key, p, shape.Size);
            else if (shape.Kind == 0)
                made = SpawnPointShape(key, p);
            if (made != nullptr) {
                made->name = shape.Name;
                made->originMapId = map.id;
            }
        }
    }
    for (const fpVector2& point : oilPatches)
        simulator_->GetCombat().CreateOnEnd(kOilPatch, kCreateAtPoint, 0, 0, point);
    // Recruits come from the encounter; without one there are none.
    if (world_->encounter != nullptr) {
        const std::vector<mapped_const_string_ref>& names = world_->encounter->Recruits;
        // Names and places are paired by index up to the shorter list: 3 names and 2 places fill
        // at most 2.
        const std::size_t count = std::min(names.size(), recruits.size());
        for (std::size_t i = 0; i < count; ++i) {
            // A recruit already in the crew leaves that place empty; the next name does not move
            // up into it. Passing false leaves the marker's rotation unused, though mirroring
            // still applies.
            if (!IsInCrewRoster(*world_, names[i].c_str()))
                SpawnPlacedActor(*this, *recruits[i], map, names[i].c_str(), false);
        }
    }
    // Units are spawned queued, so this brings them into the world before the caller binds scripts
    // and announces the ship.
    ProcessPendingEntities();
}

} // namespace qrn
