// Enemy reinforcements: which spawn points a wave uses and how its budget is shared, how the units
// land and join the turn order, and the single units the spawning actions bring in.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/MarkerSimulator.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/SpawnPick.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// How far the units of a group may land from their spawn point, in path cost.
constexpr float kLandingCost = 5.0f;
// Closed and locked doors, map changes and air keep a group on its side of the spawn point.
constexpr std::uint32_t kLandingBlockedKinds = KindBits(LinkKind::DoorClosed) | KindBits(LinkKind::DoorLocked) |
                                               KindBits(LinkKind::MapChange) | KindBits(LinkKind::Air);
// A unit walking in stays near the row it appeared on.
constexpr std::int32_t kWalkInRows = 6;
// The key is read only through SpawnPriorityOf, so both ways of choosing a spawn point agree on
// what a priority is.
constexpr const char* kSpawnPriorityKey = "SpawnPrio";
constexpr const char* kSpawnLabel = "spawn";

// The point's "SpawnPrio"; `missing` when it has none.
std::int32_t SpawnPriorityOf(const GameObject& object, std::int32_t missing)
{
    // The fallback is the caller's choice. SpawnReinforcements passes 0, so unmarked points form
    // an ordinary group, while FindReinforcementSpawn passes the lowest integer so that they lose
    // to points with a real priority.
    const auto found = object.properties.find(kSpawnPriorityKey);
    return found != object.properties.end() ? found->second.ToInt() : missing;
}

// Used for measuring distances between the crew and spawn points, not for placing units; TileFoot
// does that.
fpVector2 TileCentre(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
            static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits * 0.5f};
}

// Where a unit standing on the tile has its feet.
fpVector2 TileFoot(const iVector2& tile)
{
    // Rows grow downwards, so the feet rest on the lower edge of the tile: for row 4 that is 5 *
    // kTileHeightUnits.
    return {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
            static_cast<float>(tile.y + 1) * kTileHeightUnits};
}

float Distance(const fpVector2& a, const fpVector2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Units that climb come out of a spawn point at the top of the ladder they stand at.
iVector2 GetLadderTop(TileMapSimulator& maps, const Actor& unit, iVector2 tile)
{
    // Flying units need no ladder and keep the tile they were given.
    if (unit.GetActorDefinition().IsFlying)
        return tile;
    // A tile with no node, or one nobody can stand on, is handed back unchanged, so callers need
    // no check of their own.
    const GraphNode* node = maps.GetNode(tile);
    if (node == nullptr || !node->IsStandable())
        return tile;
    // Climbs one row at a time while the tile above carries a ladder mark. From row 10 with marks
    // on rows 9 and 8 the result is row 8. The mark of the starting tile itself is not asked for.
    for (const GraphNode* above = maps.GetNode({tile.x, tile.y - 1}); above != nullptr && above->ladderMark != 0;
         above = maps.GetNode({tile.x, tile.y - 1}))
        --tile.y;
    return tile;
}

// Halves move away from zero on both sides, 2.5 to 3 and -2.5 to -3, so opposite directions are
// treated alike.
std::int32_t RoundHalfAway(float value)
{
    return static_cast<std::int32_t>(std::round(value));
}

} // namespace

// ---- Waves ----

