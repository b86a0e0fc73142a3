#include "Game/Battle/BarkSimulator.h"

namespace qrn {

BarkSimulator::BarkSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

void BarkSimulator::Update(float /*dt*/) {}

void BarkSimulator::BarkActionSelected(Actor& /*unit*/, Action& /*action*/) {}

void BarkSimulator::BarkActionPerformed(Actor& /*unit*/, Action& /*action*/) {}

void BarkSimulator::BarkMissionStart() {}

} // namespace qrn
