#include "Game/Battle/ModifierSimulator.h"

namespace qrn {

ModifierSimulator::ModifierSimulator(World& world, Simulator& simulator, TacticsController& tactics,
                                     BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

void ModifierSimulator::Update(float /*dt*/) {}

bool ModifierSimulator::AddModifier(Actor& /*unit*/, const std::string& /*name*/)
{
    return false;
}

void ModifierSimulator::RemoveModifier(Actor& /*unit*/, const std::string& /*name*/) {}

void ModifierSimulator::RemoveAllModifiers(Actor& /*unit*/) {}

void ModifierSimulator::TickModifiers(const std::string& /*faction*/, std::int32_t /*trigger*/) {}

void ModifierSimulator::OnActionDone(Actor& /*unit*/) {}

void ModifierSimulator::OnActionPerformed(Actor& /*unit*/, Action& /*action*/) {}

void ModifierSimulator::OnActorDone(Actor& /*unit*/) {}

void ModifierSimulator::OnEntityRemoved(Entity& /*entity*/) {}

} // namespace qrn