float CombatSimulator::SpawnReinforcements(std::int32_t tier, float budget, Entity::ID ship, std::int32_t priority)
{
    // The return value is the budget really spent, and 0 when nothing could be spawned. The tier
    // is looked for first, so GetReinforcements is asked only for one that exists.
    const EncounterDefinition* encounter = world_->encounter.get();
    if (simulator_ == nullptr || encounter == nullptr ||
        std::none_of(encounter->Reinforcements.begin(), encounter->Reinforcements.end(),
                     [tier](const ReinforcementTier& entry) { return entry.Tier == tier; }))
        return 0.0f;
    const ReinforcementTier& wave = encounter->GetReinforcements(tier);

    // The type is checked before the cast below; an id that belongs to anything but a tile map
    // ends the wave with nothing spent.
    Entity* found = world_->registry.Find(ship);
    if (found == nullptr || found->type != EntityType::TileMap)
        return 0.0f;
    const auto& map = static_cast<const TileMap&>(*found);
    const MarkerSimulator& markers = simulator_->GetMarkerSimulator();
    // The ordered map keeps priorities ascending: rbegin() is the highest one, and the spending
    // loop further down starts with the lowest.
    std::map<std::int32_t, std::vector<GameObject*>> groups;
    for (const RoomInfo& room : map.Rooms) {
        for (const std::int32_t id : room.SpawnPointIds) {
            // Points that are gone, have a marker zone or are not enabled for interaction take no
            // part, and so cannot use up a door either.
            GameObject* point = world_->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
            if (point == nullptr || markers.HasZone(point->id) || !point->interaction.Enabled)
                continue;
            groups[SpawnPriorityOf(*point, 0)].push_back(point);
        }
    }
    if (groups.empty())
        return 0.0f;
    // A priority some point reaches asks for exactly that priority; one above them all takes any.
    if (groups.rbegin()->first >= priority) {
        // With groups 0, 2 and 5, asking for 2 keeps only group 2, and asking for 6 skips this
        // loop and keeps all three. Asking for 3 empties the map, so nothing spawns. The iterator
        // is taken from erase because the erased one is no longer valid.
        for (auto group = groups.begin(); group != groups.end();)
            group = group->first != priority ? groups.erase(group) : std::next(group);
    }

    // May be null. The points then stay in room order for a random wave, and the picks below stay
    // empty.
    Random* random = GetGlobalRandom();
    if (wave.Position == ReinforcementPosition::Random) {
        if (random != nullptr) {
            // Shuffles inside each group only, so the order of the priorities themselves is kept.
            for (auto& [prio, points] : groups)
                Random::Shuffle(points, *random);
        }
    } else {
        const fpVector2 centre = GetCrewCentre();
        const bool nearest = wave.Position == ReinforcementPosition::Nearest;
        for (auto& [prio, points] : groups) {
            // The stable sort leaves points at equal distance in room order, which keeps the
            // result repeatable. A position that is neither Random nor Nearest sorts the farthest
            // point first.
            std::stable_sort(points.begin(), points.end(), [&](const GameObject* a, const GameObject* b) {
                const float da = Distance(a->GetPosition(), centre);
                const float db = Distance(b->GetPosition(), centre);
                return nearest ? da < db : da > db;
            });
        }
    }

    // Counts down the doors still to be opened, while wave.Doors stays fixed as the divisor for
    // the shares.
    std::int32_t doors = wave.Doors;
    float share = 0.0f;
    float spent = 0.0f;
    std::vector<PreplacedCandidate> none;
    for (const auto& [prio, points] : groups) {
        for (GameObject* point : points) {
            // This check also guards the division below: with zero doors the loop returns before
            // dividing.
            if (doors <= 0)
                return spent;
            // What one point leaves over is carried to the next. With a budget of 90 and 3 doors
            // each point adds 30; if the first spends 20, the second may spend 40.
            share += budget / static_cast<float>(wave.Doors);
            // Each point picks afresh: an entry's "Max" holds per point, the live counts per wave.
            SpawnPick pick;
            // Fresh use counts give each point its own "Max", while the limits are built again
            // from the world's counts, which SpawnReinforcement has raised for the units of
            // earlier points.
            std::vector<std::int32_t> useCounts;
            SpawnLimitCache limits(world_->spawnCounts);
            if (random != nullptr)
                SpawnPick::FillByPriority(wave.Entries, useCounts, share, std::numeric_limits<std::int32_t>::max(),
                                          pick, &limits, none, *random);
            if (!pick.names.empty()) {
                std::vector<std::string> names;
                names.reserve(pick.names.size());
                for (const mapped_const_string_ref name : pick.names)
                    names.emplace_back(name.c_str());
                // Has to run before the next point builds its limits, because it is what adds the
                // new units to the world's counts.
                SpawnReinforcement(point->id, names);
                share -= pick.total;
                spent += pick.total;
            }
            // A point with an empty pick uses up a door too; its share stays in the pool for the
            // points after it.
            --doors;
        }
    }
    return spent;
}

// The mean of the crew's tile centres, or the tile from GetFirstEnemyCrewPosition when there is no
// crew, which also avoids dividing by zero. Units in columns 2 and 6 give 4.5 tile widths.
// simulator_ must be set; SpawnReinforcements checks that before calling.
fpVector2 CombatSimulator::GetCrewCentre() const
{
    std::vector<Actor*> crew;
    simulator_->GetCrewSimulator().CollectCrewActors(crew);
    if (crew.empty())
        return TileCentre(simulator_->GetCrewSimulator().GetFirstEnemyCrewPosition());
    fpVector2 sum;
    for (const Actor* unit : crew) {
        const fpVector2 centre = TileCentre(unit->GetTilePosition());
        sum.x += centre.x;
        sum.y += centre.y;
    }
    const auto count = static_cast<float>(crew.size());
    return {sum.x / count, sum.y / count};
}

