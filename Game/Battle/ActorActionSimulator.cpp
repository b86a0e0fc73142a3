/*
 * Moves the current action of a unit through idle, selected and performing, and books its cost at
 * the end. Selection comes from the HUD, the user interface callbacks or the default move; the
 * action's own operations then answer through an ActionStep, whose done, cancel and keepSelected
 * flags BeginPerform and FinishAction turn into phase changes. DeselectAction is the common way
 * back to idle and notes the unit in changed_, which Update works off after the units have been
 * updated. The blocking flag ties units together: while it is set, IsReady refuses them all.
 */
#include "Game/Battle/ActorActionSimulator.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Battle/AI/AiScoringBattle.h"
#include "Game/Battle/ActivateActionBattle.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/FireActionBattle.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MeleeActionBattle.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/RoamActionBattle.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/SpawnActionBattle.h"
#include "Game/Battle/SupportActionBattle.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TeleportActionBattle.h"
#include "Game/Battle/WalkActionBattle.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A world without a session reports None, which leaves GetDefaultMoveAction with an empty name.
GameState SessionMode(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->GetGameState() : GameState::None;
}

// A property that is missing or not set counts as false.
bool HasFlagProperty(const ActorDefinition& definition, const char* name)
{
    const Variant* value = definition.Properties.Find(name);
    return value != nullptr && value->IsSet() && value->ToBool();
}

// Looks the id up afresh and checks the kind before the cast, so an id that is gone or belongs to
// something other than an actor gives null.
Actor* FindUnit(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->IsActor() ? static_cast<Actor*>(entity) : nullptr;
}

} // namespace

// The roam port is built from *walkBattle_, so walkBattle_ has to stay declared before roamBattle_
// in the class: members are initialised in declaration order, whatever the order of this list.
ActorActionSimulator::ActorActionSimulator(World& world, Simulator& simulator, TacticsController& tactics,
                                           BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns),
      fireBattle_(std::make_unique<FireActionBattle>(world, simulator, tactics)),
      walkBattle_(std::make_unique<WalkActionBattle>(world, simulator, tactics)),
      meleeBattle_(std::make_unique<MeleeActionBattle>(world, simulator, tactics)),
      supportBattle_(std::make_unique<SupportActionBattle>(world, simulator, tactics)),
      roamBattle_(std::make_unique<RoamActionBattle>(world, simulator, tactics, *walkBattle_)),
      activateBattle_(std::make_unique<ActivateActionBattle>(world, simulator, tactics)),
      teleportBattle_(std::make_unique<TeleportActionBattle>(world, simulator, tactics)),
      spawnBattle_(std::make_unique<SpawnActionBattle>(world, simulator, tactics)),
      scoring_(std::make_unique<AiScoringBattle>())
{
    BattleHud& hud = standIns.hud;
    connections_.push_back(
        hud.actionChosen.Connect([this](Entity::ID unit, Action* action) { OnHudActionChosen(unit, action); }));
    // The tactics interface has its own choice event; both lead to the same handler.
    if (hud.hasTacticsUi) {
        connections_.push_back(hud.tacticsActionChosen.Connect(
            [this](Entity::ID unit, Action* action) { OnHudActionChosen(unit, action); }));
    }
    // A single handler slot rather than an event, so it leaves no connection behind and the
    // destructor has to clear it by hand.
    hud.cancelHandler = [this](Entity::ID unit) { OnHudActionCancelled(unit); };
    connections_.push_back(
        hud.actionTriggered.Connect([this](Entity::ID unit, Action* action) { TriggerAction(unit, action); }));
    if (IUserInterface* ui = simulator.GetUserInterface()) {
        ui->SetActionSelectCallback(
            [this](Entity::ID unit, Action& action, const std::string&) { OnHudActionChosen(unit, &action); });
        ui->SetActionCancelCallback([this](Entity::ID unit) { OnHudActionCancelled(unit); });
        ui->SetActionActivateCallback([this](Entity::ID unit, Action& action) { TriggerAction(unit, &action); });
    }
}

ActorActionSimulator::~ActorActionSimulator()
{
    // The handlers capture this, so the connections, the cancel slot and the user interface
    // callbacks are all released before the object goes away.
    connections_.clear();
    standIns_->hud.cancelHandler = nullptr;
    // The user interface outlives the battle.
    if (IUserInterface* ui = simulator_->GetUserInterface()) {
        ui->SetActionSelectCallback(nullptr);
        ui->SetActionCancelCallback(nullptr);
        ui->SetActionActivateCallback(nullptr);
    }
}

