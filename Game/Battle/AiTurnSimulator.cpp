#include "Game/Battle/AiTurnSimulator.h"

namespace qrn {

AiTurnSimulator::AiTurnSimulator(World& world, Simulator& simulator, TacticsController& tactics,
                                 BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

void AiTurnSimulator::RunUnit(Actor& /*unit*/) {}

void AiTurnSimulator::RevealToEnemies(Entity::ID /*unitId*/) {}

void AiTurnSimulator::UpdateKnownTargets(Actor& /*unit*/) {}

void AiTurnSimulator::FaceNearestTarget(Actor& /*unit*/) {}

void AiTurnSimulator::AimAtNearestTarget(Actor& /*unit*/) {}

void AiTurnSimulator::TryEscape(Actor& /*unit*/) {}

bool AiTurnSimulator::WalkToOrderTile(Actor& /*unit*/)
{
    return false;
}

bool AiTurnSimulator::Guard(Actor& /*unit*/)
{
    return false;
}

} // namespace qrn
