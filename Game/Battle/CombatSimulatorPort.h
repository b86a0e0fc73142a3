#pragma once
// The combat member as the entity life cycle, the projectiles and the level population reach it.
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class CombatSimulator;

class CombatSimulatorPort final : public CombatPort
{
public:
    explicit CombatSimulatorPort(CombatSimulator& combat) : combat_(&combat) {}

    void OnGameObjectDestroyed(GameObject& object, bool immediate) override;
    // Until weapons have muzzle bones the muzzle is the unit's position and its aim angle.
    fpVector2 GetMuzzlePosition(const Actor& actor) const override;
    float GetMuzzleAngle(const Actor& actor) const override;
    void CreateOnEnd(const std::string& type, std::int32_t range, std::int32_t deferred, std::int32_t mask,
                     const fpVector2& position) override;

private:
    CombatSimulator* combat_;
};

} // namespace qrn
