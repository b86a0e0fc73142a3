#include "Game/Battle/BattleStandIns.h"

#include <algorithm>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kEndTurnAction = "end_turn";
constexpr const char* kGuardActionName = "guard";

} // namespace

void StandInLog::Record(std::string what, Entity::ID unit, std::string text, float value)
{
    calls.push_back({std::move(what), unit, std::move(text), value});
}

std::int32_t StandInLog::Count(const std::string& what) const
{
    return static_cast<std::int32_t>(
        std::count_if(calls.begin(), calls.end(), [&](const StandInCall& call) { return call.what == what; }));
}

std::vector<std::string> StandInLog::Texts(const std::string& what) const
{
    std::vector<std::string> texts;
    for (const StandInCall& call : calls) {
        if (call.what == what)
            texts.push_back(call.text);
    }
    return texts;
}

// ---- TacticsCamera ----

TacticsCamera::TacticsCamera(World& world) : world_(&world) {}

void TacticsCamera::ReleaseActorFocus(const Actor& unit)
{
    log.Record("release focus", unit.id);
}

fpVector2 TacticsCamera::GetActorFocusPoint(const Actor& unit) const
{
    float raise = 0.0f;
    if (const Constants* constants = TableOf<Constants>().Find("default"))
        raise = constants->CameraHeightOffset;
    const fpVector2 centre = unit.GetCenter();
    return fpVector2(centre.x, centre.y - raise);
}

void TacticsCamera::Update(float dt)
{
    if (world_->gameSession != nullptr)
        world_->gameSession->timeScale = 1.0f;
    Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    // Without the camera's flights a move ends at once; its linger still runs, and input waits.
    CameraMove* move = front != nullptr ? front->GetCameraMove() : nullptr;
    const std::int32_t freeze = move != nullptr ? kFullInputFreeze : 0;
    if (move != nullptr) {
        move->started = true;
        move->elapsed = move->duration;
        move->linger += dt;
    }
    if (world_->cameraInputFreeze != freeze) {
        world_->cameraInputFreeze = freeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    const bool timed = front != nullptr && (front->key == "actorEffect" || front->key == "teleport");
    if (!timed) {
        timedStep_ = nullptr;
        stepTimer_ = 0.0f;
        return;
    }
    if (front != timedStep_) {
        timedStep_ = front;
        stepTimer_ = 0.0f;
        return;
    }
    stepTimer_ += dt;
}

void TacticsCamera::HandleInput(const UserInput& input)
{
    mouseDragging = mouseControl && input.dragging;
    if (!mouseDragging || (input.pointerDeltaX == 0.0f && input.pointerDeltaY == 0.0f))
        return;
    CameraState& camera = world_->camera;
    const float scale = camera.scale > 0.0f ? camera.scale : 1.0f;
    // The world follows the pointer: the view moves against the drag.
    const fpVector2 offset(-input.pointerDeltaX / scale, -input.pointerDeltaY / scale);
    camera.position = camera.position + offset;
    camera.targetPosition = camera.targetPosition + offset;
    world_->cameraPanned = true;
    world_->cursorCameraHold = true;
}

void TacticsCamera::UpdateCursor(const UserInput& input)
{
    const bool held = world_->cursorCameraHold;
    const CameraState& camera = world_->camera;
    if (camera.viewport.width > 0.0f && camera.viewport.height > 0.0f) {
        const fpRect& view = camera.viewport;
        const fpRect& seen = camera.visibleRect;
        world_->cursorPosition = fpVector2(seen.x + (input.pointerX - view.x) * seen.width / view.width,
                                           seen.y + (input.pointerY - view.y) * seen.height / view.height);
    }
    world_->cursorMoved = input.pointerDeltaX != 0.0f || input.pointerDeltaY != 0.0f;
    world_->cursorPressed = input.pointerPressed;
    if (!input.pointerDown)
        world_->cursorCameraHold = false;
    if (!held || world_->cursorCameraHold)
        return;
    world_->camera.zoom = world_->cameraRestingZoom;
    if (world_->cameraOverride && world_->cameraOverrideTimer <= 0.0f && !world_->cameraOverrideLocked) {
        world_->cameraOverride = false;
        world_->cameraPanned = false;
        world_->cursorCameraHold = false;
    }
}

// ---- BattleHud ----

bool BattleHud::SelectAction(World& world, const std::string& name)
{
    log.Record("select", Entity::ID(), name);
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
    const bool blocked = unit->actionPhase == ActorActionSimulator::kPerforming || unit->locomotion.HasPath() ||
                         HasUnfinishedStep(world.sequenceQueue);
    if (blocked)
        return false;
    const ActionPtr& current = unit->currentAction;
    auto* guarding = dynamic_cast<ActionGuard*>(current.get());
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
    if (chosen || (current != nullptr && current->HasPlannedPath()))
        return false;
    ActionPtr guard = unit->FindAction(kGuardActionName);
    if (guard == nullptr || !guard->IsUsable())
        return false;
    log.Record("guard", unit->id);
    actionChosen.Raise(unit->id, guard.get());
    return true;
}

// ---- The recording ones ----

bool InteractionSimulator::CanInteract(Actor& unit, GameObject& object, bool test, bool forced, bool activate)
{
    log.Record(test ? "test" : "interact", unit.id, {}, static_cast<float>(object.id.value));
    (void)forced;
    (void)activate;
    return canInteract ? canInteract(unit, object) : false;
}

void TacticsCamera::RequestActorFocus(const GameObject& object, std::int32_t kind)
{
    log.Record("focus", object.id, {}, static_cast<float>(kind));
}

float CombatSimulator::SpawnReinforcements(std::int32_t tier, float budget, Entity::ID ship, std::int32_t priority)
{
    log.Record("reinforcements", ship, std::to_string(tier), budget);
    (void)priority;
    return reinforcementsSpent;
}

void ConversationSimulator::StartConversation(const std::string& name)
{
    log.Record("start", Entity::ID(), name);
}

void EventActionSimulator::RunActions(const std::vector<std::string>& actions)
{
    for (const std::string& action : actions)
        log.Record("run", Entity::ID(), action);
}

void EventActionSimulator::RunActions(const std::vector<EventAction>& actions, Actor& unit)
{
    for (const EventAction& action : actions)
        log.Record("run", unit.id, WordOf(action.type));
}

void AbilitySimulator::OnActionPerformed(Actor& unit, Action& action)
{
    log.Record("performed", unit.id, action.GetName().c_str());
}

void AbilitySimulator::RefreshLeaderRanges()
{
    ++leaderRangeRefreshes;
}

void TutorialSimulator::ShowModifierHint(const Actor& unit, const std::string& modifier)
{
    log.Record("modifier hint", unit.id, modifier);
}

} // namespace qrn
