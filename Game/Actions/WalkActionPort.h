#pragma once
// What the walk action asks of the battle above the world library: the locomotion member's range
// and paths, the tile queries, the tactics cursor, doors and covers, the interaction member and the
// AI turn driver. The action driver hands it over in every step beside the fire port; tests drive
// the walk through a scripted one.
#include <cstdint>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/World/Entity.h"
#include "Game/World/TacticsCursorState.h"

namespace qrn {

class Actor;
class GameObject;
struct MovePath;

// A cover object on a tile, as the cover click sees it.
struct CoverObjectInfo
{
    Entity::ID id;
    SmartObjectType type = SmartObjectType::None;
    // The object's state (a pop-up cover's raise state).
    std::int32_t state = 0;
    fpRect bounds;
};

class WalkActionPort
{
public:
    virtual ~WalkActionPort();

    // ---- Locomotion ----
    virtual void ComputeMoveRange(Actor& unit) = 0;
    virtual void MarkMoveRangeDirty() = 0;
    // The World holds a move range (path tree) for the selected unit.
    virtual bool HasPathTree() const = 0;
    // The move range reaches the tile.
    virtual bool IsInMoveRange(const iVector2& tile) const = 0;
    virtual std::vector<iVector2> GetReachableTiles() const = 0;
    // The path through the move range; empty for an occupied or unreached tile.
    virtual void FindPathTo(const iVector2& tile, MovePath& out) = 0;
    virtual void FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out) = 0;
    // The tile the first unlocked, non-drop link from the standable node at the tile leads to in the
    // horizontal direction dx; none without such a link.
    virtual std::optional<iVector2> FindSideStep(const iVector2& tile, std::int32_t dx) = 0;
    // On deselecting the active unit: its blocking animation follows the character again.
    virtual void RefreshBlockingAnimation(Actor& unit) = 0;

    // ---- Tiles and the cursor ----
    // The navigation member has a node for the tile.
    virtual bool HasNodeAt(const iVector2& tile) const = 0;
    virtual bool IsTileOccupied(const iVector2& tile) const = 0;
    // The tile a unit could stand on at or under the tile.
    virtual std::optional<iVector2> FindStandableTile(const iVector2& tile) = 0;
    virtual TacticsCursorTarget GetCursorTarget() = 0;

    // ---- Doors and covers ----
    // The doors in the tile's rectangle that the unit may use, in query order.
    virtual std::vector<Entity::ID> FindUsableDoors(Actor& unit, const iVector2& tile) = 0;
    // The tiles a unit uses the door from, in order.
    virtual std::vector<iVector2> GetDoorStandingTiles(Entity::ID door) = 0;
    // The tile at the far end of the link by which the move range reached the door.
    virtual std::optional<iVector2> GetDoorFarTile(Entity::ID door) = 0;
    // The first non-empty path through the move range's entries that use the door.
    virtual void FindPathThroughDoor(Entity::ID door, MovePath& out) = 0;
    // The path passes over the tile: it lies in the box of one of its steps.
    virtual bool IsTileOnPath(const MovePath& path, const iVector2& tile) const = 0;
    // The cover-category object on the tile; none without one.
    virtual std::optional<CoverObjectInfo> FindCoverAt(const iVector2& tile) = 0;

    // ---- Interaction and the AI turn ----
    // The interaction test (use, activate); with `test` false the object is used.
    virtual bool Interact(Actor& unit, Entity::ID target, bool test) = 0;
    virtual void FindInteractableAt(Actor& unit, std::int32_t kind) = 0;
    virtual void RevealToEnemies(Actor& unit) = 0;
    virtual void FaceNearestTarget(Actor& unit) = 0;
    virtual void ReleaseActorFocus(Actor& unit) = 0;
};

} // namespace qrn
