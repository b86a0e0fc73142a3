// The unit effect and teleport steps of the sequence queue, and mending at an activation's start.
#include "Game/Battle/TacticsController.h"

namespace qrn {

void TacticsController::RunActorEffectStep() {}

void TacticsController::RunTeleportStep(float /*dt*/) {}

void TacticsController::MendUnit(Actor& /*unit*/) {}

} // namespace qrn
