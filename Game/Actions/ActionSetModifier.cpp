/*
 * Carries out up to three independent effects in one update, each driven by its own property and
 * skipped when that is absent: a modifier on the unit, a modifier on others within a radius, and
 * damage to the unit. Only the first affects whether the action is offered.
 */
#include "Game/Actions/ActionSetModifier.h"

#include "Game/Actions/SupportActionPort.h"
#include "Game/Actions/SupportText.h"
#include "Game/World/Actor.h"

namespace qrn {

bool ActionSetModifier::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    // Without a "Modifier" property there is nothing to be active already, so an action with only
    // an area modifier or damage is never refused here.
    const std::string modifier = GetDefinition().Properties.GetString("Modifier", "");
    if (!modifier.empty() && context.unit->HasModifier(modifier)) {
        reason = SupportRefusalText("action_disabled_already_active_feedback");
        return false;
    }
    return true;
}

void ActionSetModifier::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    SupportActionPort* support = step.support;
    if (support == nullptr)
        return;
    Actor& unit = *step.unit;
    const PropertyMap& properties = GetDefinition().Properties;
    const std::string modifier = properties.GetString("Modifier", "");
    if (!modifier.empty())
        support->ApplyModifier(unit, modifier);
    const std::string areaModifier = properties.GetString("AreaModifier", "");
    if (!areaModifier.empty()) {
        support->ApplyModifierInRadius(unit, areaModifier, properties.GetBool("AreaModifierFriends", false),
                                       properties.GetFloat("AreaModifierRange", 0.0f),
                                       properties.GetFloat("AreaModifierLosRange", 0.0f));
    }
    // Damage comes last, after both modifiers have been applied to a unit not yet hurt by this
    // action.
    const std::int32_t damage = properties.GetInt("TakeDamage", 0);
    if (damage != 0)
        support->TakeDamage(unit, damage);
}

} // namespace qrn