// Callers build a new step for an operation, so the answers of an earlier one do not leak into the
// next.
ActionStep ActorActionSimulator::MakeStep(Actor& unit) const
{
    ActionStep step;
    step.simulator = simulator_;
    step.world = world_;
    step.unit = &unit;
    step.fire = fireBattle_.get();
    step.walk = walkBattle_.get();
    step.melee = meleeBattle_.get();
    step.support = supportBattle_.get();
    step.roam = roamBattle_.get();
    step.activate = activateBattle_.get();
    step.teleport = teleportBattle_.get();
    step.spawn = spawnBattle_.get();
    return step;
}

ActionContext ActorActionSimulator::MakeContext(Actor& unit) const
{
    ActionContext context(simulator_, world_, &unit);
    // Worked out once, here: a context kept across a phase change still holds the old answer.
    context.canAct = CanAct(unit);
    context.fire = fireBattle_.get();
    context.support = supportBattle_.get();
    context.activate = activateBattle_.get();
    context.spawn = spawnBattle_.get();
    context.scoring = scoring_.get();
    return context;
}

bool ActorActionSimulator::IsPlayerUnit(const Actor& unit) const
{
    return unit.faction == world_->playerFactionName.c_str();
}

mapped_const_string_ref ActorActionSimulator::GetDefaultMoveAction() const
{
    // Interned on the first call and kept, so later calls just hand out the same names.
    static const mapped_const_string_ref walk = mapped_const_string_ref::InternLiteral("walk");
    static const mapped_const_string_ref roam = mapped_const_string_ref::InternLiteral("roam");
    switch (SessionMode(*world_)) {
    case GameState::Tactics:
        return walk;
    case GameState::Roaming:
        return roam;
    default:
        return {};
    }
}

// Blocking is computed before the units because IsReady reads it during their updates, and again
// afterwards because those updates may have started or finished a blocking action. Finished units
// are checked last, by id, so one that has left the registry meanwhile is skipped.
void ActorActionSimulator::Update(float dt)
{
    standIns_->tutorials->UpdateEndTurnIndicator();
    UpdateBlocking();
    for (const auto& [id, unit] : world_->registry.Actors())
        UpdateUnit(*unit, dt);
    UpdateBlocking();
    for (const Entity::ID id : changed_) {
        if (Actor* unit = FindUnit(*world_, id))
            tactics_->CheckUnitDone(*unit);
    }
    changed_.clear();
}

void ActorActionSimulator::UpdateBlocking()
{
    // The flag starts out true in the class, so no unit is ready until this has run once. One
    // performing unit with a Blocking action is enough to set it.
    blocking_ = false;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->actionPhase == kPerforming && unit->currentAction != nullptr &&
            unit->currentAction->GetDefinition().Blocking) {
            blocking_ = true;
            return;
        }
    }
}

// The blocks run in phase order and read the phase again each time, so a single frame can take an
// action from selected through performing to finished.
void ActorActionSimulator::UpdateUnit(Actor& unit, float dt)
{
    const bool player = IsPlayerUnit(unit);
    const bool active = world_->GetActiveActor() == &unit;
    // A selection lasts only while its unit is the active one; a performing action is left to
    // finish.
    if (unit.actionPhase == kSelected && !active) {
        DeselectAction(unit);
        return;
    }
    // Other factions have no input to wait for, so their action is confirmed here. If the step is
    // neither done nor cancelled, the action stays selected, goes on to UpdateSelected below in
    // the same frame, and is confirmed again on the next one.
    if (unit.actionPhase == kSelected && unit.currentAction != nullptr && !player) {
        ActionStep step = MakeStep(unit);
        ActionPtr action = unit.currentAction;
        action->Confirm(step);
        action->driverConfirmed = true;
        BeginPerform(unit, step);
    }
    if (unit.actionPhase == kSelected && unit.currentAction != nullptr && unit.currentAction->driverConfirmed) {
        ActionStep step = MakeStep(unit);
        // BeginPerform may deselect and so reset currentAction; the local pointer keeps the action
        // alive until the block ends.
        ActionPtr action = unit.currentAction;
        action->UpdateSelected(dt, step);
        BeginPerform(unit, step);
    }
    if (unit.actionPhase == kPerforming && unit.currentAction != nullptr) {
        ActionStep step = MakeStep(unit);
        // An abort skips UpdatePerform but counts as done, so FinishAction still books the
        // cooldown, the use and the action point.
        if (unit.abortAction)
            step.done = true;
        else
            unit.currentAction->UpdatePerform(dt, step);
        FinishAction(unit, step);
    }
    // A phase without an action cannot go on. DeselectAction puts it back to idle, and with no
    // action dropped the unit is not added to changed_.
    if (unit.actionPhase != kIdle && unit.currentAction == nullptr)
        DeselectAction(unit);
    if (player && active) {
        RefreshAvailability(unit);
        // Picks up an action that SelectAction had parked as current but idle because it was not
        // usable, once it has become usable.
        if (unit.actionPhase == kIdle && unit.currentAction != nullptr && unit.currentAction->IsUsable())
            TrySelectAction(unit, unit.currentAction->GetName());
    }
    unit.showCancel = ShouldShowCancel(unit);
}

