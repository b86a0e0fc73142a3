/*
 * Performing takes a single update: the unit is destroyed and a projectile event is posted with
 * the camera's linger time. Choosing the action is separate: the search finds the floor below the
 * unit, lays the blast rectangle around it and offers an order only if a valid target overlaps it.
 */
#include "Game/Actions/ActionSelfDestruct.h"

#include "Game/Actions/SupportActionPort.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

fpRect ActionSelfDestruct::GetBlastRect(const iVector2& node)
{
    // The corner depends on the tile size alone, half a tile left of the node and one tile above
    // it, so changing the blast size moves only the far edges.
    return fpRect(static_cast<float>(node.x) * kTileWidthUnits - kTileWidthUnits / 2.0f,
                  static_cast<float>(node.y) * kTileHeightUnits - kTileHeightUnits, kBlastWidthUnits,
                  kBlastHeightUnits);
}

void ActionSelfDestruct::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    SupportActionPort* support = step.support;
    if (support == nullptr)
        return;
    support->DestroyEntity(step.unit->id);
    support->PostProjectile(support->GetCameraLingerTimeHurt());
}

void ActionSelfDestruct::CollectTargets(const ActionContext& context, std::int32_t abilityIndex,
                                        std::vector<AIOrder>& orders)
{
    const SupportActionPort* support = context.support;
    if (support == nullptr)
        return;
    const std::optional<iVector2> node = support->FindFloorNodeBelow(context.unit->GetTilePosition(), kFloorSearchRows);
    if (!node)
        return;
    const fpRect blast = GetBlastRect(*node);
    found_ = support->GetObjectsInRect(blast);
    for (const Entity::ID id : found_) {
        const Entity* entity = context.world->registry.Find(id);
        if (entity == nullptr || !entity->IsActor())
            continue;
        fpRect overlap = entity->GetBounds();
        if (!overlap.Intersect(blast))
            continue;
        if (!support->IsValidTarget(context, id))
            continue;
        // One valid target is enough; returning here keeps a second one from adding the same order
        // again.
        found_.clear();
        CollectTargetsEx(context, abilityIndex, orders, false, false);
        return;
    }
    found_.clear();
}

} // namespace qrn
