/*
 * Declares the adapter through which the walk action, knowing only its port interface, reaches the
 * running battle. Each override forwards to a simulator or reads the World at the moment of the
 * call. The object keeps no results of its own, so answers change as soon as the battle does.
 */
#pragma once
// The battle's answers to the walk action: the locomotion member's range and paths, the tile and
// physics queries, the tactics cursor in the World, doors, covers, the interaction member and the
// AI turn driver.
#include "Game/Actions/WalkActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

// Holds plain pointers and owns none of the three objects, so the World, the simulator and the
// tactics controller must outlive it.
class WalkActionBattle final : public WalkActionPort
{
public:
    WalkActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    void ComputeMoveRange(Actor& unit) override;
    void MarkMoveRangeDirty() override;
    // The tree belongs to the World; while this is false, the range queries and the door path
    // queries come back empty.
    bool HasPathTree() const override;
    bool IsInMoveRange(const iVector2& tile) const override;
    std::vector<iVector2> GetReachableTiles() const override;
    void FindPathTo(const iVector2& tile, MovePath& out) override;
    void FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out) override;
    std::optional<iVector2> FindSideStep(const iVector2& tile, std::int32_t dx) override;
    void RefreshBlockingAnimation(Actor& unit) override;

    bool HasNodeAt(const iVector2& tile) const override;
    bool IsTileOccupied(const iVector2& tile) const override;
    std::optional<iVector2> FindStandableTile(const iVector2& tile) override;
    TacticsCursorTarget GetCursorTarget() override;

    std::vector<Entity::ID> FindUsableDoors(Actor& unit, const iVector2& tile) override;
    std::vector<iVector2> GetDoorStandingTiles(Entity::ID door) override;
    std::optional<iVector2> GetDoorFarTile(Entity::ID door) override;
    // Overwrites out and leaves it empty when no path leads through the door.
    void FindPathThroughDoor(Entity::ID door, MovePath& out) override;
    bool IsTileOnPath(const MovePath& path, const iVector2& tile) const override;
    std::optional<CoverObjectInfo> FindCoverAt(const iVector2& tile) override;

    // The result is whether the interaction is possible; test asks without carrying it out.
    bool Interact(Actor& unit, Entity::ID target, bool test) override;
    void FindInteractableAt(Actor& unit, std::int32_t kind) override;
    void RevealToEnemies(Actor& unit) override;
    void FaceNearestTarget(Actor& unit) override;
    void ReleaseActorFocus(Actor& unit) override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
