#include "Game/Battle/BattleStandIns.h"

#include <algorithm>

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

// ---- TurnSimulator ----

namespace {

Actor* LiveUnit(const World& world, std::int32_t id)
{
    Entity* entity = world.registry.Find(Entity::ID(static_cast<std::uint32_t>(id)));
    if (entity == nullptr || !entity->IsActor() || entity->destroyState != 0)
        return nullptr;
    return static_cast<Actor*>(entity);
}

} // namespace

TurnSimulator::TurnSimulator(World& world, SequenceSimulator* sequence) : world_(&world), sequence_(sequence) {}

bool TurnSimulator::IsQueued(TurnEvent event) const
{
    for (const std::shared_ptr<Sequence>& step : world_->sequenceQueue) {
        if (step->done || step->key != "turn")
            continue;
        if (static_cast<const SequenceTurn&>(*step).event == event)
            return true;
    }
    return false;
}

void TurnSimulator::PostTurnStart()
{
    log.Record("turn start");
    if (sequence_ != nullptr && !IsQueued(TurnEvent::TurnStart))
        sequence_->PostTurn(TurnEvent::TurnStart, Entity::ID(), 0, "turn start");
}

void TurnSimulator::PostNextActorDelta(std::int32_t delta)
{
    log.Record("next actor delta", Entity::ID(), {}, static_cast<float>(delta));
    if (sequence_ != nullptr && !IsQueued(TurnEvent::NextActor))
        sequence_->PostTurn(TurnEvent::NextActor, Entity::ID(), delta, "next actor delta");
}

void TurnSimulator::PostNextActorIndex(std::int32_t index)
{
    log.Record("next actor index", Entity::ID(), {}, static_cast<float>(index));
    if (sequence_ == nullptr || IsQueued(TurnEvent::NextActor) || index < 0 ||
        index >= static_cast<std::int32_t>(world_->turnOrder.size()))
        return;
    sequence_->PostTurn(TurnEvent::NextActor, Entity::ID(static_cast<std::uint32_t>(world_->turnOrder[index])), 0,
                        "next actor index");
}

bool TurnSimulator::PostNextActorId(Entity::ID unit)
{
    log.Record("next actor id", unit);
    const auto& order = world_->turnOrder;
    const auto found = std::find(order.begin(), order.end(), static_cast<std::int32_t>(unit.value));
    if (sequence_ == nullptr || IsQueued(TurnEvent::NextActor) || found == order.end() ||
        !CanActivateIndex(static_cast<std::int32_t>(found - order.begin())))
        return false;
    sequence_->PostTurn(TurnEvent::NextActor, unit, 0, "next actor id");
    return true;
}

bool TurnSimulator::CanActivateIndex(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(world_->turnOrder.size()))
        return false;
    const Actor* unit = LiveUnit(*world_, world_->turnOrder[index]);
    return unit != nullptr && (unit->actionPoints > 0 || unit->movementLeft > 0.0f);
}

void TurnSimulator::ResetUnit(Actor& unit) const
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    unit.actionPoints = definition.ActionsPerTurn;
    unit.movementLeft = definition.WalkDistance;
    unit.aiTurnState = 0;
    unit.turnDone = false;
    unit.busy = false;
    unit.postCharge = false;
    unit.targetFlag = false;
    unit.refresh = true;
}

void TurnSimulator::Activate(std::int32_t index)
{
    const auto count = static_cast<std::int32_t>(world_->turnOrder.size());
    if (count == 0)
        return;
    world_->turnIndex = ((index % count) + count) % count;
    Actor* unit = LiveUnit(*world_, world_->turnOrder[world_->turnIndex]);
    if (unit == nullptr)
        return;
    ResetUnit(*unit);
    log.Record("activate", unit->id);
}

void TurnSimulator::Update()
{
    Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    if (front == nullptr || front->key != "turn")
        return;
    auto& turn = static_cast<SequenceTurn&>(*front);
    if (turn.event == TurnEvent::TurnStart && tactics_ != nullptr && tactics_->HasParts()) {
        const std::string faction = world_->GetActiveFactionName();
        tactics_->ClearGuard(faction);
        tactics_->GetActions().StartFactionTurn(faction);
        tactics_->GetModifiers().TickModifiers(faction, ModifierRemoveTime::TurnStart);
        Activate(world_->turnIndex);
    } else if (turn.event == TurnEvent::NextActor) {
        Actor* previous = world_->GetActiveActor();
        if (previous != nullptr && tactics_ != nullptr && tactics_->HasParts())
            tactics_->GetActions().DeselectUnlessPerforming(*previous);
        if (turn.actorId.value != 0) {
            const auto& order = world_->turnOrder;
            const auto found = std::find(order.begin(), order.end(), static_cast<std::int32_t>(turn.actorId.value));
            if (found != order.end())
                Activate(static_cast<std::int32_t>(found - order.begin()));
        } else {
            Activate(world_->turnIndex + turn.delta);
        }
    }
    log.Record("ran turn step", turn.actorId, WordOf(turn.event));
    turn.done = true;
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

// ---- The recording ones ----

bool InteractionSimulator::CanInteract(Actor& unit, GameObject& object, bool test, bool forced, bool activate)
{
    log.Record(test ? "test" : "interact", unit.id, {}, static_cast<float>(object.id.value));
    (void)forced;
    (void)activate;
    return canInteract ? canInteract(unit, object) : false;
}

void CombatSimulator::ApplyDamage(GameObject& target, std::int32_t amount, Entity::ID source)
{
    log.Record("damage", target.id, {}, static_cast<float>(amount));
    (void)source;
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

Entity::ID WorldTextSimulator::ShowActorWorldText(const Actor& unit, const std::string& definition,
                                                  const std::string& text)
{
    log.Record(definition, unit.id, text);
    return nextTextId;
}

void WorldTextSimulator::ShowActorWorldTextFormatted(const Actor& unit, const std::string& definition,
                                                     const std::string& text, const std::string& argument)
{
    log.Record(definition, unit.id, text + " " + argument);
}

bool Targeting::EvaluateLineOfFire(const Actor& from, const Actor& to) const
{
    return lineOfFire ? lineOfFire(from, to) : true;
}

std::int32_t Targeting::EvaluateLineOfFire(const iVector2& from, const iVector2& to, float rangeUnits) const
{
    return lineOfFireTiles ? lineOfFireTiles(from, to, rangeUnits) : kLineOfFireClear;
}

// ---- OrderPlanner ----

void OrderPlanner::Reset()
{
    hasOrders_ = false;
    chosen_ = false;
    calls_ = 0;
    order_ = AIOrder();
}

void OrderPlanner::ChooseAIOrder(Actor& unit)
{
    hasOrders_ = true;
    ++calls_;
    if (calls_ < planningCalls || chosen_)
        return;
    const auto found =
        std::find_if(script.begin(), script.end(), [&](const auto& entry) { return entry.first == unit.id; });
    if (found != script.end()) {
        order_ = found->second;
        script.erase(found);
    } else {
        order_ = AIOrder();
        order_.active = true;
    }
    chosen_ = true;
    log.Record("chosen", unit.id, WordOf(order_.kind));
}

bool OrderPlanner::ApplyChosenOrder(Actor& unit)
{
    if (!chosen_)
        return false;
    unit.aiOrder = order_;
    return true;
}

} // namespace qrn
