/*
 * Steps the world's actors along their routes, then turns each toward its heading. A spawned actor
 * goes through the same update with a time of zero, which attaches it to a node without moving or
 * turning it.
 */
#include "Game/Space/SpaceActorMover.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/PlaneMath.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float>;
// A tilt limit this large leaves the angle free.
constexpr float kUnlimitedTiltDegrees = 180.0f;

} // namespace

SpaceActorMover::SpaceActorMover(SpaceWorld& world) : world_(&world)
{
    spawned_ = world.actorSpawned.Connect([this](SpaceActor& actor) { UpdateActor(actor, 0.0f); });
}

void SpaceActorMover::Update(float dt)
{
    for (auto& [id, actor] : world_->actors)
        UpdateActor(*actor, dt);
}

void SpaceActorMover::UpdateActor(SpaceActor& actor, float dt)
{
    // If no node is found, the search is repeated on the next update.
    if (actor.legStart == nullptr) {
        actor.legStart = world_->FindNodeAt(actor.position, SpaceWorld::kAnyDistance);
        if (actor.legStart != nullptr)
            actor.legPoint = actor.legStart->position;
    }
    actor.StepAlongPath(dt);
    if (actor.heading.IsZero())
        return;
    float target = std::atan2(actor.heading.y, actor.heading.x);
    // A ship heading left is mirrored, so its tilt is measured from the left: heading (-1, 0)
    // gives pi, less pi is 0, which is level.
    if (actor.heading.x < 0.0f)
        target -= kHalfTurn;
    const SpaceActorRotation rotation = actor.definition ? actor.definition->Rotation : SpaceActorRotation{};
    if (rotation.Max < kUnlimitedTiltDegrees) {
        const float limit = rotation.Max * kHalfTurn / 180.0f;
        // The clamp needs a signed angle: 350 degrees becomes -10 and passes a limit of 30, while
        // unsigned it would be cut to +30.
        target = std::clamp(WrapAngleSigned(target), -limit, limit);
    }
    target = WrapAngle(target);
    // Capped at 1 so that a long step lands on the target and does not swing past it.
    const float step = std::min(rotation.Speed * dt, 1.0f);
    actor.rotation = WrapAngle(actor.rotation + AngleDifference(actor.rotation, target) * step);
}

} // namespace qrn
