#pragma once
// The part of the tactics controller that wakes enemy units up when the player first sees them:
// a unit becomes alerted once its cell is seen, may raise its weapon, start its alert
// conversation and run its alert triggers, and, unless it skips the introduction, joins a group of
// nearby newly alerted units that the camera then introduces ("enemyIntro" steps).
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;

class AlertSimulator
{
public:
    // Reads the two intro distances from the settings "Camera.SeparateIntroDistanceX" and "Y".
    AlertSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    // Alerts the units the player sees now and posts the intro steps of the new ones; only in
    // battle.
    void AlertVisibleEnemies();
    // Ends the front "enemyIntro" step when its time is up or nobody is left to introduce.
    void UpdateEnemyIntro();

    // Units closer than this to a group's centre (both ways, world units) join that group.
    fpVector2 separateIntroDistance;

private:
    struct IntroGroup
    {
        std::vector<Entity::ID> units;
        fpVector2 centre;
    };

    void JoinGroup(const Actor& unit);
    void UpdateGroupCentre(IntroGroup& group) const;
    // The group nearest to the active unit goes last, the one nearest to it before, and so on.
    void OrderGroups(const Actor& active);
    void RunAlertReactions();
    void PostIntroSteps();

    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
    // Scratch of one call.
    std::vector<Entity::ID> newlyAlerted_;
    std::vector<IntroGroup> groups_;
};

} // namespace qrn
