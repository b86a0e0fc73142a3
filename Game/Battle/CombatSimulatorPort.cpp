/*
 * Passes destruction and projectile-end calls straight on to the CombatSimulator, and answers the
 * muzzle queries from the unit itself without asking it.
 */
#include "Game/Battle/CombatSimulatorPort.h"

#include "Game/Battle/CombatSimulator.h"
#include "Game/World/Actor.h"

namespace qrn {

void CombatSimulatorPort::OnGameObjectDestroyed(GameObject& object, bool immediate)
{
    combat_->OnGameObjectDestroyed(object, immediate);
}

fpVector2 CombatSimulatorPort::GetMuzzlePosition(const Actor& actor) const
{
    return actor.GetPosition();
}

float CombatSimulatorPort::GetMuzzleAngle(const Actor& actor) const
{
    return actor.aimAngle;
}

void CombatSimulatorPort::CreateOnEnd(const std::string& type, std::int32_t range, std::int32_t deferred,
                                      std::int32_t mask, const fpVector2& position)
{
    // The port carries the flag as an integer; any value other than 0 means deferred.
    combat_->CreateOnEnd(type, range, deferred != 0, mask, position);
}

} // namespace qrn