bool ActorActionSimulator::ShouldShowCancel(const Actor& unit) const
{
    return IsPlayerUnit(unit) && unit.currentAction != nullptr &&
           unit.currentAction->GetName() != GetDefaultMoveAction() && unit.actionPhase == kSelected &&
           world_->inputFreeze == 0;
}

void ActorActionSimulator::RefreshAvailability(Actor& unit)
{
    const ActionContext context = MakeContext(unit);
    const bool controlFree = !world_->control.controlLock && world_->inputFreeze == 0;
    const mapped_const_string_ref defaultMove = GetDefaultMoveAction();
    for (const ActionPtr& action : unit.actions) {
        // The action in use stays available even when CanPerform would now refuse it, for example
        // after it has spent the last action point.
        const bool inUse = (unit.hasPerformedAnyAction || unit.actionPhase == kPerforming) &&
                           unit.currentAction != nullptr && unit.currentAction->id == action->id;
        // The default move is never flagged available; it is selected below instead of being
        // offered.
        action->available = controlFree && action->GetName() != defaultMove && (inUse || action->CanPerform(context));
        action->suppressed = world_->control.disabledActions.contains(action->GetName().c_str());
    }
    // With nothing selected, a unit that can act falls back to its default move. The empty name of
    // the other game states is not looked up.
    if (unit.currentAction == nullptr && CanAct(unit)) {
        ActionPtr move = defaultMove != "" ? unit.FindAction(defaultMove.c_str()) : nullptr;
        if (move != nullptr && move->CanPerform(context))
            SelectAction(unit, *move);
    }
}

bool ActorActionSimulator::TrySelectAction(Actor& unit, mapped_const_string_ref name)
{
    if (unit.hasPerformedAnyAction)
        return false;
    ActionPtr action = unit.FindAction(name.c_str());
    if (action == nullptr)
        return false;
    const ActionContext context = MakeContext(unit);
    // SelectAction does not ask CanPerform itself, so this is the test that keeps an impossible
    // action from being selected by name.
    if (!action->CanPerform(context))
        return false;
    SelectAction(unit, *action);
    return true;
}

void ActorActionSimulator::SelectAction(Actor& unit, Action& action)
{
    if (unit.hasPerformedAnyAction)
        return;
    // The action may be the unit's current one; keep it alive through the switch.
    const ActionPtr chosen(&action);
    const ActionDefinition& definition = action.GetDefinition();
    // Focus is released when going from a base action, or from none, to a non-base one; switching
    // between two non-base actions leaves it alone. This has to come before DeselectAction, which
    // clears currentAction.
    if (!definition.IsBaseAction && (unit.currentAction == nullptr || unit.currentAction->GetDefinition().IsBaseAction))
        standIns_->camera->ReleaseActorFocus(unit);
    bool freshSelect = true;
    if (unit.currentAction != nullptr) {
        // Two actions of the same Class, or the same action selected again, give false; with no
        // previous action it stays true.
        freshSelect = unit.currentAction->GetDefinition().Class != definition.Class;
        DeselectAction(unit, &action);
    }
    unit.currentAction = chosen;
    // The action becomes current but stays idle, without animation or OnSelected. UpdateUnit
    // selects it properly as soon as it is usable.
    if (IsPlayerUnit(unit) && action.GetName() != GetDefaultMoveAction() && !action.IsUsable()) {
        unit.actionPhase = kIdle;
        return;
    }
    if (definition.AnimationSelect != "")
        unit.PlayAnimation(definition.AnimationSelect.c_str());
    unit.actionPhase = kSelected;
    unit.refresh = true;
    // Set before OnSelected so that the action can read it there.
    action.freshSelect = freshSelect;
    ActionStep step = MakeStep(unit);
    action.OnSelected(step);
    // Cleared last, so UpdateUnit holds back UpdateSelected until the first HandleInput or, for
    // other factions, Confirm.
    action.driverConfirmed = false;
}

