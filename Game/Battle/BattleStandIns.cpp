/*
 * Turns action bar choices and the guard button into actionChosen events for the active unit. Both
 * HUD methods look the action up on that unit by name and raise the event; carrying it out is left
 * to whoever listens. Input is refused unless the game is in its tactics state with the player's
 * faction active.
 */
#include "Game/Battle/BattleStandIns.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kEndTurnAction = "end_turn";
constexpr const char* kGuardActionName = "guard";

} // namespace

void ThrowMissingMember()
{
    ThrowAssertReleaseError("Simulator: a battle member is reached before it is built");
}

// ---- BattleHud ----

bool BattleHud::SelectAction(World& world, const std::string& name)
{
    Actor* unit = world.GetActiveActor();
    if (unit == nullptr)
        return false;
    ActionPtr action = unit->FindAction(name);
    if (action == nullptr)
        return false;
    actionChosen.Raise(unit->id, action.get());
    return true;
}

bool BattleHud::HandleInput(World& world, const UserInput& input)
{
    Actor* unit = world.GetActiveActor();
    if (unit == nullptr || world.gameSession == nullptr || world.gameSession->GetGameState() != GameState::Tactics ||
        !world.IsPlayerFactionActive())
        return false;
    // While the unit performs, still has a path to walk or a sequence step is unfinished, neither
    // a press nor a release is taken.
    const bool blocked = unit->actionPhase == ActorActionSimulator::kPerforming || unit->locomotion.HasPath() ||
                         HasUnfinishedStep(world.sequenceQueue);
    if (blocked)
        return false;
    const ActionPtr& current = unit->currentAction;
    // The cast gives null both for a missing action and for one of another kind, so the tests
    // below need no separate null check on `guarding`.
    auto* guarding = dynamic_cast<ActionGuard*>(current.get());
    // Taking guard back needs a release while the guard is still merely selected and its timer is
    // below the hold time. When guard needs no confirmation, control falls through to the press
    // test.
    if (input.IsReleased(kEndTurnAction) && guarding != nullptr &&
        unit->actionPhase == ActorActionSimulator::kSelected && guarding->guardTimer < ActionGuard::kHoldSeconds) {
        if (ActionGuard::ConfirmsGuard()) {
            guarding->cancelRequested = true;
            return true;
        }
    }
    if (!input.IsPressed(kEndTurnAction))
        return false;
    // A chosen action owns the prompt, and so does a walk waiting for its confirmation.
    const bool chosen = current != nullptr && guarding == nullptr && !current->GetDefinition().IsBaseAction &&
                        unit->actionPhase == ActorActionSimulator::kSelected;
    // The planned path is tested separately because `chosen` leaves out base actions, and one of
    // those may still hold a path.
    if (chosen || (current != nullptr && current->HasPlannedPath()))
        return false;
    // A unit without a usable guard action leaves the press untaken, so the caller gets false.
    ActionPtr guard = unit->FindAction(kGuardActionName);
    if (guard == nullptr || !guard->IsUsable())
        return false;
    actionChosen.Raise(unit->id, guard.get());
    return true;
}

} // namespace qrn
