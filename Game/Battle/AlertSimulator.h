#pragma once
// The part of the tactics controller that alerts enemy units when they come into view and has
// the camera introduce them in groups.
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

class AlertSimulator
{
public:
    AlertSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    void AlertVisibleEnemies();
    void UpdateEnemyIntro();

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
};

} // namespace qrn