void ActorActionSimulator::DeselectAction(Actor& unit, Action* next)
{
    const ActionPtr current = unit.currentAction;
    if (current != nullptr) {
        // FinishAction takes the action point before it deselects: a unit with 1 point arrives
        // here with 0 and its modifiers hear that it is done, while one with 2 arrives with 1 and
        // they do not.
        if (unit.actionPoints <= 0)
            tactics_->GetModifiers().OnActionDone(unit);
        ActionStep step = MakeStep(unit);
        // The phase and currentAction are still in place during this call; they are reset further
        // down.
        current->OnDeselected(step);
        const mapped_const_string_ref select = current->GetDefinition().AnimationSelect;
        // When the next action is usable and shares the select animation, "done" is skipped so
        // that the pose carries over. A performing unit does not play it either, since its phase
        // is no longer selected.
        const bool sameSelect = next != nullptr && next->GetDefinition().AnimationSelect == select && next->IsUsable();
        if (unit.actionPhase == kSelected && select != "" && !sameSelect)
            unit.PlayAnimation("done");
    }
    unit.actionPhase = kIdle;
    unit.currentAction.reset();
    unit.hasPerformedAnyAction = false;
    unit.abortAction = false;
    unit.refresh = true;
    // A unit dropped more than once before the next pass over the list is entered once, so it is
    // checked once.
    if (current != nullptr && std::find(changed_.begin(), changed_.end(), unit.id) == changed_.end())
        changed_.push_back(unit.id);
}

bool ActorActionSimulator::HandleInput(Actor& unit, UserInput& input)
{
    const bool cancel = input.IsPressed("cancel") || input.IsPressed("cancel_or_pause");
    // While a sequence step is unfinished or the unit is performing, the cancel is not taken here
    // and the input goes on to the action below.
    if (cancel && !HasUnfinishedStep(world_->sequenceQueue) && unit.actionPhase != kPerforming) {
        const ActionPtr& current = unit.currentAction;
        // Read before DeselectAction, because current refers to unit.currentAction itself and is
        // null afterwards.
        const bool walkPending = current != nullptr && current->GetDefinition().ShowPathUI &&
                                 world_->control.selectionMode != 1 && current->HasPlannedPath();
        DeselectAction(unit);
        // Dropping a planned walk uses up the press, so that it does not also count as a pause.
        // Otherwise the press stays readable for later code, although the result is true in both
        // cases.
        if (walkPending)
            input.ConsumePressed("cancel_or_pause");
        return true;
    }
    if (unit.actionPhase == kSelected && unit.currentAction != nullptr) {
        const ActionPtr action = unit.currentAction;
        ActionStep step = MakeStep(unit);
        const bool used = action->HandleInput(input, step);
        // From now on UpdateUnit may call UpdateSelected for this action.
        action->driverConfirmed = true;
        BeginPerform(unit, step);
        return used;
    }
    return false;
}

void ActorActionSimulator::TriggerAction(Entity::ID unitId, Action* action)
{
    if (HasUnfinishedStep(world_->sequenceQueue) || action == nullptr)
        return;
    Actor* unit = FindUnit(*world_, unitId);
    if (unit == nullptr)
        return;
    const ActionPtr held(action);
    // A unit that has acted may trigger its current action again but not switch to another.
    if (unit->hasPerformedAnyAction && unit->GetCurrentActionName() != action->GetName())
        return;
    // An unusable action is not selected; the player sees its reason, if it has one, over the
    // unit.
    if (!action->IsUsable()) {
        if (!action->reason.empty())
            standIns_->worldTexts->ShowActorWorldText(*unit, "interact_failed", action->reason);
        return;
    }
    if (unit->currentAction == nullptr || unit->currentAction->GetName() != action->GetName())
        SelectAction(*unit, *action);
    // Asked again because SelectAction may have refused the switch or left the action idle.
    if (unit->actionPhase != kIdle && unit->currentAction != nullptr) {
        ActionStep step = MakeStep(*unit);
        unit->currentAction->Trigger(step);
    }
}

