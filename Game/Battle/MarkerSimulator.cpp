/*
 * Builds, queries and retires tile zones that live in the ships' own zone lists; no zone is stored
 * in this class. A zone is tied to its zone object by the object's id, and the lookups scan the
 * tile maps for an owner, a name or a tile. CreateZone fills a zone's Route from a path search,
 * and the crew check later compares unit tiles with that Route. Update uses the check twice: in
 * each step for the banner, and for completion only when the world's turn-end flag was set.
 */
#include "Game/Battle/MarkerSimulator.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// The drop a zone's search lets a path take, in rows.
constexpr std::int32_t kZoneSearchDrop = 2;
// Keeps a tile's query box off the neighbouring tiles' fixtures (world units).
constexpr float kTileQueryInset = 1.0f;

TileMap* ShipOf(const World& world, Entity::ID id)
{
    // The type test is what makes the static_cast valid; an unknown id, or one that belongs to
    // another kind of entity, gives null.
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

} // namespace

MarkerSimulator::MarkerSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}

void MarkerSimulator::CreateZone(ZoneType type, const std::string& name, const GameObject& zoneObject)
{
    TileMap* ship = ShipOf(*world_, zoneObject.ownerMapId);
    if (ship == nullptr)
        return;
    // The zone joins the list before the search, so without a path finder or any reachable tile it
    // stays there with an empty Route. The reference holds only as long as nothing else is added
    // to this ship's list.
    TileMapZone& zone = ship->Zones.emplace_back();
    zone.Active = true;
    zone.Type = type;
    zone.EntityId = static_cast<std::int32_t>(zoneObject.id.value);
    zone.Name = name;
    const std::int32_t wanted =
        world_->encounter != nullptr ? world_->encounter->CharacterLimit : kDefaultZoneCharacterLimit;
    if (world_->pathFinder == nullptr)
        return;
    // Widens the search until enough tiles are free. With a limit of 4, a first search with 3 free
    // tiles is replaced by the second; if that one has 4, the loop ends there. When no search
    // reaches the limit, the last one that found tiles stays in force.
    for (const ZoneSearch& search : kZoneSearches) {
        PathRequest request;
        request.start = zoneObject.GetTilePosition();
        request.goal = {0, 0};
        request.costBudget = search.costLimit;
        request.blockedKinds = static_cast<std::uint32_t>(search.linkMask);
        request.jumpHeight = kZoneSearchDrop;
        const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);
        if (tree == nullptr || tree->GetEntries().empty())
            continue;
        // Tiles are appended, so the Route of the narrower search has to go first. An empty tree
        // is skipped above this line and leaves the earlier Route as it was.
        zone.Route.clear();
        tree->AppendTiles(zone.Route);
        if (CountFreeTiles(zone) >= wanted)
            break;
    }
}

// Taken tiles are only left out of the count, not out of the Route: a crew member standing on one
// is still inside the zone. The result decides just whether CreateZone goes on searching.
std::int32_t MarkerSimulator::CountFreeTiles(const TileMapZone& zone) const
{
    std::int32_t free = 0;
    std::vector<Entity*> found;
    for (const iVector2& tile : zone.Route) {
        found.clear();
        // The inset is applied on both sides: for tile x = 2 the box runs from 2 * kTileWidthUnits
        // + 1 to 3 * kTileWidthUnits - 1, so a fixture that merely touches the shared edge stays
        // outside.
        const fpRect box{static_cast<float>(tile.x) * kTileWidthUnits + kTileQueryInset,
                         static_cast<float>(tile.y) * kTileHeightUnits + kTileQueryInset,
                         kTileWidthUnits - 2.0f * kTileQueryInset, kTileHeightUnits - 2.0f * kTileQueryInset};
        if (!simulator_->GetPhysicsSimulator().GetObjectsInRect(kZoneTileBlockMask, box, found))
            ++free;
    }
    return free;
}

