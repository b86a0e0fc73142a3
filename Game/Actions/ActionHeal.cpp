/*
 * Heals a list of units that CollectHealTargets gathers from the definition's properties. The
 * availability check passes as soon as one listed unit lacks hit points, and the perform step goes
 * through a freshly gathered list, so both follow the same rules. The list holds ids rather than
 * pointers, and each id is looked up again at the moment of use.
 */
#include "Game/Actions/ActionHeal.h"

#include <limits>

#include "Game/Actions/SupportActionPort.h"
#include "Game/Actions/SupportText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Null for an id that is gone or is no actor; the IsActor check is what makes the cast valid.
Actor* FindUnit(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->IsActor() ? static_cast<Actor*>(entity) : nullptr;
}

} // namespace

ActionHeal::Targets ActionHeal::CollectHealTargets(const Actor& healer, const World& world,
                                                   const SupportActionPort* support) const
{
    const PropertyMap& properties = GetDefinition().Properties;
    Targets targets;
    if (properties.GetBool("UseLeader", false) && support != nullptr && !support->ArePerksOff()) {
        targets.ids = support->GetLeaderFollowers(healer);
        // Read before the team or the healer is added, since after that the list would no longer
        // show whether the leader gave any ids.
        targets.leaderListUsed = !targets.ids.empty();
    }
    if (properties.GetBool("FullTeam", false)) {
        for (const auto& [id, unit] : world.registry.Actors()) {
            if (unit->faction == healer.faction)
                targets.ids.push_back(unit->id);
        }
    } else {
        targets.ids.push_back(healer.id);
    }
    return targets;
}

bool ActionHeal::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    const Targets targets = CollectHealTargets(*context.unit, *context.world, context.support);
    for (const Entity::ID id : targets.ids) {
        const Actor* unit = FindUnit(*context.world, id);
        if (unit != nullptr && MissingHitPoints(*unit) > 0)
            return true;
    }
    reason = SupportRefusalText("action_disabled_no_injured_feedback");
    return false;
}

void ActionHeal::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    Actor& healer = *step.unit;
    const World& world = *step.world;
    const PropertyMap& properties = GetDefinition().Properties;
    const bool toFull = properties.GetBool("HealMax", false);
    // "HealMax" wins over "HealAmount": a full heal is requested as the largest 32-bit amount
    // instead of being worked out per unit.
    const std::int32_t amount = toFull ? std::numeric_limits<std::int32_t>::max() : properties.GetInt("HealAmount", 0);
    const std::string effect = properties.GetString("HealEffect", "");
    const std::string bone = properties.GetString("HealEffectBone", "");
    const Targets targets = CollectHealTargets(healer, world, step.support);
    // Healing others through the leader's aura counts for the player's own units only.
    const Actor* active = world.GetActiveActor();
    const bool countsAreaHeal =
        targets.leaderListUsed && active == &healer && healer.faction == world.playerFactionName.c_str();
    for (const Entity::ID id : targets.ids) {
        Actor* unit = FindUnit(world, id);
        if (unit == nullptr)
            continue;
        // A result of zero or less skips the counter, so a unit that gained nothing adds nothing
        // to it.
        if (HealUnit(*unit, amount, effect, bone, step.support) <= 0)
            continue;
        if (countsAreaHeal && unit != &healer && unit->faction == healer.faction && step.support != nullptr)
            step.support->UpdateAchievementCounter("cntr_area_heal", 1);
    }
}

} // namespace qrn