void ActorActionSimulator::TriggerCurrentAction(Actor& unit)
{
    if (unit.currentAction != nullptr)
        TriggerAction(unit.id, unit.currentAction.get());
}

void ActorActionSimulator::BeginPerform(Actor& unit, ActionStep& step)
{
    // Cancel wins over done; with neither set the action stays selected and the caller tries again
    // later.
    if (step.cancel) {
        DeselectAction(unit);
        return;
    }
    if (!step.done || unit.currentAction == nullptr)
        return;
    const ActionPtr action = unit.currentAction;
    const ActionDefinition& definition = action->GetDefinition();
    if (definition.AnimationPerform != "")
        unit.PlayAnimation(definition.AnimationPerform.c_str());
    else if (!unit.charging && definition.AnimationSelect != "")
        unit.PlayAnimation("done");
    if (definition.PerformSound != "")
        world_->PlaySoundAtEntity(unit, definition.PerformSound, 1.0f, 1.0f);
    if (definition.PerformEffect != "") {
        // The middle of the bounds: position (100, 50), offset (-10, -40) and size (20, 40) give
        // (100, 30).
        const fpVector2 centre = unit.GetPosition() + unit.boundsOffset + unit.boundsSize * 0.5f;
        Effect* effect =
            simulator_->GetEntitySimulator().SpawnEffect(centre, 0.0f, definition.PerformEffect.c_str(), 0.0f, false);
        if (effect != nullptr) {
            // Ties the effect to the unit and the bone by id, not by pointer.
            world_->entityBindings[static_cast<std::int32_t>(effect->id.value)] =
                EntityBinding{static_cast<std::int32_t>(unit.id.value), definition.PerformEffectBone};
        }
    }
    if (definition.DisplayNameOnPerform) {
        const LocalizationHandler* localization = LocalizationHandler::GetInstance();
        // Without a localization handler the text id itself is shown.
        const std::string text = localization != nullptr ? localization->GetString(definition.LocalizedNameId.c_str())
                                                         : std::string(definition.LocalizedNameId.c_str());
        standIns_->worldTexts->ShowActorWorldText(unit, "action_performed", text);
    }
    if (definition.AlertsEnemies && IsPlayerUnit(unit))
        tactics_->GetAiTurn().RevealToEnemies(unit.id);
    tactics_->GetBarks().BarkActionSelected(unit);
    tactics_->GetModifiers().OnActionPerformed(unit);
    standIns_->abilities->OnActionPerform(unit);
    // Set last, so the calls above still see the unit as selected. UpdateUnit runs the first
    // UpdatePerform in the same frame when it was the one to call this.
    unit.actionPhase = kPerforming;
}

void ActorActionSimulator::FinishAction(Actor& unit, ActionStep& step)
{
    if (unit.currentAction == nullptr)
        return;
    const ActionPtr action = unit.currentAction;
    const ActionDefinition& definition = action->GetDefinition();
    if (step.done) {
        // A cooldown of 2 is stored as 2, falls to 1 at the faction's next turn start and to 0 at
        // the one after, where the action is listed as expired.
        if (definition.Cooldown != 0)
            unit.cooldowns[action->id] = definition.Cooldown;
        if (definition.UsesPerMission != 0)
            ++unit.useCounts[action->id];
        if (!definition.Free) {
            // Clamped at 0, so an action performed without points left does not push the count
            // below it.
            unit.actionPoints = std::max(0, unit.actionPoints - 1);
            if (!HasFlagProperty(unit.GetActorDefinition(), "WalkAfterAction"))
                unit.movementLeft = 0.0f;
            // DeselectAction clears this again, so it outlasts this call only when the step keeps
            // the action selected; then it stops the unit from choosing another action.
            unit.hasPerformedAnyAction = true;
        } else if (unit.aiTurnState == 2 && definition.Name != "guard" && definition.Name != "walk") {
            unit.aiTurnState = 0;
        }
        const BattleControlState& control = world_->control;
        if (definition.HoldCamera > 0.0f && control.cameraHold && !control.manualCamera) {
            simulator_->GetSequenceSimulator().PostWait(
                definition.HoldCamera, definition.DelayGrayedOut ? unit.id : Entity::ID(), std::string());
        }
        tactics_->GetBarks().BarkActionPerformed(unit);
    }
    // Keeping the selection wins over done: the costs above are booked, but the action returns to
    // selected and waits for a new confirmation.
    if (step.keepSelected) {
        unit.actionPhase = kSelected;
        action->driverConfirmed = false;
    } else if (step.done || step.cancel) {
        if (world_->GetActiveActor() == &unit) {
            standIns_->hud.refreshActions = true;
            standIns_->hud.refreshLayout = true;
        }
        DeselectAction(unit);
    } else {
        // Neither done nor cancelled: the unit goes on performing next frame.
        return;
    }
    if ((step.done || step.cancel) && SessionMode(*world_) == GameState::Tactics)
        Achievements::ResetCounters(CounterTrackSpan::Attack);
}