void MarkerSimulator::RemoveZone(Entity::ID zoneObject)
{
    // The same cast as in CreateZone, so both sides of the comparison carry the id in the same
    // signed form.
    const auto owner = static_cast<std::int32_t>(zoneObject.value);
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        std::vector<TileMapZone>& zones = static_cast<TileMap&>(*entity).Zones;
        const auto found =
            std::find_if(zones.begin(), zones.end(), [&](const TileMapZone& z) { return z.EntityId == owner; });
        if (found != zones.end()) {
            // Erasing invalidates iterators into this list, so the method leaves at once. A
            // further zone with the same owner would stay and need another call.
            zones.erase(found);
            return;
        }
    }
}

GameObject* MarkerSimulator::FindZoneObject(const std::string& name) const
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        const auto& names = static_cast<const TileMap&>(*entity).NamedEntities;
        const auto found = names.find(name);
        if (found == names.end())
            continue;
        // A ship may still list a name whose id no longer leads to a game object; the search then
        // goes on with the next ship instead of giving up.
        if (GameObject* object = world_->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(found->second))))
            return object;
    }
    return nullptr;
}

std::int32_t MarkerSimulator::FindZoneAtTile(const iVector2& tile) const
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones) {
            // Only the type is tested here, not Active, so an evacuation zone is found even after
            // Update has switched it off.
            if (zone.Type == ZoneType::Evacuation &&
                std::find(zone.Route.begin(), zone.Route.end(), tile) != zone.Route.end())
                return zone.EntityId;
        }
    }
    return 0;
}

bool MarkerSimulator::HasZone(Entity::ID zoneObject) const
{
    const auto owner = static_cast<std::int32_t>(zoneObject.value);
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        const std::vector<TileMapZone>& zones = static_cast<const TileMap&>(*entity).Zones;
        if (std::any_of(zones.begin(), zones.end(), [&](const TileMapZone& z) { return z.EntityId == owner; }))
            return true;
    }
    return false;
}

bool MarkerSimulator::IsCrewInZone(const TileMapZone& zone) const
{
    for (std::int32_t id : world_->crewIds) {
        const Actor* unit = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        // Members that are gone, have no hit points left or stand on no path node are passed over,
        // so they cannot keep the others from completing the zone.
        if (unit == nullptr || unit->hitPoints <= 0 || unit->locomotion.node == nullptr)
            continue;
        // A unit with path left to walk counts as outside even while it crosses a zone tile;
        // passing through does not trigger the zone.
        if (!unit->locomotion.path.IsEmpty())
            return false;
        const iVector2 tile(unit->locomotion.node->tileX, unit->locomotion.node->tileY);
        if (std::find(zone.Route.begin(), zone.Route.end(), tile) == zone.Route.end())
            return false;
    }
    return true;
}

void MarkerSimulator::Update()
{
    std::vector<std::string> reached;
    // The request is taken and cleared before any work, so one raised while objectives are being
    // completed below is kept for the next Update.
    const bool turnEnded = world_->zoneTurnEndPending;
    world_->zoneTurnEndPending = false;
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (TileMapZone& zone : static_cast<TileMap&>(*entity).Zones) {
            if (!zone.Active || zone.Type != ZoneType::ZoneObjective)
                continue;
            if (!IsCrewInZone(zone)) {
                // Leaving re-arms the banner: Entered limits it to one showing per entry, not one
                // per zone.
                zone.Entered = false;
            } else if (!zone.Entered) {
                zone.Entered = true;
                simulator_->GetTacticsController().GetStandIns().menus.ShowBanner(
                    kZoneBanner, Localize("banner_activate_zone_header"), std::string());
            }
        }
    }
    if (!turnEnded)
        return;
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (TileMapZone& zone : static_cast<TileMap&>(*entity).Zones) {
            // Unlike the banner pass, this one takes any active zone with a name, whatever its
            // type, because completion is reported by name.
            if (zone.Active && !zone.Name.empty() && IsCrewInZone(zone)) {
                // Switched off before the report, so a zone that stays in the list is not reported
                // again at the next turn end.
                zone.Active = false;
                reached.push_back(zone.Name);
            }
        }
    }
    // Completing an objective removes its zone, so the names are gathered first.
    for (const std::string& name : reached)
        simulator_->GetMissionSimulator().CompleteZoneObjective(name);
}

} // namespace qrn
