#include "Game/Battle/LocomotionSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Framework/Code/Common/Core/Easing.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

// The arc values that follow from gravity, the drop's upward start speed and its peak time: the
// drop reaches the speed limit 0.75 s after its start, 7.5 rows below it; falling one row from
// rest takes sqrt(2 / gravity).
constexpr float kDropStartSpeed = LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kGravity;
constexpr float kDropFullSpeedTime =
    LocomotionSimulator::kDropPeakTime + LocomotionSimulator::kMaxFallSpeed / LocomotionSimulator::kGravity;
constexpr float kDropPeakRise =
    LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kGravity / 2.0f -
    LocomotionSimulator::kDropPeakTime * kDropStartSpeed;
constexpr float kDropFullSpeedRows = kDropFullSpeedTime * kDropFullSpeedTime * LocomotionSimulator::kGravity / 2.0f -
                                     kDropFullSpeedTime * kDropStartSpeed;
const float kOneRowFallTime = std::sqrt(2.0f / LocomotionSimulator::kGravity);

} // namespace

LocomotionSimulator::LocomotionSimulator(Simulator& simulator, World& world, TileMapSimulator& tileMaps,
                                         PhysicsSimulator& physics, LocomotionHooks hooks)
    : simulator_(&simulator), world_(&world), tileMaps_(&tileMaps), physics_(&physics), hooks_(std::move(hooks))
{}

fpVector2 LocomotionSimulator::GetRestingPoint(const Actor& unit, const GraphNode& node)
{
    return {(static_cast<float>(node.tileX) + unit.pivot.x) * kTileWidthUnits,
            (static_cast<float>(node.tileY) + unit.pivot.y) * kTileHeightUnits};
}

float LocomotionSimulator::ComputeLinkDuration(const Actor& unit, const Link& link, float duration) const
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    const float dx = static_cast<float>(link.to->tileX - link.from->tileX);
    const float dy = static_cast<float>(link.to->tileY - link.from->tileY);
    switch (static_cast<LinkType>(link.type)) {
    case LinkType::Ladder:
        return std::abs(dy) / definition.ClimbSpeed;
    case LinkType::Drop:
        if (dy < kDropFullSpeedRows)
            return kDropPeakTime + std::sqrt((dy - kDropPeakRise) * 2.0f / kGravity);
        return kDropFullSpeedTime + (dy - kDropFullSpeedRows) / kMaxFallSpeed;
    case LinkType::JumpUp:
        return std::sqrt((1.0f - dy) * 2.0f / kGravity) + kOneRowFallTime;
    case LinkType::Air:
        return std::sqrt(dx * dx + dy * dy) / definition.WalkSpeed;
    case LinkType::Walk:
    case LinkType::Slope:
        return std::abs(dx) / definition.WalkSpeed;
    }
    return duration;
}

fpVector2 LocomotionSimulator::InterpolateLink(const Actor& unit, float elapsed, float duration) const
{
    const Link* link = unit.locomotion.GetLink();
    if (link == nullptr)
        return unit.locomotion.node != nullptr ? GetRestingPoint(unit, *unit.locomotion.node) : unit.GetPosition();
    const fpVector2 start = GetRestingPoint(unit, *link->from);
    const fpVector2 target = GetRestingPoint(unit, *link->to);
    const float t = elapsed;
    if (link->type == TypeNumber(LinkType::Drop)) {
        if (t >= duration)
            return target;
        const float u = std::min(t / std::min(duration, 1.0f), 1.0f);
        const float x = start.x + (target.x - start.x) * EvaluateEasing(EasingType::SmoothQuadratic, u);
        const float rows = t < kDropFullSpeedTime ? kGravity / 2.0f * t * t - kDropStartSpeed * t
                                                  : kDropFullSpeedRows + kMaxFallSpeed * (t - kDropFullSpeedTime);
        return {x, start.y + kTileHeightUnits * rows};
    }
    if (link->type == TypeNumber(LinkType::JumpUp)) {
        const float h = (start.y - target.y) / kTileHeightUnits + 1.0f;
        const float v = std::sqrt(2.0f * h / kGravity);
        return {start.x + (target.x - start.x) * t / duration,
                start.y + kTileHeightUnits * (kGravity / 2.0f * t * t - kGravity * v * t)};
    }
    if (duration == 0.0f)
        return start;
    const float u = t / duration;
    return {start.x + (target.x - start.x) * u, start.y + (target.y - start.y) * u};
}

} // namespace qrn
