// Reinforcements learn of the enemies already in the fight.
#include "Game/Battle/BattleStandIns.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

void CombatSimulator::RevealActorsTo(Actor& unit)
{
    for (const auto& [id, other] : world_->registry.Actors()) {
        if (other != &unit && other->IsHostileTarget(unit))
            unit.knownTargets.insert(static_cast<std::int32_t>(id.value));
    }
}

} // namespace qrn
