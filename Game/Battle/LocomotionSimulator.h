#pragma once
// The battle member that moves units along their paths over the battle graph one link at a time:
// link timings, falls and landings, doors on the way, movement animations and sounds, placement
// on standable nodes, skipping and direct steps (LocomotionSimulator.cpp, LocomotionDoors.cpp,
// LocomotionPlacement.cpp, LocomotionSkip.cpp, LocomotionSteps.cpp). Its search side, the move
// range and path requests, is in LocomotionMoveRange.cpp.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Entity.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMapCellReader.h"

namespace qrn {

class Actor;
class Door;
class GameObject;
class PathTree;
class TileMap;
class PhysicsSimulator;
class Simulator;
class TileMapSimulator;
class UserInput;
class World;
struct PathTreeEntry;

// What locomotion asks of the battle members built elsewhere; a hook left empty is skipped (a test
// that answers false, a name that is empty, a lift of 0).
struct LocomotionHooks
{
    // The name of the animation the object's rigid character plays now.
    std::function<std::string(const GameObject&)> currentAnimation;
    // Sets an input on the object's rigid character, its counter reset; false without a character
    // or without an input of that name.
    std::function<bool(GameObject&, const std::string&)> setCharacterInput;
    // How far the character's feet lift the unit at the point (units, y down); told whether the
    // unit is not aiming.
    std::function<float(const Actor&, const fpVector2&, bool)> footLift;
    // The interaction member: what the unit can use where it stands (with the argument given), and
    // a door opened for good (door, active, disabled, animated) with its animation, sound and room
    // links. Empty: the navigation member's own door switch opens it.
    std::function<void(Actor&, std::int32_t)> findInteractableAt;
    std::function<void(Door&, bool, bool, bool)> setDoorActive;
    // The modifier member's animation for the unit; false when it plays none.
    std::function<bool(Actor&)> playModifierAnimation;
    // The aim member re-derives the unit's facing from its aim angle.
    std::function<void(Actor&)> splitAimAngle;
    // Some sequence step has not finished yet.
    std::function<bool()> sequenceStepUnfinished;
    // The "Game.SkipMovement" setting.
    std::function<bool()> skipMovementEnabled;
    // The session's mode: 0 tactics, 1 roaming.
    std::function<std::int32_t()> sessionMode;
    // The tactics member's tile queries: what occupies a tile (a unit passed over), and whether
    // enemies of the unit stand beside it. Empty: nothing occupies, no enemies.
    std::function<GameObject*(const iVector2&, const Actor*)> objectAtTile;
    std::function<bool(const iVector2&, const Actor&)> hasAdjacentEnemies;
    // The interaction member's test, with nothing done: whether the unit can use the object in
    // one of the ways of the mask. Empty: it cannot.
    std::function<bool(Actor&, GameObject&, std::int32_t)> canInteract;
};

class LocomotionSimulator final : public LocomotionPort, public TacticsPort
{
public:
    // Gravity of drops and falls in rows per second squared, the fall speed limit in rows per second,
    // and when a drop peaks: the other arc values follow from these.
    static constexpr float kGravity = 40.0f;
    static constexpr float kMaxFallSpeed = 25.0f;
    static constexpr float kDropPeakTime = 0.125f;
    // The kind of a path point that names a door (its id the value) to close once the unit gets there.
    static constexpr std::int32_t kDoorMarker = 1;

    LocomotionSimulator(Simulator& simulator, World& world, TileMapSimulator& tileMaps, PhysicsSimulator& physics,
                        LocomotionHooks hooks = {});
    LocomotionSimulator(const LocomotionSimulator&) = delete;
    LocomotionSimulator& operator=(const LocomotionSimulator&) = delete;

    // ---- Motion ----
    // One frame of the unit: falling, waiting, its links, position, facing, animation and sound.
    void UpdateUnit(float dt, Actor& unit) override;
    // Seconds a drop of `rows` takes, and a climb back up `rows` (0 or less) from a drop.
    static float DropDuration(float rows);
    static float JumpUpDuration(float rows);
    // Seconds the link takes for the unit; a type above 5 leaves `duration` as it is.
    float ComputeLinkDuration(const Actor& unit, const Link& link, float duration) const;
    // The unit's point on its current link after `elapsed` of `duration` seconds.
    fpVector2 InterpolateLink(const Actor& unit, float elapsed, float duration) const;
    // Takes the path's next link when it starts at the unit's node (or reverses the current one);
    // `budget` may drop to 0.
    void BeginNextLink(Actor& unit, float& budget);
    // Opens or announces the doors in the rectangle; true when one was handled.
    bool OpenDoorsOnTheWay(Actor& unit, const fpRect& rect);
    // The nodes on the two sides of the door: left and right, above and below for a ladder door.
    std::vector<GraphNode*> GetDoorSideNodes(const Door& door);
    void UpdateNodeEntity(Actor& unit);
    // Empties the path; the animation lock is cleared while skipping, else re-evaluated.
    void ClearPath(Actor& unit);
    // Where the unit stands on the node: ((cell + pivot) x cell size).
    static fpVector2 GetRestingPoint(const Actor& unit, const GraphNode& node);

