/*
 * Brings a turret into action in stages: it asks for the aim animation until that plays, activates
 * the turret, then waits until aimAngle has reached targetAimAngle.
 */
#include "Game/Actions/ActionActivateTurret.h"

#include <cmath>

#include "Game/Actions/SupportActionPort.h"
#include "Game/World/Actor.h"

namespace qrn {

void ActionActivateTurret::OnSelected(ActionStep& /*step*/)
{
    // Left over from an interrupted run, a true value would skip the activation.
    turning = false;
}

void ActionActivateTurret::UpdatePerform(float /*dt*/, ActionStep& step)
{
    Actor& unit = *step.unit;
    if (turning) {
        if (std::fabs(unit.targetAimAngle - unit.aimAngle) <= kAimArrivedRadians) {
            turning = false;
            step.done = true;
        }
        return;
    }
    SupportActionPort* support = step.support;
    if (support == nullptr) {
        step.done = true;
        return;
    }
    support->SetAnimationInput(unit, "aim");
    if (support->GetCurrentAnimation(unit) != kAimAnimation)
        return;
    support->ActivateTurret(unit);
    // aiAimSet is read after ActivateTurret; when it is false there is no turn to wait for and the
    // action ends this tick.
    turning = unit.aiAimSet;
    if (!turning)
        step.done = true;
}

void ActionActivateTurret::CollectTargets(const ActionContext& context, std::int32_t abilityIndex,
                                          std::vector<AIOrder>& orders)
{
    const SupportActionPort* support = context.support;
    if (support == nullptr)
        return;
    if (support->GetCurrentAnimation(*context.unit) == kAimAnimation)
        return;
    // A missing or zero MaxEnemyDistance turns the range check off.
    const float maxDistance = GetDefinition().Properties.GetFloat("MaxEnemyDistance", 0.0f);
    if (maxDistance > 0.0f && !support->HasHostileWithin(context, maxDistance))
        return;
    CollectTargetsEx(context, abilityIndex, orders, false, false);
}

} // namespace qrn