// Works in two passes: the highest priority over all tile maps is found first, then the closest
// point that carries exactly that priority. A closer point of lower priority is never taken. The
// result is a default Entity::ID when no point qualifies.
Entity::ID CombatSimulator::FindReinforcementSpawn(const fpVector2& position)
{
    // Starting from the lowest integer lets maps whose highest priority is negative still count.
    std::int32_t best = std::numeric_limits<std::int32_t>::min();
    const std::vector<TileMap*> maps = TileMapsOf(*world_);
    for (const TileMap* map : maps)
        best = std::max(best, map->HighestSpawnPriority);
    GameObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const TileMap* map : maps) {
        for (const RoomInfo& room : map->Rooms) {
            for (const std::int32_t id : room.SpawnPointIds) {
                GameObject* point = world_->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
                if (point == nullptr || SpawnPriorityOf(*point, std::numeric_limits<std::int32_t>::min()) != best ||
                    (simulator_ != nullptr && simulator_->GetMarkerSimulator().HasZone(point->id)))
                    continue;
                const float distance = Distance(point->GetPosition(), position);
                // The strict comparison keeps the first point found when two are equally far away.
                if (nearest == nullptr || distance < nearestDistance) {
                    nearest = point;
                    nearestDistance = distance;
                }
            }
        }
    }
    return nearest != nullptr ? nearest->id : Entity::ID();
}

// ---- One group at one spawn point ----

void CombatSimulator::SpawnReinforcement(Entity::ID spawnPoint, const std::vector<std::string>& names)
{
    // Reinforcement waves come through here once per point; an unknown spawn point or a null
    // simulator_ makes the call do nothing.
    GameObject* point = world_->registry.GetGameObject(spawnPoint);
    if (point == nullptr || simulator_ == nullptr)
        return;
    // Worked out once for the group and shared by its units, with `taken` recording which tiles
    // earlier units have claimed.
    const std::vector<iVector2> landing = FindLandingTiles(*point);
    // A quiet group appears without the fade and without the spawn sequence posted at the end.
    const bool quiet = world_->IsEntityTileFree(*point);
    // Asked before any unit joins the turn order, so the whole group gets the same answer and the
    // newcomers cannot influence it.
    const bool mayAct = MayReinforcementsAct();
    TileMapSimulator& maps = simulator_->GetTileMapSimulator();
    std::vector<Entity::ID> spawned;
    std::vector<iVector2> taken;
    for (const std::string& name : names) {
        // An unknown name is skipped before anything is spawned; the rest of the group still
        // arrives.
        if (ActorDefinition::Find(name) == nullptr)
            continue;
        Actor* unit =
            simulator_->GetEntitySimulator().SpawnActor({0, 0}, 0, TileFoot(point->GetTilePosition()), name, true);
        // Placed first to learn whether it climbs, then raised to the ladder top.
        const iVector2 start = GetLadderTop(maps, *unit, point->GetTilePosition());
        if (start != point->GetTilePosition())
            simulator_->GetLocomotionSimulator().PlaceActor(*unit, TileFoot(start));
        // Keeps the world's counts current, which the spawn limits of the wave's next point are
        // built from.
        world_->spawnCounts.AddActor(Entity::ID(), *unit);
        MakeReady(*unit, mayAct);
        spawned.push_back(unit->id);
        if (!quiet) {
            unit->fadeOutLevel = 1.0f;
            unit->fadingOut = true;
        }
        // Follows MakeReady, so the unit already has its final action points when it enters the
        // order.
        EnterTurnOrder(*unit);
        // Comes last because the path starts from where the unit stands, which must already be the
        // ladder top.
        Land(*unit, landing, taken);
    }
    // Posted once for the whole group, so one sequence covers all its units instead of one for
    // each.
    if (!spawned.empty() && !quiet)
        simulator_->GetSequenceSimulator().PostSpawn(
            spawned, spawnPoint, Constants::GetDefault().IntroCameraReinforcementsSpeed, kSpawnLabel);
}