    // ---- Placement ----
    // Entity and body at the position, the node under it or the first standable node below with the
    // fall height to it; without one the unit keeps its node.
    void PlaceActor(Actor& unit, const fpVector2& position) override;
    bool SnapActorToStandableNode(Actor& unit);
    // The first standable node at or below the point becomes the unit's node; false without a map
    // or a node there.
    bool SnapToStandableNode(Actor& unit, const fpVector2& point);

    // ---- Skipping ----
    bool HandleSkipInput(UserInput& input);
    void NoteSkipPress(UserInput& input);
    // No unit has a door marker among the next four points, and some unit has a path.
    bool CanSkipMovement() const;
    bool IsSkipping() const { return skipping_; }

    // ---- Direct steps ----
    void StepInDirection(Actor& unit, std::int32_t dx, std::int32_t dy);
    static Link* FindLinkInDirection(GraphNode& node, std::uint32_t blocked, std::int32_t dx, std::int32_t dy);
    void PlanPathFromCurrentLink(Actor& unit, const iVector2& target, const iVector2& direction, MovePath& out);

    // ---- Move range and path requests (LocomotionMoveRange.cpp) ----
    // Rebuilds the World's move range for the unit over its walk and run budgets, with its cover,
    // occupied, run, enemy and dead-end flags and its interactables, and raises the World's
    // range-changed event; nothing when the request is unchanged and the range is not dirty.
    void ComputeMoveRange(Actor& unit);
    // Adds to the entry what the unit can use in the rectangle; kind 4 (Door) looks for doors only,
    // 0 for everything.
    void CollectInteractables(PathTreeEntry& entry, Actor& unit, const fpRect& rect, std::int32_t kind);
    // 1 cover on the right, 2 on the left, 3 both, 0 none (also for a cell one cannot stand on).
    // A side covered by an object gets its id; the ids are left as they are otherwise. Only the
    // sides in `wanted` (same bits) are looked at.
    std::int32_t GetCoverSidesAt(const iVector2& cell, IDType<Entity>& right, IDType<Entity>& left, std::int32_t level,
                                 std::int32_t wanted = kBothCoverSides);
    static constexpr std::int32_t kBothCoverSides = 3;
    // For a line of fire: whether the segment meets an object of `segmentMask`
    // (PhysicsWorld::SegmentMeetsObjects), and when it does not, GetCoverSidesAt of the cell in
    // `sides`. The segment test also finds the cover objects around the cell: one pass serves both.
    bool SegmentMeetsObjectsOrGetCoverSides(const fpVector2& start, const fpVector2& end, std::uint32_t segmentMask,
                                            const iVector2& cell, IDType<Entity>& right, IDType<Entity>& left,
                                            std::int32_t level, std::int32_t wanted, std::int32_t& sides);
    // Two solid rows at (x, y) and above it, and open space three rows up.
    bool HasWallCover(std::int32_t x, std::int32_t y) const;
    // Appends the cells reached from the start within the budget (fogged ones excluded) that cost
    // at least the minimum and that no unit holds; the World's move range is left alone.
    void GetReachableTiles(Actor& unit, const iVector2& start, float minimumCost, float budget,
                           std::vector<iVector2>& out);
    // The path from the unit's node to the goal within its walk and run distances, the kinds in
    // `ignoredKinds` not blocking; nothing without a node.
    void FindPathForActor(std::uint32_t ignoredKinds, Actor& unit, const iVector2& goal, MovePath& out);
    // A unit asked to stay on its cell while part-way along a link gets that link to finish.
    void FindPath(Actor& unit, const PathRequest& request, MovePath& out);
    // The path through the World's move range; none to an occupied cell or without a range.
    void FindPathTo(const iVector2& cell, MovePath& out);
    // Points of the path between the cells: 0 for the same cell, -1 without one.
    std::int32_t GetPathLength(const iVector2& first, Actor& unit, const iVector2& second);
    // Whether the cell lies in the box of a point's node and the source of its search parent link.
    static bool IsTileOnPath(const std::vector<PathPoint>& points, const iVector2& cell);

