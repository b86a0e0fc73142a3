#pragma once
// The battle member that runs the units' turns. For now it answers the tile queries that movement,
// the move range and the actions share: who stands on a tile, and which enemies stand next to it.
#include <cstdint>
#include <span>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
class PhysicsSimulator;
class World;

class TacticsController
{
public:
    TacticsController(World& world, PhysicsSimulator& physics);
    TacticsController(const TacticsController&) = delete;
    TacticsController& operator=(const TacticsController&) = delete;

    // What occupies the tile: the first live unit or cover object over it whose tile it is (with
    // `testBounds`, also a non-unit whose bounds overlap the tile). A unit counts only while it has
    // no path and is not `ignored`; failing all that, a unit walking into the tile. Lowered pop-up
    // covers do not occupy their tile.
    GameObject* GetActorAtTile(const iVector2& tile, const Actor* ignored, bool testBounds);

    // Appends the ids of the units of `source` that stand beside the tile (one column off, at most
    // one row off), are not flying, and are of a faction other than the unit's.
    static void CollectAdjacentEnemies(std::span<Actor* const> source, const Actor& unit, const iVector2& tile,
                                       std::vector<Entity::ID>& out);
    // Whether any unit of the World is such an enemy.
    bool HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const;

private:
    static bool IsAdjacentEnemy(const Actor& candidate, const Actor& unit, const iVector2& tile);

    World* world_;
    PhysicsSimulator* physics_;
    std::vector<Entity*> found_; // scratch of the tile query
};

} // namespace qrn
