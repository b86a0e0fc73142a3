#pragma once
// The part of the tactics controller that lets units speak bark lines on battle events.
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

class BarkSimulator
{
public:
    BarkSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    void Update(float dt);
    void BarkActionSelected(Actor& unit, Action& action);
    void BarkActionPerformed(Actor& unit, Action& action);
    void BarkMissionStart();

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
};

} // namespace qrn
