// The path of a unit that is part-way along a link: it first finishes or reverses that link.
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/World/Actor.h"

namespace qrn {

// Decides whether the unit goes on along its current link or back over it, by comparing the link
// with the given direction, and adds that link to the path searched for the target. A direction
// that fits neither way, or a blocked far node, leaves just the searched path.
void LocomotionSimulator::PlanPathFromCurrentLink(Actor& unit, const iVector2& target, const iVector2& direction,
                                                  MovePath& out)
{
    Locomotion& locomotion = unit.locomotion;
    const std::uint32_t blocked = static_cast<std::uint32_t>(ToNumber(unit.GetActorDefinition().PathBlock));
    Link* chosen = nullptr;
    if (Link* current = locomotion.GetLink()) {
        if (RunsInDirection(*current, direction.x, direction.y)) {
            if ((current->to->blockingBits & blocked) == 0)
                chosen = current;
        } else if (RunsInDirection(*current, -direction.x, -direction.y)) {
            for (Link& back : current->to->links) {
                if (back.to == locomotion.node) {
                    chosen = &back;
                    break;
                }
            }
        }
    }
    MovePath path;
    const GraphNode* node = locomotion.node;
    // With the target on the unit's own node and the link already begun, the chosen link alone is
    // the path and no search is made.
    const bool partWay = locomotion.IsOnLink() && locomotion.linkTime != 0.0f;
    const bool atNode = node != nullptr && target == iVector2(node->tileX, node->tileY);
    if (!(partWay && atNode && chosen != nullptr))
        FindPathForActor(0, unit, target, path);
    if (chosen != nullptr)
        Path::AppendLink(path, *chosen);
    out = path;
}

} // namespace qrn
