#include "Game/Battle/AimSimulator.h"

#include <cmath>

#include "Game/World/Actor.h"

namespace qrn {

AimSimulator::AimSimulator(World& world, Simulator& simulator) : world_(&world), simulator_(&simulator) {}

void AimSimulator::Update(float /*dt*/)
{
    ++updates;
}

void AimSimulator::SetTarget(Actor& unit, const fpVector2& point)
{
    const fpVector2 from = unit.GetCenter();
    unit.targetAimAngle = std::atan2(point.y - from.y, point.x - from.x);
    unit.aimTurning = true;
    log.Record("target", unit.id);
}

void AimSimulator::RemovePreview(Actor& unit)
{
    unit.aimPreviewId = IDType<Entity>();
}

} // namespace qrn
