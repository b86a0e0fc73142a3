#pragma once
// The part of the tactics controller that plays the active unit of a faction other than the
// player's: it learns the unit's targets, lets the order planner choose an order and carries it
// out as an ordinary action, waiting for the camera before an attack.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/Entity.h"

namespace qrn {

class Action;
class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;

class AiTurnSimulator
{
public:
    AiTurnSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    // Once a frame for the active unit.
    void RunUnit(Actor& unit);
    void RevealToEnemies(Entity::ID unitId);
    void UpdateKnownTargets(Actor& unit);
    void FaceNearestTarget(Actor& unit);
    void AimAtNearestTarget(Actor& unit);
    void TryEscape(Actor& unit);
    bool WalkToOrderTile(Actor& unit);
    bool Guard(Actor& unit);

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
    std::vector<Entity*> found_;
};

} // namespace qrn