bool ActorActionSimulator::DeselectUnlessPerforming(Actor& unit)
{
    if (unit.actionPhase == kPerforming)
        return false;
    DeselectAction(unit);
    return true;
}

void ActorActionSimulator::OnHudActionChosen(Entity::ID unitId, Action* action)
{
    Actor* unit = FindUnit(*world_, unitId);
    if (unit == nullptr || action == nullptr || unit->hasPerformedAnyAction)
        return;
    SelectAction(*unit, *action);
}

void ActorActionSimulator::OnHudActionCancelled(Entity::ID unitId)
{
    Actor* unit = FindUnit(*world_, unitId);
    if (unit != nullptr && unit->actionPhase != kPerforming)
        DeselectAction(*unit);
}

void ActorActionSimulator::StartFactionTurn(const std::string& faction)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != faction.c_str())
            continue;
        for (const ActionPtr& action : unit->actions) {
            // The actions hear the turn start before the cooldowns below are lowered.
            ActionStep step = MakeStep(*unit);
            action->OnTurnStart(step);
        }
        unit->expiredActions.clear();
        for (auto& [key, turns] : unit->cooldowns) {
            // An entry stays in the map at 0 and is skipped here, so it is reported as expired
            // once, on the turn it reaches 0.
            if (turns <= 0)
                continue;
            if (--turns == 0)
                unit->expiredActions.push_back(key);
        }
    }
}

void ActorActionSimulator::ResetAllUnits()
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        // Deselecting comes first, so OnDeselected runs while the cooldowns and use counts still
        // exist.
        DeselectAction(*unit);
        unit->cooldowns.clear();
        unit->expiredActions.clear();
        unit->useCounts.clear();
    }
}

bool ActorActionSimulator::IsReady(const Actor& unit) const
{
    if (blocking_)
        return false;
    const bool roaming = SessionMode(*world_) == GameState::Roaming;
    // While roaming, a unit may act as it moves; elsewhere a path or an animation lock holds it
    // back.
    if (!roaming && (unit.locomotion.HasPath() || unit.locomotion.path.animationLock != 0))
        return false;
    if (unit.locomotion.waitTimer > 0.0f)
        return false;
    if (unit.locomotion.fallHeight > 0.0f && !unit.GetActorDefinition().IsFlying)
        return false;
    return unit.actionPhase == kIdle || unit.actionPhase == kSelected;
}

bool ActorActionSimulator::CanAct(const Actor& unit) const
{
    if (!IsReady(unit))
        return false;
    if (SessionMode(*world_) == GameState::Roaming)
        return true;
    // A unit with 0 points and no movement is finished only when idle: with an action still
    // selected it can act, and so can one with movement left.
    return !(unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == kIdle);
}

void ActorActionSimulator::AddAction(Actor& unit, mapped_const_string_ref name)
{
    ActionPtr action = Action::Create(name);
    if (action == nullptr)
        return;
    // Cooldowns and use counts are keyed by this id, so two actions of the same name are booked
    // apart. It has to be set before the move, which empties the local pointer.
    action->id = world_->TakeActionId();
    unit.actions.push_back(std::move(action));
}

} // namespace qrn
