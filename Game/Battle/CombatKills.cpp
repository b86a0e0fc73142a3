// The books of destruction: what a destroyed object sets off, objects that live for some rounds,
// the oil patches a projectile leaves, and finding objects by their level name.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Members/MissionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::int32_t kFocusOnDestruction = 1;
constexpr float kDefeatSeconds = 2.0f;
constexpr std::int32_t kCrewLost = 1;
// The square around a creation point searched for the object it starts from, world units.
constexpr float kSplatSearchUnits = 10.0f;
// Closed doors, kind 4, ladders and air links stop the spread of a patch.
constexpr std::uint32_t kSpreadBlockedKinds = 165;
// A tile already holding a patch (category 4096), or floor that is an object (category 4) below.
constexpr std::uint32_t kPatchCategory = 4096;
constexpr std::uint32_t kFloorObjectCategory = 4;
// Selects the top three bits of a world cell. All three set means a floor sloping up, 011 a floor
// sloping down, and other values get the flat patch.
constexpr std::uint32_t kCellSlopeCode = 0xe0000000u;
constexpr std::uint32_t kCellFloorUp = 0xe0000000u;
constexpr std::uint32_t kCellFloorDown = 0x60000000u;
constexpr const char* kOilPatch = "oil_patch";
constexpr const char* kOilPatchSlope = "oil_patch_slope";
constexpr float kMirroredFacing = -1.0f;

bool IsCoverKind(SmartObjectType type)
{
    return type == SmartObjectType::Cover || type == SmartObjectType::CoverSingle ||
           type == SmartObjectType::CoverPopup;
}

} // namespace

// Applies the consequences of a destruction in a fixed order: links and tactics refresh, death
// triggers, camera focus, spawned projectile and effect, crew losses, objectives, then door or
// cover handling. The object must still be readable throughout, since its id, centre and
// definition are used down to the last step.
void CombatSimulator::OnGameObjectDestroyed(GameObject& object, bool immediate)
{
    QRN_ASSERT(simulator_ != nullptr, "destruction needs the battle");
    // Links and the tactics refresh are updated for immediate destruction too, because the object
    // leaves the map either way. Everything after the early return is skipped in that case.
    simulator_->GetTileMaps().UpdateObjectLinks(object);
    simulator_->GetTactics().RequestRefresh();
    if (immediate)
        return;

    const GameObjectDefinition& definition = object.GetDefinition();
    if (!definition.OnDeathTriggers.empty()) {
        EventActionSimulator& events = simulator_->GetEventActionSimulator();
        events.RunActions(definition.OnDeathTriggers);
        // Actions that are now first on the queue run in this frame.
        events.Update(FrameTime{});
    }
    if (!object.suppressDestructionFocus)
        simulator_->GetTacticsCamera().RequestActorFocus(object, kFocusOnDestruction);
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    // A projectile name that is missing from the table is skipped without an error, and the
    // object's own flag can suppress the spawn as well.
    if (definition.SpawnOnDestruction != "" && !object.suppressDestructionSpawn &&
        TableOf<ProjectileDefinition>().Find(definition.SpawnOnDestruction.c_str()) != nullptr)
        entities.SpawnProjectile(object.GetCenter(), definition.SpawnOnDestruction.str(),
                                 definition.SpawnOnDestructionDir);
    // The effect does not depend on suppressDestructionSpawn, so an object that spawns no
    // projectile can still show its death effect.
    if (definition.DeathEffect != "")
        entities.SpawnEffect(object.GetCenter(), 0.0f, definition.DeathEffect.str(), 0.0f, false);

    // Crew ids are stored as signed integers, hence the cast before comparing. The IsActor test
    // below is what makes the cast to Actor valid, and the fallen are recorded by definition name,
    // not by id.
    const auto crew =
        std::find(world_->crewIds.begin(), world_->crewIds.end(), static_cast<std::int32_t>(object.id.value));
    if (crew != world_->crewIds.end() && object.IsActor())
        world_->fallenCrew.insert(static_cast<const Actor&>(object).GetActorDefinition().Name.str());
    // A battle without any crew (a tool's, a test's) has nobody to lose.
    GameSession* session = world_->gameSession;
    // Defeat is set while defeatState is still 0, so a later destruction does not restart the 2
    // second countdown.
    if (!world_->crewIds.empty() && !simulator_->GetCrewSimulator().HasLiveCrew() && session != nullptr &&
        session->defeatState == 0) {
        session->defeatState = kCrewLost;
        session->defeatTimer = kDefeatSeconds;
        session->defeatDuration = kDefeatSeconds;
    }

    MissionSimulator& missions = simulator_->GetMissionSimulator();
    // Both objective kinds are reported for the same object, KillAny before Kill, and the second
    // id is left empty.
    missions.OnObjectiveEvent(ObjectiveType::KillAny, object.id, Entity::ID());
    missions.OnObjectiveEvent(ObjectiveType::Kill, object.id, Entity::ID());

    // A door is switched through the interaction simulator and returns here, so the cover step
    // below does not apply to it.
    if (definition.SpecialType == SmartObjectType::Door) {
        simulator_->GetInteractionSimulator().SetActive(object, true, false, true);
        return;
    }
    if (IsCoverKind(definition.SpecialType)) {
        // The units it sheltered aim again.
        std::vector<GameObject*> units;
        // The search covers the cover's reach and may return units that are not actors, so each is
        // tested before the cast. Setting the flag merely requests the new aim.
        simulator_->GetPhysicsSimulator().GetUnitsInRect(GetCoverReach(object), units);
        for (GameObject* unit : units) {
            if (unit->IsActor())
                static_cast<Actor*>(unit)->refresh = true;
        }
    }
}

