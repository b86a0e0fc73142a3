/*
 * Spawns the object or actor named in the action's properties at the unit's current node, within
 * one tick.
 */
#include "Game/Actions/ActionAddObject.h"

#include "Game/Actions/SupportActionPort.h"
#include "Game/World/Actor.h"

namespace qrn {

void ActionAddObject::UpdatePerform(float /*dt*/, ActionStep& step)
{
    // Set before the early returns, so a missing port, node or name still ends the action.
    step.done = true;
    SupportActionPort* support = step.support;
    if (support == nullptr)
        return;
    const std::optional<iVector2> node = support->GetCurrentNode(*step.unit);
    if (!node)
        return;
    const fpVector2 position(static_cast<float>(node->x) * kTileWidthUnits,
                             static_cast<float>(node->y) * kTileHeightUnits);
    const PropertyMap& properties = GetDefinition().Properties;
    const std::string object = properties.GetString("GameObject", "");
    // GameObject takes precedence: with both properties set, no actor is spawned.
    if (!object.empty()) {
        support->SpawnGameObject(object, position);
        return;
    }
    const std::string actor = properties.GetString("Actor", "");
    if (!actor.empty())
        support->SpawnActor(actor, position);
}

} // namespace qrn
