/*
 * Answers the walk action's questions by passing them to the battle's simulators and turning the
 * results into tiles, ids and small copies. Range and path questions go either to the locomotion
 * simulator or straight to the World's path tree, and a missing tree reads as an empty range. Door
 * and cover searches start from a physics query over one tile's rectangle, while doors already
 * known by id are looked up in the registry again on each call. An id that no longer resolves
 * gives an empty result or false, so callers may hold ids across steps.
 */
#include "Game/Battle/WalkActionBattle.h"

#include <algorithm>

#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The physics categories of cover objects.
constexpr std::uint32_t kCoverCategories = 192;

// Scales tile indices to world units: tile (3, 2) starts at x = 3 tile widths and y = 2 tile
// heights and is one tile in size.
fpRect TileRect(const iVector2& tile)
{
    return {tile.x * kTileWidthUnits, tile.y * kTileHeightUnits, kTileWidthUnits, kTileHeightUnits};
}

} // namespace

WalkActionBattle::WalkActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

void WalkActionBattle::ComputeMoveRange(Actor& unit)
{
    tactics_->GetLocomotion().ComputeMoveRange(unit);
}

void WalkActionBattle::MarkMoveRangeDirty()
{
    tactics_->GetLocomotion().MarkRangeDirty();
}

bool WalkActionBattle::HasPathTree() const
{
    return world_->pathTree != nullptr;
}

// False both for a tile outside the range and when no tree exists; HasPathTree tells the two
// apart.
bool WalkActionBattle::IsInMoveRange(const iVector2& tile) const
{
    return world_->pathTree != nullptr && world_->pathTree->Contains(tile);
}

std::vector<iVector2> WalkActionBattle::GetReachableTiles() const
{
    std::vector<iVector2> tiles;
    if (world_->pathTree != nullptr)
        world_->pathTree->AppendTiles(tiles);
    return tiles;
}

void WalkActionBattle::FindPathTo(const iVector2& tile, MovePath& out)
{
    tactics_->GetLocomotion().FindPathTo(tile, out);
}

void WalkActionBattle::FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out)
{
    tactics_->GetLocomotion().FindPathForActor(0, unit, goal, out);
}

// Takes the first link whose horizontal direction equals dx and returns the tile it leads to. Only
// x is compared, so with dx = 1 a link that also changes height matches too, and the order of the
// node's links decides between several. Links through a locked door and drops are passed over.
std::optional<iVector2> WalkActionBattle::FindSideStep(const iVector2& tile, std::int32_t dx)
{
    const GraphNode* node = simulator_->GetTileMapSimulator().GetNode(tile);
    if (node == nullptr)
        return std::nullopt;
    for (const Link& link : node->links) {
        if ((link.kind & KindBits(LinkKind::DoorLocked)) != 0 || link.type == TypeNumber(LinkType::Drop))
            continue;
        if (Path::GetLinkDirection(link).x == dx)
            return iVector2{link.to->tileX, link.to->tileY};
    }
    return std::nullopt;
}

// Without the rigid character simulator the unit is updated with an empty animation name rather
// than left out.
void WalkActionBattle::RefreshBlockingAnimation(Actor& unit)
{
    const std::string animation =
        world_->rigidCharacters != nullptr ? world_->rigidCharacters->GetCurrentAnimation(unit) : std::string();
    unit.UpdateBlockingAnimation(animation);
}

bool WalkActionBattle::HasNodeAt(const iVector2& tile) const
{
    return simulator_->GetTileMapSimulator().GetNode(tile) != nullptr;
}

bool WalkActionBattle::IsTileOccupied(const iVector2& tile) const
{
    return tactics_->GetActorAtTile(tile, nullptr, false) != nullptr;
}

// The result is the tile of the floor node that was found, which can differ from the tile asked
// about; empty means no floor was found.
std::optional<iVector2> WalkActionBattle::FindStandableTile(const iVector2& tile)
{
    const GraphNode* node = simulator_->GetTileMapSimulator().FindFloorNodeBelow(tile, -1);
    return node != nullptr ? std::optional<iVector2>(iVector2{node->tileX, node->tileY}) : std::nullopt;
}

// Copies the cursor as it is now and works out the standable tile afresh from the candidate tile,
// so the result does not follow later cursor moves.
TacticsCursorTarget WalkActionBattle::GetCursorTarget()
{
    const TacticsCursorState& cursor = world_->tacticsCursor;
    return {cursor.candidateTile, cursor.walkConfirm, cursor.active, FindStandableTile(cursor.candidateTile)};
}

