/*
 * Asks the spawn port for the unit's children and finishes in the same update. The presence of
 * living children then blocks the action in two ways: it cannot be performed, and its cooldown is
 * set anew at every turn start.
 */
#include "Game/Actions/ActionSpawnChildObjects.h"

#include "Game/Actions/SpawnActionPort.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

bool ActionSpawnChildObjects::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    return context.spawn == nullptr || !context.spawn->HasChildren(*context.unit);
}

void ActionSpawnChildObjects::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    SpawnActionPort* port = step.spawn;
    if (port == nullptr)
        return;
    Actor& unit = *step.unit;
    port->RequestChildren(unit);
    // Only units outside the player's faction are turned towards a target.
    if (unit.faction != step.world->playerFactionName.c_str())
        port->FaceNearestTarget(unit);
}

void ActionSpawnChildObjects::CollectTargets(const ActionContext& context, std::int32_t abilityIndex,
                                             std::vector<AIOrder>& orders)
{
    CollectTargetsEx(context, abilityIndex, orders, true, true);
}

void ActionSpawnChildObjects::OnTurnStart(ActionStep& step)
{
    const std::int32_t cooldown = GetDefinition().Cooldown;
    if (cooldown == 0)
        return;
    Actor& unit = *step.unit;
    const bool firstRound = step.world->roundCounter <= 1;
    // Writing the full value again each turn keeps the cooldown from running out while children
    // exist. A Cooldown of 3 is stored as 4. In the first round this applies even without
    // children.
    if (firstRound || (step.spawn != nullptr && step.spawn->HasChildren(unit)))
        unit.cooldowns[id] = cooldown + 1;
}

} // namespace qrn
