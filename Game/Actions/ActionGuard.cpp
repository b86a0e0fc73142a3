/*
 * Runs a guard in two stages: while it is selected a timer climbs to kHoldSeconds, and the perform
 * step then spends what is left of the unit's turn. Selection starts the timer either empty or
 * already full, so without the confirm setting the first selected update ends the hold.
 */
#include "Game/Actions/ActionGuard.h"

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Actions/FireActionPort.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

bool ActionGuard::ConfirmsGuard()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->GetBool("Game.ConfirmGuard");
}

void ActionGuard::OnSelected(ActionStep& /*step*/)
{
    guardTimer = ConfirmsGuard() ? 0.0f : kHoldSeconds;
}

bool ActionGuard::HandleInput(UserInput& /*input*/, ActionStep& step)
{
    if (cancelRequested) {
        // Cleared once it has been handed to the step, so the same request cannot cancel a later
        // guard.
        step.cancel = true;
        cancelRequested = false;
    }
    return true;
}

void ActionGuard::Confirm(ActionStep& /*step*/)
{
    guardTimer = kHoldSeconds;
}

void ActionGuard::UpdateSelected(float dt, ActionStep& step)
{
    guardTimer += dt;
    if (guardTimer >= kHoldSeconds) {
        guardTimer = kHoldSeconds;
        step.done = true;
    }
}

void ActionGuard::UpdatePerform(float /*dt*/, ActionStep& step)
{
    // Set before the unit check, so a step without a unit still ends.
    step.done = true;
    if (step.unit == nullptr)
        return;
    Actor& unit = *step.unit;
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    if (unit.GetActorDefinition().GuardCrouch)
        unit.guarding = true;
    // The player turns their own units; the others face the threat they wait for.
    if (step.fire != nullptr && step.world != nullptr && unit.faction != step.world->playerFactionName.c_str())
        step.fire->FaceNearestTarget(unit);
}

} // namespace qrn
