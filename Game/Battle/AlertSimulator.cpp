#include "Game/Battle/AlertSimulator.h"

namespace qrn {

AlertSimulator::AlertSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

void AlertSimulator::AlertVisibleEnemies() {}

void AlertSimulator::UpdateEnemyIntro() {}

} // namespace qrn
