/*
 * Stores an actor's identity and facing, and moves it in two stages. An anchor, legPoint, is
 * interpolated from legStart to legEnd, and the position then closes on that anchor, so the ship
 * can still be catching up after its route has ended. Save and Load must handle the same fields in
 * the same order.
 */
#include "Game/Space/SpaceActor.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

SpaceActor::SpaceActor(std::shared_ptr<const SpaceActorDefinition> definition_) : definition(std::move(definition_)) {}

SpaceActor::~SpaceActor() = default;

void SpaceActor::Save(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(id);
    archive.WriteRaw8(heading);
    archive.WriteRaw4(rotation);
}

void SpaceActor::Load(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(id);
    archive.ReadRaw8(heading);
    archive.ReadRaw4(rotation);
}

void SpaceActor::StepAlongPath(float dt)
{
    // The last pop leaves moving set until the next call clears it here, so path.back() below is
    // not reached with an empty route.
    if (moving && path.empty())
        moving = false;
    if (moving && legStart != nullptr) {
        if (legEnd == nullptr)
            legEnd = path.back();
        // The step stops at the end of the leg and the surplus is dropped: at progress 0.9, a dt
        // of 0.1 asks for 0.4 but adds 0.1.
        legProgress += std::min(kLegsPerSecond * dt, 1.0f - legProgress);
        const float p = legProgress;
        legPoint = legStart->position * (1.0f - p) + legEnd->position * p;
        const fpVector2 direction = (legEnd->position - legStart->position).Normalized();
        const bool turned = (direction.x < 0.0f) != (heading.x < 0.0f);
        heading = direction;
        // Swapping sides negates the angle so that the tilt carries over to the mirrored ship.
        if (turned)
            rotation = WrapAngle(-rotation);
        if (legProgress >= 1.0f) {
            legStart = legEnd;
            legEnd = nullptr;
            legProgress = 0.0f;
            path.pop_back();
        }
    }
    const fpVector2 gap = legPoint - position;
    if (gap.IsZero())
        return;
    // Without a definition the rate is 0 and the ship stays put.
    const float rate = definition ? definition->MaxSpeed : 0.0f;
    position = position + gap * std::min(rate * dt, 1.0f);
}

} // namespace qrn
