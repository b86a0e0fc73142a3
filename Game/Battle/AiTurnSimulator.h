#pragma once
// The part of the tactics controller that plays the active unit of a faction other than the
// player's: each frame it prepares the unit (which enemies it knows), lets the order planner
// choose an order over as many frames as it needs, and carries the order out as an ordinary
// action, waiting for the camera to reach the unit before an attack; then the unit guards. It
// also keeps each unit's known targets and turns units toward their nearest one.
#include <string>
#include <string_view>
#include <vector>

#include "Game/World/Entity.h"

namespace qrn {

class AIDefinition;
class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;

class AiTurnSimulator
{
public:
    // The camera counts as arrived at a unit whose focus point is closer than this.
    static constexpr float kCameraReadyDistanceUnits = 40.0f;
    // A camera whose follow factor is below this no longer eases: it counts as standing.
    static constexpr float kCameraStillFollowFactor = 0.00001f;

    AiTurnSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    // Once a frame for the active unit.
    void RunUnit(Actor& unit);
    // Every alerted unit outside the player's faction learns of the unit; nothing for an id that
    // names no live unit.
    void RevealToEnemies(Entity::ID unitId);
    // Learns the hostile units in range: those in the unit's room, and the others in its line of
    // fire.
    void UpdateKnownTargets(Actor& unit);
    // A unit that flips to face turns toward its nearest known target.
    void FaceNearestTarget(Actor& unit);
    // Refreshes the known targets and aims at the nearest one in range.
    void AimAtNearestTarget(Actor& unit);
    // A last way out for a unit out of actions; remembers where it stood.
    void TryEscape(Actor& unit);
    // Walks toward the order's tile; false when the unit stands there already.
    bool WalkToOrderTile(Actor& unit);
    // Drops the order and selects "guard"; false when that cannot be selected.
    bool Guard(Actor& unit);

private:
    bool SelectAction(Actor& unit, std::string_view name);
    bool IsCameraReady(const Actor& unit) const;
    // Carries out the active order; false when the unit must wait for the camera or walk first.
    void CarryOutOrder(Actor& unit, bool cameraReady);
    // Walks to the order's tile first, then selects the action (guarding on failure).
    void AttackWith(Actor& unit, const std::string& action);
    // The nearest known target that is a live unit, within the range when it is above 0.
    Actor* FindNearestTarget(const Actor& unit, float rangeUnits) const;

    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
    std::vector<Entity*> found_; // scratch of the area query
};

} // namespace qrn