    bool IsRangeDirty() const { return rangeDirty_; }
    void MarkRangeDirty() { rangeDirty_ = true; }
    // What the entity life cycle asks of the tactics member: the move range is out of date.
    void RequestRefresh() override { MarkRangeDirty(); }
    const LocomotionHooks& GetHooks() const { return hooks_; }

private:
    // Session mode 0, no input freeze and the setting on.
    bool IsSkipAllowed() const;
    // The first standable node at or below the cell, also for a cell outside the ship.
    GraphNode* FindFloorBelow(const Actor& unit, const iVector2& cell);
    // Whether the player has not yet seen the cell.
    bool IsHidden(const iVector2& cell) const;
    // The animation lock while skipping is cleared, else re-evaluated from the character.
    void RefreshAnimationLock(Actor& unit);
    void PlayAnimation(Actor& unit, const std::string& name);
    // Spawns the named effect at the unit's centre, scaled and attached to it, not started.
    IDType<Entity> SpawnAttachedEffect(Actor& unit, const std::string& name);
    void RemoveEffect(IDType<Entity>& id);
    // The frame's animation and landing sound, the jetpack and ladder effects.
    void ChooseAnimation(Actor& unit, bool landed, bool falling, bool moved);
    // The facing of a "flip_x" unit follows the link's horizontal direction.
    void TurnToLink(Actor& unit, const Link& link);
    bool SetCharacterInput(GameObject& object, const std::string& input);
    // A link with a horizontal component runs in the direction of dx alone, a vertical one in that of dy.
    static bool RunsInDirection(const Link& link, std::int32_t dx, std::int32_t dy);
    // The blocked mask of direct steps.
    std::uint32_t GetStepMask(const Actor& unit) const;
    // A unit other than `ignored` occupies the cell.
    bool IsUnitAt(const iVector2& cell, const Actor* ignored) const;
    // Whether the cover object on the tile shields the cell beside it on `side` (+1: the tile is
    // right of the cell, -1: left) at the cover level; its id goes to `out` when it does.
    bool CoverObjectCounts(const iVector2& tile, std::int32_t side, std::int32_t level, Entity::ID& out);
    // GetCoverSidesAt for the node itself.
    std::int32_t CoverSidesOf(const GraphNode& node, IDType<Entity>& right, IDType<Entity>& left, std::int32_t level,
                              std::int32_t wanted = kBothCoverSides);

    // Where a unit uses a door from: its cheapest usable access tile in the range (none: best is null).
    struct DoorAccess
    {
        std::uint32_t doorId = 0;
        iVector2 doorCell;
        const PathTreeEntry* doorEntry = nullptr;
        const PathTreeEntry* best = nullptr;
        iVector2 bestTile;
    };
    DoorAccess FindDoorAccess(const GameObject& door, Actor& unit, const PathTree& tree);

    // While the move range is computed: the boxes of the cover and usable objects around it, by
    // which the cells with nothing near skip their queries, and the doors already looked at.
    struct RangeQueries
    {
        bool active = false;
        fpRect region;
        std::vector<fpRect> cover;
        std::vector<fpRect> interactables;
        std::vector<DoorAccess> doors;
        // The live maps with their cells at their origin tiles, in the World's order: the
        // range's many cell reads find the origins and layers once.
        std::vector<std::pair<const TileMap*, TileMapCellReader>> maps;

        // Finds the objects around the entries' cells and becomes active.
        void Begin(World& world, const std::vector<PathTreeEntry*>& entries);
        // The same for the cells from first to last (the interactables are not looked up);
        // without `cacheCells` each cell read goes to the maps (for probes that read a cell once).
        // Without `findCover` the cover list is left empty for the caller to fill over the region.
        void BeginCells(World& world, const iVector2& first, const iVector2& last, bool cacheCells = true,
                        bool findCover = true);
        // False only when the rectangle lies in the region and meets none of the boxes.
        bool MayFind(const std::vector<fpRect>& bounds, const fpRect& rect) const;
        // Cells read so far around the range (kUnread: not yet), a row of `cellColumns` from
        // `firstCell` on: neighbouring cells read the same wall cells.
        static constexpr std::uint64_t kUnread = ~std::uint64_t{0};
        mutable std::vector<std::uint64_t> cells;
        iVector2 firstCell;
        std::int32_t cellColumns = 0;

        // World::GetWorldCell over the maps.
        std::uint32_t CellAt(const iVector2& tile) const;
        // TileMapSimulator::GetNode over the maps.
        const GraphNode* NodeAt(const iVector2& tile) const;
    };
    std::uint32_t WorldCellAt(const iVector2& tile) const;

    Simulator* simulator_;
    World* world_;
    TileMapSimulator* tileMaps_;
    PhysicsSimulator* physics_;
    LocomotionHooks hooks_;
    MovePath scratchPath_;
    bool rangeDirty_ = false;
    bool skipping_ = false;
    bool skipHeld_ = false;
    // The nodes from which the move range leads on without passing from walking to running,
    // sorted; scratch of ComputeMoveRange.
    std::vector<const GraphNode*> innerNodes_;
    std::vector<Entity*> interactableScratch_;
    RangeQueries rangeQueries_;
};

} // namespace qrn