std::vector<Entity::ID> WalkActionBattle::FindUsableDoors(Actor& unit, const iVector2& tile)
{
    std::vector<GameObject*> found;
    simulator_->GetPhysicsSimulator().GetGameObjectsInRect(TileRect(tile), found);
    std::vector<Entity::ID> doors;
    for (GameObject* object : found) {
        // The physics query may report an object more than once, so a door already listed is
        // skipped and each id appears once, in the order found.
        if (object->GetDefinition().SpecialType != SmartObjectType::Door ||
            std::find(doors.begin(), doors.end(), object->id) != doors.end())
            continue;
        // The second true stands where Interact passes its test flag, so this asks whether the
        // unit could use the door in the same way that Interact asks before a real use.
        if (simulator_->GetInteractionSimulator().CanInteract(&unit, *object, ToNumber(InteractionTriggers::Use), true,
                                                              true, false))
            doors.push_back(object->id);
    }
    return doors;
}

std::vector<iVector2> WalkActionBattle::GetDoorStandingTiles(Entity::ID door)
{
    const GameObject* object = world_->registry.GetGameObject(door);
    return object != nullptr ? object->GetAccessTiles(simulator_->GetTileMapSimulator()) : std::vector<iVector2>();
}

// Reads the tile on the near end of the tree's link into the door's tile: if the tree reaches a
// door at (5, 2) from (4, 2), the answer is (4, 2). It is empty when the door is gone, when there
// is no tree or no entry at that tile, and when the entry has no parent, as a starting tile has
// none.
std::optional<iVector2> WalkActionBattle::GetDoorFarTile(Entity::ID door)
{
    const GameObject* object = world_->registry.GetGameObject(door);
    if (object == nullptr || world_->pathTree == nullptr)
        return std::nullopt;
    const PathTreeEntry* entry = world_->pathTree->FindEntryAt(object->GetTilePosition());
    const Link* parent = entry != nullptr ? entry->parent.Get() : nullptr;
    if (parent == nullptr)
        return std::nullopt;
    return iVector2{parent->from->tileX, parent->from->tileY};
}

// Searches the tree's entries for one whose interactions name the door and returns the path to
// that entry's tile. The first entry with a non-empty path wins. An empty out afterwards means
// that no way was found, since it is cleared before the search starts.
void WalkActionBattle::FindPathThroughDoor(Entity::ID door, MovePath& out)
{
    out.Clear();
    if (world_->pathTree == nullptr)
        return;
    for (const PathTreeEntry* entry : world_->pathTree->GetEntries()) {
        const bool namesDoor = std::any_of(entry->interactables.begin(), entry->interactables.end(),
                                           [&](const TileInteraction& use) { return use.objectId == door.value; });
        if (!namesDoor || entry->node == nullptr)
            continue;
        if (world_->pathTree->GetPath({entry->node->tileX, entry->node->tileY}, out) && !out.points.empty())
            return;
        // A failed attempt may have left points behind, and they must not reach the caller or the
        // next attempt.
        out.Clear();
    }
}

bool WalkActionBattle::IsTileOnPath(const MovePath& path, const iVector2& tile) const
{
    return LocomotionSimulator::IsTileOnPath(path.points, tile);
}

// Reports the first hit that the registry knows as a game object; further covers on the same tile
// are not looked at.
std::optional<CoverObjectInfo> WalkActionBattle::FindCoverAt(const iVector2& tile)
{
    std::vector<Entity*> found;
    simulator_->GetPhysicsSimulator().GetObjectsInRect(kCoverCategories, TileRect(tile), found);
    for (Entity* entity : found) {
        const GameObject* object = world_->registry.GetGameObject(entity->id);
        if (object == nullptr)
            continue;
        // The fields are copied, so the result stays readable after the object changes or goes,
        // but it has to be fetched again to see a new state.
        CoverObjectInfo cover;
        cover.id = object->id;
        cover.type = object->GetDefinition().SpecialType;
        cover.state = object->objectState;
        cover.bounds = object->GetBounds();
        return cover;
    }
    return std::nullopt;
}

// With test set, the same check is made as a question only. A target that has left the registry
// gives false, as a refusal does.
bool WalkActionBattle::Interact(Actor& unit, Entity::ID target, bool test)
{
    GameObject* object = world_->registry.GetGameObject(target);
    if (object == nullptr)
        return false;
    // A door that is used opens through the interaction member's door handler.
    return simulator_->GetInteractionSimulator().CanInteract(&unit, *object, ToNumber(InteractionTriggers::Use), true,
                                                             test, false);
}

void WalkActionBattle::FindInteractableAt(Actor& unit, std::int32_t kind)
{
    // The hook is optional; when it is unset the request does nothing.
    const LocomotionHooks& hooks = tactics_->GetLocomotion().GetHooks();
    if (hooks.findInteractableAt)
        hooks.findInteractableAt(unit, kind);
}

void WalkActionBattle::RevealToEnemies(Actor& unit)
{
    tactics_->GetAiTurn().RevealToEnemies(unit.id);
}

void WalkActionBattle::FaceNearestTarget(Actor& unit)
{
    tactics_->GetAiTurn().FaceNearestTarget(unit);
}

void WalkActionBattle::ReleaseActorFocus(Actor& unit)
{
    tactics_->GetStandIns().camera->ReleaseActorFocus(unit);
}

} // namespace qrn
