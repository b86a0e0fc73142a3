#include "Game/Battle/EncounterSimulator.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/Simulator.h"
#include "Game/World/World.h"

namespace qrn {

EncounterSimulator::EncounterSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}

void EncounterSimulator::Update(const FrameTime&)
{
    ThrowAssertReleaseError("EncounterSimulator: not built yet");
}

void EncounterSimulator::LeaveEncounter(bool)
{
    ThrowAssertReleaseError("EncounterSimulator: not built yet");
}

bool EncounterSimulator::StartEncounter(const std::string&, const std::string&)
{
    ThrowAssertReleaseError("EncounterSimulator: not built yet");
}

} // namespace qrn
