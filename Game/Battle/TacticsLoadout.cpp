// The units' build and stance: composed definition and action list, perks, weapons and hats and
// their record in the crew roster, cover, adjacent enemies, the charge effect, and the end of an
// activation.
#include "Game/Battle/TacticsController.h"

#include "Game/World/Actor.h"

namespace qrn {

void TacticsController::RefreshActions(Actor& /*unit*/) {}

void TacticsController::RebuildPerks(Actor& /*unit*/) {}

void TacticsController::SetActorHat(Actor& /*unit*/, const std::string& /*hat*/) {}

void TacticsController::EquipWeapon(Actor& /*unit*/, const std::string& /*weapon*/) {}

void TacticsController::SetActorWeapon(Actor& /*unit*/, const std::string& /*weapon*/) {}

void TacticsController::ApplyCrewEquipment() {}

void TacticsController::StoreCrewHats() {}

bool TacticsController::UnlockHat(const std::string& /*hat*/)
{
    return false;
}

std::int32_t TacticsController::GetCoverSides(Actor& /*unit*/)
{
    return 0;
}

void TacticsController::UpdateCover(Actor& /*unit*/) {}

void TacticsController::RefreshAdjacency() {}

void TacticsController::UpdateChargeEffect(Actor& /*unit*/) {}

bool TacticsController::CheckUnitDone(Actor& /*unit*/)
{
    return false;
}

void TacticsController::FinishUnit(Actor& /*unit*/) {}

void TacticsController::OnEntityRegistered(Entity& /*entity*/) {}

void TacticsController::OnEntityRemoved(Entity& /*entity*/) {}

} // namespace qrn
