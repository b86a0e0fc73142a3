// Direct movement by direction input: the unit takes the link in the asked direction (turning
// round on the link it is on) and the one after it.
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

// door_locked and air: what blocks direct steps while roaming.
constexpr std::uint32_t kRoamingStepMask = KindBits(LinkKind::DoorLocked) | KindBits(LinkKind::Air);

bool IsTargetBlocked(const Link& link, std::uint32_t mask)
{
    return (link.to->blockingBits & mask) != 0;
}

Link* FindLinkTo(GraphNode& from, const GraphNode& to, std::uint32_t mask)
{
    for (Link& link : from.links) {
        if (link.to == &to && (link.kind & mask) == 0 && !IsTargetBlocked(link, mask))
            return &link;
    }
    return nullptr;
}

} // namespace

bool LocomotionSimulator::RunsInDirection(const Link& link, std::int32_t dx, std::int32_t dy)
{
    const iVector2 direction = Path::GetLinkDirection(link);
    return direction.x != 0 ? direction.x == dx : direction.y == dy;
}

Link* LocomotionSimulator::FindLinkInDirection(GraphNode& node, std::uint32_t blocked, std::int32_t dx, std::int32_t dy)
{
    for (Link& link : node.links) {
        if (link.type != TypeNumber(LinkType::JumpUp) && RunsInDirection(link, dx, dy) && (link.kind & blocked) == 0 &&
            !IsTargetBlocked(link, blocked))
            return &link;
    }
    return nullptr;
}

std::uint32_t LocomotionSimulator::GetStepMask(const Actor& unit) const
{
    if (hooks_.sessionMode && hooks_.sessionMode() == 1)
        return kRoamingStepMask;
    return static_cast<std::uint32_t>(ToNumber(unit.GetActorDefinition().PathBlock));
}

void LocomotionSimulator::StepInDirection(Actor& unit, std::int32_t dx, std::int32_t dy)
{
    Locomotion& locomotion = unit.locomotion;
    if (locomotion.node == nullptr)
        return;
    const std::uint32_t mask = GetStepMask(unit);
    Link* chosen = nullptr;
    Link* current = locomotion.GetLink();
    if (current == nullptr) {
        chosen = FindLinkInDirection(*locomotion.node, mask, dx, dy);
    } else if (RunsInDirection(*current, dx, dy)) {
        if (!IsTargetBlocked(*current, mask))
            chosen = current;
    } else if (RunsInDirection(*current, -dx, -dy)) {
        chosen = FindLinkTo(*current->to, *locomotion.node, mask);
    } else {
        // Sideways off the link: from the node the unit is over.
        GraphNode* under = tileMaps_->GetEntityNode(unit);
        if (under != nullptr && under->links.empty() && !under->IsStandable() && dy < 0)
            under = tileMaps_->FindFloorNodeBelow({under->tileX, under->tileY - 1}, -1);
        const Link* sideways = under != nullptr ? FindLinkInDirection(*under, mask, dx, dy) : nullptr;
        if (sideways != nullptr) {
            chosen = FindLinkTo(*locomotion.node, *sideways->to, mask);
            if (chosen == nullptr)
                chosen = FindLinkTo(*current->to, *sideways->to, mask);
        }
    }
    if (chosen == nullptr)
        return;
    if (const Link* following = FindLinkInDirection(*chosen->to, mask, dx, dy))
        Path::AppendLink(locomotion.path, *following);
    Path::AppendLink(locomotion.path, *chosen);
}

} // namespace qrn
