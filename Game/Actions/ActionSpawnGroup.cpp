/*
 * Checks that a spawn point and every member of the group are available, then performs over
 * several updates: a timer starts the animation, runs down, and the spawn follows when it ends.
 * The timer function is a free one, so other actions can use the same sequence with a timer of
 * their own.
 */
#include "Game/Actions/ActionSpawnGroup.h"

#include "Game/Actions/SpawnActionPort.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/SpawnCounts.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

const GroupDefinition* FindGroup(const ActionDefinition& definition)
{
    const std::string name = definition.Properties.GetString("SpawnGroup", std::string());
    // Both a missing property and an unknown group name come out as null, which callers treat as
    // nothing to spawn.
    return name.empty() ? nullptr : TableOf<GroupDefinition>().Find(name.c_str());
}

// Every member may still spawn under the unit; a member naming no unit kind never can.
bool AllMayStillSpawn(const GroupDefinition& group, const World& world, const Actor& unit)
{
    for (const mapped_const_string_ref name : group.Entries) {
        if (ActorDefinition::Find(name.c_str()) == nullptr || world.spawnCounts.GetRemaining(name, unit.id) <= 0)
            return false;
    }
    return true;
}

} // namespace

bool ActionSpawnGroup::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    if (context.spawn == nullptr || context.world == nullptr ||
        !context.spawn->FindReinforcementSpawn(context.position).IsValid())
        return false;
    const GroupDefinition* group = FindGroup(GetDefinition());
    return group != nullptr && AllMayStillSpawn(*group, *context.world, *context.unit);
}

ActivationStage AdvanceActivation(float& timer, float dt)
{
    // Zero means idle, so the starting call sets the full second without subtracting dt. With
    // updates of 0.25 seconds, the first call starts, the next three run at 0.75, 0.5 and 0.25,
    // and the fifth finishes.
    if (timer <= 0.0f) {
        timer = kSpawnActivationSeconds;
        return ActivationStage::Started;
    }
    timer -= dt;
    if (timer > 0.0f)
        return ActivationStage::Running;
    // Back to exactly 0 so that the next call starts a new round.
    timer = 0.0f;
    return ActivationStage::Finished;
}

void ActionSpawnGroup::UpdatePerform(float dt, ActionStep& step)
{
    Actor& unit = *step.unit;
    const ActivationStage stage = AdvanceActivation(activationTimer, dt);
    if (stage == ActivationStage::Started && step.spawn != nullptr)
        step.spawn->PlayAnimation(unit, kSpecialActivateAnimation);
    if (stage != ActivationStage::Finished)
        return;
    // Set before the checks below, so a missing port, point or group ends the action without a
    // spawn instead of leaving it running.
    step.done = true;
    SpawnActionPort* port = step.spawn;
    if (port == nullptr)
        return;
    // The point is looked up again from the unit's present position, because the one found in
    // CanPerform was not kept and time has passed since.
    const Entity::ID point = port->FindReinforcementSpawn(unit.GetPosition());
    const GroupDefinition* group = FindGroup(GetDefinition());
    if (!point.IsValid() || group == nullptr)
        return;
    std::vector<std::string> names;
    names.reserve(group->Entries.size());
    for (const mapped_const_string_ref name : group->Entries)
        names.emplace_back(name.c_str());
    port->SpawnReinforcement(point, names);
}

void ActionSpawnGroup::CollectTargets(const ActionContext& context, std::int32_t abilityIndex,
                                      std::vector<AIOrder>& orders)
{
    CollectTargetsEx(context, abilityIndex, orders, true, true);
}

} // namespace qrn