// Checks the type, then either stores the creation in the world for later or carries it out at
// once. An empty type stops with a release assertion, while a name without a game object
// definition is ignored.
void CombatSimulator::CreateOnEnd(const std::string& type, std::int32_t range, bool deferred, std::int32_t mask,
                                  const fpVector2& position)
{
    if (type.empty())
        ThrowAssertReleaseError("Invalid CreateOnEndType: " + type);
    if (TableOf<GameObjectDefinition>().Find(type) == nullptr)
        return;
    if (deferred) {
        DeferredCreation& creation = world_->deferredCreations.emplace_back();
        creation.name = type;
        creation.position = position;
        creation.range = range;
        creation.mask = mask;
        return;
    }
    CreateNow(range, mask, position);
}

// Spreads oil patches from a start tile over the tiles a path search can reach. The start comes
// from an object near the position when the mask asks for one, otherwise from the floor below.
// With neither a start nor a path finder, nothing is created.
void CombatSimulator::CreateNow(std::int32_t range, std::int32_t mask, const fpVector2& position)
{
    QRN_ASSERT(simulator_ != nullptr, "creations need the battle");
    std::optional<iVector2> start;
    if (mask != 0) {
        // The search square is centred on the position: for (100, 50) it runs from (95, 45) to
        // (105, 55).
        const float half = kSplatSearchUnits * 0.5f;
        std::vector<Entity*> found;
        simulator_->GetPhysicsSimulator().GetObjectsInRect(
            static_cast<std::uint32_t>(mask),
            {position.x - half, position.y - half, kSplatSearchUnits, kSplatSearchUnits}, found);
        if (!found.empty()) {
            // The first object found decides the start tile. The offset comes from a game object's
            // definition, so other entity types keep their plain tile.
            iVector2 tile = found.front()->GetTilePosition();
            if (found.front()->type == EntityType::GameObject)
                tile = tile + static_cast<const GameObject&>(*found.front()).GetDefinition().SplatTileOffset;
            start = tile;
        }
    }
    if (!start) {
        // This fallback also covers a mask that matched nothing, so a failed object search still
        // leaves a patch wherever there is floor below.
        const GraphNode* node = simulator_->GetTileMapSimulator().FindFloorNodeBelow(TileAt(position), -1);
        if (node == nullptr)
            return;
        start = iVector2(node->tileX, node->tileY);
    }
    if (world_->pathFinder == nullptr)
        return;
    // The range becomes the path cost budget, so the spread is limited by walking cost and not by
    // straight distance.
    PathRequest request;
    request.start = *start;
    request.costBudget = static_cast<float>(range);
    request.blockedKinds = kSpreadBlockedKinds;
    const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);

    PhysicsSimulator& physics = simulator_->GetPhysicsSimulator();
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    for (const PathTreeEntry* entry : tree->GetEntries()) {
        const iVector2 tile{entry->node->tileX, entry->node->tileY};
        Entity::ID occupant;
        // Tiles grow downwards, so y + 1 is the tile underneath. Skipping a tile here does not
        // stop the spread, because the tree was already built and its other entries are still
        // visited.
        if (physics.GetObjectAtTile(tile, kPatchCategory, Entity::ID(), occupant) ||
            physics.GetObjectAtTile({tile.x, tile.y + 1}, kFloorObjectCategory, Entity::ID(), occupant))
            continue;
        // For a cell of 0x60000012 the mask leaves 0x60000000, which is the downward slope: the
        // slope patch is used and then mirrored. A cell of 0x20000000 matches neither slope and
        // gets the flat patch.
        const std::uint32_t slope = world_->GetWorldCell(tile) & kCellSlopeCode;
        const bool mirrored = slope == kCellFloorDown;
        const char* name = slope == kCellFloorUp || mirrored ? kOilPatchSlope : kOilPatch;
        // The patch is placed at the middle of the tile's width and at its bottom edge: tile (3,
        // 2) gives 3.5 tile widths and 3 tile heights.
        GameObject* patch =
            entities.SpawnGameObject({static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
                                      static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits},
                                     name, true);
        if (mirrored)
            patch->direction.x = kMirroredFacing;
    }
    // Pending entities are processed once, after the last tile has been visited, and not inside
    // the loop.
    entities.ProcessPendingEntities();
}

// Counts down the remaining rounds of objects with a limited life. Zero or less is skipped, so an
// object that starts there has no limit. One starting at 2 goes to 1, then 0, and the refresh is
// requested in that second round alone; the object is not removed here.
void CombatSimulator::OnNewRound()
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        auto& object = static_cast<GameObject&>(*entity);
        if (object.turnsAlive <= 0)
            continue;
        --object.turnsAlive;
        // An expired object stops blocking walks once it goes.
        if (object.turnsAlive == 0 && object.interaction.Enabled && simulator_ != nullptr)
            simulator_->GetTactics().RequestRefresh();
    }
}

// Returns the object with the lowest id when several share a name, so the result does not depend
// on the registry's order: with ids 12 and 7, the object with id 7 is returned. Null means no game
// object has that name.
GameObject* CombatSimulator::FindGameObjectByName(const std::string& name) const
{
    GameObject* first = nullptr;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        auto& object = static_cast<GameObject&>(*entity);
        if (object.editorName == name.c_str() && (first == nullptr || id.value < first->id.value))
            first = &object;
    }
    return first;
}

} // namespace qrn