// Collects the standable tiles within kLandingCost of the point, in the order of the tree's
// entries, which is also the order Land tries them in. With no path finder or no tree the list is
// empty and the units stay where they were placed.
std::vector<iVector2> CombatSimulator::FindLandingTiles(const GameObject& point)
{
    std::vector<iVector2> tiles;
    if (world_->pathFinder == nullptr)
        return tiles;
    PathRequest request;
    request.start = point.GetTilePosition();
    request.costBudget = kLandingCost;
    request.blockedKinds = kLandingBlockedKinds;
    const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);
    if (tree == nullptr)
        return tiles;
    for (const PathTreeEntry* entry : tree->GetEntries()) {
        // The tree can pass through nodes that are no place to stop, so only standable ones are
        // offered.
        if (entry->node->IsStandable())
            tiles.push_back({entry->node->tileX, entry->node->tileY});
    }
    return tiles;
}

// Newcomers may act only in the player faction's turn, and only while some unit in the turn order
// still has something left to do. Ids whose actor no longer exists are ignored.
bool CombatSimulator::MayReinforcementsAct() const
{
    if (!world_->IsPlayerFactionActive())
        return false;
    return std::any_of(world_->turnOrder.begin(), world_->turnOrder.end(), [this](std::int32_t id) {
        const Actor* unit = world_->registry.FindActor(Entity::ID(static_cast<std::uint32_t>(id)));
        return unit != nullptr && !TurnSimulator::HasNothingLeft(*unit);
    });
}

// The order matters: the reset comes first and the action points are cleared last, so the reset
// cannot refill them. The unit also starts alerted and knows its hostile targets, whether or not
// it may act.
void CombatSimulator::MakeReady(Actor& unit, bool mayAct)
{
    simulator_->GetTurnSimulator().ResetTurnResources(unit);
    unit.alerted = true;
    RevealActorsTo(unit);
    if (!mayAct)
        unit.actionPoints = 0;
}

void CombatSimulator::EnterTurnOrder(Actor& unit)
{
    const std::string faction = unit.faction.c_str();
    // A faction new to the fight is only added to the end of the faction order; its unit gets no
    // place in the running turn order.
    if (std::find(world_->factionOrder.begin(), world_->factionOrder.end(), faction) == world_->factionOrder.end()) {
        world_->factionOrder.push_back(faction);
        return;
    }
    // Units of a known faction that is not active are left out of the running order as well.
    if (faction != world_->GetActiveFactionName())
        return;
    // It acts in the running turn, right after the unit whose turn it is.
    std::vector<std::int32_t>& order = world_->turnOrder;
    // The position is held between 0 and the end of the list: turnIndex 2 gives 3, and -1 gives 0.
    // turnIndex does not move, so of two units added in a row the later one stands first.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(std::max(world_->turnIndex + 1, 0)), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::int32_t>(unit.id.value));
}

// Two passes over the tiles: first those without an enemy beside them, then the ones put aside. If
// no tile works, the unit keeps its place and claims nothing.
void CombatSimulator::Land(Actor& unit, const std::vector<iVector2>& tiles, std::vector<iVector2>& taken)
{
    PhysicsSimulator& physics = simulator_->GetPhysicsSimulator();
    const TacticsController& tactics = simulator_->GetTacticsController();
    const iVector2 own = unit.GetTilePosition();
    std::vector<iVector2> besideEnemies;
    const auto tryTile = [&](const iVector2& tile) {
        // The tile the unit already stands on needs no path and is accepted at once; any other
        // must be reachable.
        if (tile != own && !SendTo(unit, tile))
            return false;
        // Claimed as soon as the path is set, since the unit has not walked there yet and the next
        // one must not choose the same tile.
        taken.push_back(tile);
        simulator_->GetTileMapSimulator().UpdateObjectLinks(unit, simulator_->GetTileMapSimulator().GetNode(tile));
        return true;
    };
    for (const iVector2& tile : tiles) {
        // Skips tiles claimed by this group as well as those physics reports as blocked.
        if (std::find(taken.begin(), taken.end(), tile) != taken.end() || physics.IsTileBlocked(tile, &unit))
            continue;
        if (tactics.HasAdjacentEnemies(tile, unit)) {
            besideEnemies.push_back(tile);
            continue;
        }
        if (tryTile(tile))
            return;
    }
    for (const iVector2& tile : besideEnemies) {
        if (tryTile(tile))
            return;
    }
}

// Writes the route straight into the unit's own locomotion path. The goal is raised to the ladder
// top, so it can differ from the tile that Land records as taken.
bool CombatSimulator::SendTo(Actor& unit, const iVector2& tile)
{
    const iVector2 goal = GetLadderTop(simulator_->GetTileMapSimulator(), unit, tile);
    MovePath& path = unit.locomotion.path;
    simulator_->GetLocomotionSimulator().FindPathForActor(0, unit, goal, path);
    // No links means no route. The path is cleared so that nothing of the failed search stays on
    // the unit, and Land goes on to the next tile.
    if (path.links.empty()) {
        path.Clear();
        return false;
    }
    return true;
}

