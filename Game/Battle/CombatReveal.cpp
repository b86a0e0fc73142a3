// Reinforcements learn of the enemies already in the fight.
#include "Game/Battle/BattleStandIns.h"

namespace qrn {

void CombatSimulator::RevealActorsTo(Actor& /*unit*/) {}

} // namespace qrn
