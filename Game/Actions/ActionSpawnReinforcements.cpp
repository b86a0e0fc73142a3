/*
 * Calls in a reinforcement wave after the same timed animation that the group spawn uses. Beside
 * that it keeps a count of turns since the last use, which rises at turn start, goes back to 0
 * when the wave is called, and is passed along with the order when targets are collected.
 */
#include "Game/Actions/ActionSpawnReinforcements.h"

#include "Game/Actions/ActionSpawnGroup.h"
#include "Game/Actions/SpawnActionPort.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

// The action's name is part of the key, so differently named actions on one unit count separately.
// The count lives in the unit's properties, not in this object.
ActionSpawnReinforcements::ActionSpawnReinforcements(std::shared_ptr<const ActionDefinition> definition)
    : Action(std::move(definition)), counterKey(std::string("TurnsSinceUse_") + GetDefinition().Name.c_str())
{}

ActionSpawnReinforcements::~ActionSpawnReinforcements() = default;

std::int32_t ActionSpawnReinforcements::GetTurnsSinceUse(const Actor& unit) const
{
    const auto found = unit.properties.find(counterKey);
    // A unit that has no count yet reads as 0, so its first turn start stores 1.
    return found != unit.properties.end() && found->second.IsSet() ? found->second.ToInt() : 0;
}

void ActionSpawnReinforcements::UpdatePerform(float dt, ActionStep& step)
{
    Actor& unit = *step.unit;
    SpawnActionPort* port = step.spawn;
    const ActivationStage stage = AdvanceActivation(activationTimer, dt);
    if (stage == ActivationStage::Started && port != nullptr) {
        if (unit.faction != step.world->playerFactionName.c_str())
            port->FaceNearestTarget(unit);
        port->PlayAnimation(unit, kSpecialActivateAnimation);
    }
    if (stage != ActivationStage::Finished)
        return;
    step.done = true;
    unit.properties[counterKey] = Variant(0);
    if (port != nullptr)
        port->SpawnReinforcementWave();
}

void ActionSpawnReinforcements::CollectTargets(const ActionContext& context, std::int32_t abilityIndex,
                                               std::vector<AIOrder>& orders)
{
    AppendAbilityOrder(context, abilityIndex, orders, static_cast<float>(GetTurnsSinceUse(*context.unit)), true, true);
}

void ActionSpawnReinforcements::OnTurnStart(ActionStep& step)
{
    Actor& unit = *step.unit;
    // While the action is disabled its count stands still; it is neither raised nor cleared.
    if (unit.disabledActionNames.contains(GetDefinition().Name))
        return;
    unit.properties[counterKey] = Variant(GetTurnsSinceUse(unit) + 1);
}

} // namespace qrn
