#include "Game/Battle/MissionCompleteSimulator.h"

#include "Game/Battle/Simulator.h"
#include "Game/World/World.h"

namespace qrn {

void MissionCompleteSimulator::ShowBanner(bool) {}

void MissionCompleteSimulator::Update() {}

void MissionCompleteSimulator::OnLootCollected(const Encounter&, std::int32_t) {}

void MissionCompleteSimulator::GrantExperience(const Encounter&) {}

void MissionCompleteSimulator::FinishEncounter(const Encounter&) {}

} // namespace qrn
