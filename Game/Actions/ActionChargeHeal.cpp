/*
 * Turns a unit's stored charges into one heal on itself, refusing when it has no wound to treat or
 * when the perk is there but the charges are not.
 */
#include "Game/Actions/ActionChargeHeal.h"

#include <algorithm>

#include "Game/Actions/SupportActionPort.h"
#include "Game/Actions/SupportText.h"
#include "Game/World/Actor.h"

namespace qrn {

bool ActionChargeHeal::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    const Actor& unit = *context.unit;
    if (MissingHitPoints(unit) <= 0) {
        reason = SupportRefusalText("action_disabled_no_injured_feedback");
        return false;
    }
    const SupportActionPort* support = context.support;
    // The charge count matters only to a unit with the perk; without it, or without a port, the
    // check passes.
    if (support == nullptr || !support->HasChargeBeamPerk(unit) || support->GetCharges(unit) > 0)
        return true;
    reason = SupportRefusalText("action_disabled_no_charges");
    return false;
}

void ActionChargeHeal::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    SupportActionPort* support = step.support;
    if (support == nullptr || support->ArePerksOff())
        return;
    Actor& unit = *step.unit;
    const std::int32_t charges = support->GetCharges(unit);
    if (charges <= 0)
        return;
    const std::vector<std::int32_t> steps = support->GetChargeStepHeal(unit);
    if (!steps.empty()) {
        // Charges count from 1 and the last step covers any surplus: with 3 steps, 5 charges give
        // min(2, 4) = 2.
        const std::size_t index = std::min(steps.size() - 1, static_cast<std::size_t>(charges - 1));
        const PropertyMap& properties = GetDefinition().Properties;
        HealUnit(unit, steps[index], properties.GetString("HealEffect", ""), properties.GetString("HealEffectBone", ""),
                 support);
    }
    // Reached with an empty step list too, so the charges go even without a heal.
    support->SetCharges(unit, 0);
}

} // namespace qrn