// ---- Single units ----

Actor* CombatSimulator::SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct)
{
    // Shared first step of the two entrances below, which then add a path. Null means that no unit
    // was made; both callers pass that on.
    if (simulator_ == nullptr || ActorDefinition::Find(name) == nullptr)
        return nullptr;
    Actor* unit = simulator_->GetEntitySimulator().SpawnActorAt(position, name, false);
    if (unit == nullptr)
        return nullptr;
    MakeReady(*unit, mayAct);
    EnterTurnOrder(*unit);
    return unit;
}

Actor* CombatSimulator::SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance,
                                           bool mayAct)
{
    Actor* unit = SpawnUnitAt(position, name, mayAct);
    if (unit == nullptr)
        return nullptr;
    // From here on the unit exists and is returned in every case, even when no goal or path is
    // found for it.
    const iVector2 start = unit->GetTilePosition();
    std::vector<iVector2> reachable;
    simulator_->GetLocomotionSimulator().GetReachableTiles(
        *unit, start, 0.0f, std::min(distance, unit->GetActorDefinition().WalkDistance), reachable);
    // Measured in rows up or down from the start: a unit that appeared on row 10 may walk to rows
    // 4 to 16.
    std::erase_if(reachable, [&](const iVector2& tile) { return std::abs(tile.y - start.y) > kWalkInRows; });
    Random* random = GetGlobalRandom();
    if (reachable.empty() || random == nullptr)
        return unit;
    // The draw never lands on the last tile of two or more; kept so spawn patterns stay as they were.
    const std::uint64_t scaled = static_cast<std::uint64_t>(random->NextUInt()) * (reachable.size() - 1);
    // The high half of the product is the index: with 5 tiles the factor is 4, and a draw of
    // 0x80000000 gives index 2. With a single tile the product is 0 and that tile is used.
    const iVector2 goal = reachable[static_cast<std::size_t>(scaled >> 32)];
    MovePath& path = unit->locomotion.path;
    simulator_->GetLocomotionSimulator().FindPathForActor(0, *unit, goal, path);
    // Both lists are tested because front() must not be called on an empty one.
    if (!path.links.empty() && !path.points.empty())
        simulator_->GetTileMapSimulator().UpdateObjectLinks(*unit, path.points.front().node);
    return unit;
}

Actor* CombatSimulator::SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name,
                                          const fpVector2& position)
{
    Actor* unit = SpawnUnitAt(position, name, mayAct);
    if (unit == nullptr)
        return nullptr;
    // The offset counts in tiles: its length gives the number of steps and its direction the step.
    const float length = std::hypot(offset.x, offset.y);
    // A zero offset has no direction and would divide by zero below, so the unit simply stays at
    // its position.
    if (length <= 0.0f)
        return unit;
    const std::int32_t steps = RoundHalfAway(length);
    // Each axis rounds to -1, 0 or 1, so the flight follows one of eight directions. An offset of
    // (5, 1) has length 5.1 and gives five steps of (1, 0); (0, -4.4) gives four steps straight
    // up.
    const iVector2 step{RoundHalfAway(offset.x / length), RoundHalfAway(offset.y / length)};
    const auto blocked = static_cast<std::uint32_t>(ToNumber(unit->GetActorDefinition().PathBlock));
    TileMapSimulator& maps = simulator_->GetTileMapSimulator();
    iVector2 target = unit->GetTilePosition();
    for (std::int32_t i = 0; i < steps; ++i) {
        const iVector2 next{target.x + step.x, target.y + step.y};
        const GraphNode* node = maps.GetNode(next);
        // Stops before the first tile that is missing, is not air or blocks this kind of unit, so
        // target stays on the last clear one. If the very first tile fails, that is the unit's own
        // tile.
        if (node == nullptr || (node->flags & GraphNode::kAir) == 0 || (node->blockingBits & blocked) != 0)
            break;
        target = next;
    }
    MovePath& path = unit->locomotion.path;
    simulator_->GetLocomotionSimulator().FindPathForActor(0, *unit, target, path);
    if (!path.links.empty() && !path.points.empty())
        maps.UpdateObjectLinks(*unit, path.points.front().node);
    return unit;
}

} // namespace qrn
