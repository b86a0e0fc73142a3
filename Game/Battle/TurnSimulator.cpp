/*
 * Runs the battle's turn order and the encounter's alarm script through steps in the world's
 * sequence queue. The Post methods queue turn steps, Update runs them once they are the first
 * unfinished ones, and their handlers post what follows: the turn start leads to a round, a round
 * to a faction, a faction to its first unit. World keeps the place reached, as factionIndex into
 * factionOrder and turnIndex into turnOrder, so each index must be changed together with its list.
 * Update also advances the alarm script, the alarm announcement and the self-destruct. The tactics
 * controller or its parts may be absent, and the calls into them are then skipped.
 */
#include "Game/Battle/TurnSimulator.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EffectSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TrapSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

// Seconds of the alarm announcement.
constexpr float kAlarmStepSeconds = 2.5f;
// The self-destruct: the defeat after the first stage, the second blast after that.
constexpr float kSelfDestructDefeatSeconds = 1.2f;
// Measured from the start of the step like the defeat time, so the second blast comes about half a
// second after the defeat.
constexpr float kSelfDestructSecondBlastSeconds = 1.7f;
constexpr float kSelfDestructFirstShakeSeconds = 1.2f;
constexpr float kSelfDestructFirstShakeUnits = 10.0f;
constexpr float kSelfDestructSecondShakeSeconds = 4.0f;
constexpr float kSelfDestructSecondShakeUnits = 40.0f;
// Seconds both defeat timers start from.
constexpr float kDefeatSeconds = 2.0f;
// Seconds the tactics panel shows the crew name label after a unit change.
constexpr float kUnitChangeSeconds = 2.0f;
constexpr std::int32_t kThreatBannerLowest = 1;
constexpr std::int32_t kThreatBannerHighest = 5;
// Defeat states of the session.
constexpr std::int32_t kNoDefeat = 0;
constexpr std::int32_t kDefeated = 1;

// The actionPhase in which ActivateActor leaves a unit's action alone instead of deselecting it.
constexpr std::int32_t kPerforming = 2;

// Null for a zero id, an id no longer registered, an entity that is no actor and one whose
// destruction has begun. Hit points are not looked at, so callers that need a unit able to act
// also ask MayActNow.
Actor* LiveUnit(const World& world, Entity::ID id)
{
    if (id.value == 0)
        return nullptr;
    Entity* entity = world.registry.Find(id);
    if (entity == nullptr || !entity->IsActor() || entity->destroyState != 0)
        return nullptr;
    return static_cast<Actor*>(entity);
}

// World's order lists hold ids as signed integers while Entity::ID is unsigned; the casts in both
// directions keep the same 32 bits.
Entity::ID IdOf(std::int32_t value)
{
    return Entity::ID(static_cast<std::uint32_t>(value));
}

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Player turns until the next wave: drawn even when the wave spent nothing.
std::int32_t DrawWaveDelay(float spent)
{
    float r = 0.0f;
    if (Random* random = GetGlobalRandom())
        r = static_cast<float>(static_cast<double>(random->NextUInt()) / 4294967296.0);
    if (spent <= 0.0f)
        return 1;
    // A quarter of the draws gives 1, the next quarter 3 and the upper half 2: 0.1 gives 1, 0.3
    // gives 3 and 0.7 gives 2. Without a global generator r stays 0, which gives 1.
    if (r < 0.25f)
        return 1;
    return r < 0.5f ? 3 : 2;
}

} // namespace

TurnSimulator::TurnSimulator(World& world, SequenceSimulator* sequence) : world_(&world), sequence_(sequence)
{
    // The handler captures this, so the connection must not outlive the object; connections_ holds
    // on to it.
    connections_.push_back(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
}

TurnSimulator::~TurnSimulator() = default;

// Without a session the answer is false, so the turn and alarm code runs as it does in tactics.
bool TurnSimulator::IsRoaming() const
{
    return world_->gameSession != nullptr && world_->gameSession->GetGameState() != GameState::Tactics;
}

// ---- Posting ----

bool TurnSimulator::IsTurnEventQueued(TurnEvent event) const
{
    // Steps already done are ignored, which lets a running turn step post its own event again:
    // Update marks it done before running it.
    return std::any_of(world_->sequenceQueue.begin(), world_->sequenceQueue.end(), [&](const auto& step) {
        return !step->done && step->key == "turn" && static_cast<const SequenceTurn&>(*step).event == event;
    });
}

void TurnSimulator::PostTurnStart()
{
    if (sequence_ != nullptr && !IsTurnEventQueued(TurnEvent::TurnStart))
        sequence_->PostTurn(TurnEvent::TurnStart, Entity::ID(), 0, std::string());
}

void TurnSimulator::PostNextRound()
{
    if (tactics_ != nullptr)
        tactics_->GetStandIns().combat->OnNewRound();
    ShowTurnPanel(std::string());
    // The traps advance before the wait and the turn step are posted, so the camera steps they ask
    // for are requested ahead of the next round.
    if (tactics_ != nullptr && tactics_->HasParts())
        tactics_->GetSimulator().GetTrapSimulator().OnNewRound();
    // Only the wait and the turn step are held back when a next round is already queued; the
    // combat call, the panel and the traps above run on each call.
    if (sequence_ == nullptr || IsTurnEventQueued(TurnEvent::NextRound))
        return;
    sequence_->PostWait(Constants::GetDefault().WaitBetweenRounds, Entity::ID(), "next round");
    sequence_->PostTurn(TurnEvent::NextRound, Entity::ID(), 0, std::string());
}

void TurnSimulator::PostNextFaction(bool noWait)
{
    ShowTurnPanel(std::string());
    if (sequence_ != nullptr) {
        if (!noWait) {
            sequence_->PostWait(Constants::GetDefault().WaitBetweenFactions, Entity::ID(), "next faction");
        }
        if (!IsTurnEventQueued(TurnEvent::NextFaction))
            sequence_->PostTurn(TurnEvent::NextFaction, Entity::ID(), 0, std::string());
    }
    // Posting does not move factionIndex, so the active faction here is still the one whose turn
    // is ending. The flags are therefore raised only when the player's turn ends.
    if (world_->IsPlayerFactionActive()) {
        world_->evacTurnEndPending = true;
        world_->zoneTurnEndPending = true;
    }
}

void TurnSimulator::PostNextActorDelta(std::int32_t delta)
{
    if (sequence_ != nullptr && !IsTurnEventQueued(TurnEvent::NextActor))
        sequence_->PostTurn(TurnEvent::NextActor, Entity::ID(), delta, "next actor delta");
}

void TurnSimulator::PostNextActorIndex(std::int32_t index)
{
    if (sequence_ == nullptr || IsTurnEventQueued(TurnEvent::NextActor) || index < 0 ||
        index >= static_cast<std::int32_t>(world_->turnOrder.size()))
        return;
    // The index is turned into an id now, so a turnOrder that changes before the step runs cannot
    // make it select another unit.
    sequence_->PostTurn(TurnEvent::NextActor, IdOf(world_->turnOrder[index]), 0, "next actor index");
}

// True means that the unit may act, not that a step was posted: with a NextActor step already
// queued, or without a sequence simulator, nothing new is added and the result is still true.
bool TurnSimulator::PostNextActorId(Entity::ID unit)
{
    const Actor* actor = LiveUnit(*world_, unit);
    if (actor == nullptr || !MayActNow(*actor))
        return false;
    if (sequence_ != nullptr && !IsTurnEventQueued(TurnEvent::NextActor))
        sequence_->PostTurn(TurnEvent::NextActor, unit, 0, "next actor id");
    return true;
}

// ---- Queries ----

bool TurnSimulator::MayActNow(const Actor& unit) const
{
    // A unit whose points and movement are spent still counts while its action phase is not idle,
    // so the turn does not pass on in the middle of its last action.
    return unit.hitPoints > 0 &&
           (unit.actionPoints > 0 || unit.movementLeft > 0.0f || unit.actionPhase != ActorActionSimulator::kIdle) &&
           unit.destroyState == 0 && unit.faction == world_->GetActiveFactionName().c_str();
}

bool TurnSimulator::HasNothingLeft(const Actor& unit)
{
    return unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == ActorActionSimulator::kIdle;
}

// Looks only at what the unit has left to spend. Unlike MayActNow it ignores hit points, the
// active faction and an action still under way.
bool TurnSimulator::CanUnitAtIndexAct(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(world_->turnOrder.size()))
        return false;
    const Actor* unit = LiveUnit(*world_, IdOf(world_->turnOrder[index]));
    return unit != nullptr && (unit->actionPoints > 0 || unit->movementLeft > 0.0f);
}

bool TurnSimulator::AnyUnitHasMovesLeft() const
{
    for (std::int32_t index = 0; index < static_cast<std::int32_t>(world_->turnOrder.size()); ++index) {
        if (CanUnitAtIndexAct(index))
            return true;
    }
    return false;
}

// ---- Changes asked from outside ----

void TurnSimulator::ResetTurnResources(Actor& unit) const
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    unit.actionPoints = definition.ActionsPerTurn;
    unit.guarding = false;
    unit.movementLeft = definition.WalkDistance;
    unit.hasPerformedAnyAction = false;
    unit.turnDone = false;
    unit.aiTurnState = 0;
    unit.busy = false;
    unit.postCharge = false;
    unit.targetFlag = false;
    // Only units without a secondary weapon lose their override here; for the others the weapon
    // choice carries over into the new round.
    if (definition.WeaponSecondary.empty())
        unit.weaponOverride = mapped_const_string_ref();
    unit.refresh = true;
    // The shot count is kept when the unit has no weapon or its weapon is not in the definition
    // table.
    if (!unit.weapon.empty() && TableOf<WeaponDefinition>().Find(unit.weapon.c_str()) != nullptr)
        unit.shotCount = 0;
}

void TurnSimulator::AddActorToTurnOrder(Entity::ID id)
{
    Actor* unit = LiveUnit(*world_, id);
    if (unit == nullptr || !unit->alerted)
        return;
    ResetTurnResources(*unit);
    const std::string faction = unit->faction.c_str();
    // A faction not yet in the order is appended and gets its turn later in this round. A unit of
    // the active faction joins the running turn at the end. For other known factions nothing needs
    // adding, as CollectFactionUnits gathers their units when their turn begins.
    if (!Contains(world_->factionOrder, faction))
        world_->factionOrder.push_back(faction);
    else if (faction == world_->GetActiveFactionName())
        world_->turnOrder.push_back(static_cast<std::int32_t>(id.value));
}

void TurnSimulator::EndRound()
{
    if (tactics_ != nullptr && tactics_->HasParts()) {
        for (const std::int32_t id : world_->turnOrder) {
            if (Actor* unit = LiveUnit(*world_, IdOf(id)))
                tactics_->FinishUnit(*unit);
        }
    }
    // Puts the index past the last faction without posting a step. With three factions it becomes
    // 3, so the next OnNextFaction finds no faction to end, moves to 4 and posts a new round.
    world_->factionIndex = static_cast<std::int32_t>(world_->factionOrder.size());
}

void TurnSimulator::TriggerAlarm()
{
    // Two triggers before the first is shown (two records of one objective completing together)
    // would announce the alarm twice.
    if (world_->encounter != nullptr && !world_->alarmActive && sequence_ != nullptr &&
        FindUnfinishedStep(world_->sequenceQueue, "alarm") == nullptr)
        sequence_->PostAlarm();
}

void TurnSimulator::ResetAlarm()
{
    world_->alarmActive = false;
    // In the position, -1 means before the first event, which UpdateAlarmScript turns into 0; in
    // the countdown it means that no timer has been started.
    world_->alarmTierIndex = -1;
    world_->alarmCountdown = -1;
    AlarmTierState& tier = world_->alarmTierState;
    tier.first = 0;
    tier.value = 0.0f;
    tier.second = 0;
    tier.third = std::numeric_limits<std::int32_t>::max();
}

void TurnSimulator::JumpAlarmToLabel(const std::string& label)
{
    if (world_->encounter == nullptr)
        return;
    const std::vector<AlarmEvent>& script = world_->encounter->AlarmEvents;
    const auto found =
        std::find_if(script.begin(), script.end(), [&](const AlarmEvent& step) { return step.Label == label; });
    // An unknown label leaves the position and the countdown as they are; of several equal labels
    // the first one wins.
    if (found == script.end())
        return;
    world_->alarmTierIndex = static_cast<std::int32_t>(found - script.begin());
    // Drops a timer that was running, so that a Timer event reached after the jump starts from its
    // own value.
    world_->alarmCountdown = -1;
}

// Needs an encounter: it is dereferenced unchecked, and the callers test for it first.
bool TurnSimulator::HasTier(std::int32_t tier) const
{
    const auto& tiers = world_->encounter->Reinforcements;
    return std::any_of(tiers.begin(), tiers.end(), [&](const ReinforcementTier& entry) { return entry.Tier == tier; });
}

// Spends the saved-up reinforcement units on one wave and draws the delay until the next. Without
// the tactics parts nothing is spent, and the delay becomes 1.
void TurnSimulator::SpawnWave(bool processNow)
{
    AlarmTierState& state = world_->alarmTierState;
    float spent = 0.0f;
    if (tactics_ != nullptr && tactics_->HasParts())
        spent = tactics_->GetStandIns().combat->SpawnReinforcements(state.first, state.value, world_->enemyShipId,
                                                                    state.third);
    // What the wave did not spend stays for later ones: with 10 units and 7 spent, 3 remain, and
    // OnPlayerTurnEnd adds to them.
    state.value -= spent;
    if (processNow && tactics_ != nullptr && tactics_->HasParts())
        tactics_->GetSimulator().GetEntitySimulator().ProcessPendingEntities();
    state.second = DrawWaveDelay(spent);
}

void TurnSimulator::SpawnReinforcementWave(bool force, bool processNow)
{
    if (world_->encounter == nullptr)
        return;
    // The delay left by the last wave and the encounter's manual trigger each hold a wave back;
    // force overrides both, but nothing spawns without an encounter.
    const bool waiting = world_->alarmTierState.second > 0;
    if (waiting && !force)
        return;
    if (!waiting && world_->encounter->ManualSpawnTrigger && !force)
        return;
    SpawnWave(processNow);
}

void TurnSimulator::ShowTurnPanel(const std::string& faction)
{
    if (tactics_ == nullptr || !tactics_->HasParts())
        return;
    if (IUserInterface* ui = tactics_->GetSimulator().GetUserInterface())
        ui->ShowTurn(faction);
}

void TurnSimulator::ShowBanner(const std::string& name, const std::string& text)
{
    if (tactics_ != nullptr)
        tactics_->GetStandIns().menus.ShowBannerOnInterface(name, std::string(), text);
}

// Plays the alarm events in order until one has to wait. An event that is finished falls out of
// the switch to the increment below; one that waits returns, so the position stays on it and the
// next call tries it again. Nothing advances while roaming or while an evacuation step is current.
void TurnSimulator::UpdateAlarmScript()
{
    const EncounterDefinition* encounter = world_->encounter.get();
    if (encounter == nullptr || IsRoaming())
        return;
    if (FindCurrentEvacStep(world_->sequenceQueue) != nullptr)
        return;
    const std::vector<AlarmEvent>& script = encounter->AlarmEvents;
    // A reference into World, so the place in the script outlasts this call and is shared with
    // ResetAlarm and JumpAlarmToLabel.
    std::int32_t& position = world_->alarmTierIndex;
    while (position < static_cast<std::int32_t>(script.size())) {
        if (position < 0) {
            ++position;
            continue;
        }
        const AlarmEvent& step = script[position];
        switch (step.Type) {
        case AlarmEventType::Reinforcements: {
            const ReinforcementTier& tier = encounter->GetReinforcements(step.Value);
            AlarmTierState& state = world_->alarmTierState;
            // Clears the delay left by the previous tier, so that the new one does not wait for
            // it.
            state.second = 0;
            state.value = tier.StartUnits;
            state.third = tier.SpecificPriority;
            state.first = tier.Tier;
            // Only the banner's name is clamped, the text keeps the real number: a display tier of
            // 7 shows banner_threat_level_5 with the text for 7.
            const std::int32_t shown = std::clamp(tier.DisplayTier, kThreatBannerLowest, kThreatBannerHighest);
            const std::string display = std::to_string(tier.DisplayTier);
            ShowBanner("banner_threat_level_" + std::to_string(shown),
                       FormatLocalized("banner_threat_change", display, std::string()));
            // With a manual trigger the tier is only set up here, and its first wave waits for
            // SpawnReinforcementWave with force or, since the delay is 0, without it only once the
            // trigger no longer applies.
            if (!encounter->ManualSpawnTrigger && HasTier(state.first))
                SpawnWave(true);
            break;
        }
        case AlarmEventType::SelfDestruct:
            if (sequence_ != nullptr)
                sequence_->PostSelfDestruct();
            break;
        case AlarmEventType::WakeTurrets:
            ShowBanner("banner_turrets_activated", Localize("banner_turrets_activated"));
            if (tactics_ != nullptr && tactics_->HasParts())
                tactics_->ActivateTurrets();
            else if (world_->turretState == TurretState::State1)
                world_->turretState = TurretState::State2;
            break;
        case AlarmEventType::Timer:
            // Three states share one field: above 0 the timer runs, below 0 it has not started,
            // and 0 means it has run out. With a value of 2 the first pass stores 2 and returns,
            // two player turn ends under an active alarm bring it to 0, and the next pass resets
            // it to -1 and goes on.
            if (world_->alarmCountdown > 0)
                return;
            if (world_->alarmCountdown < 0) {
                world_->alarmCountdown = step.Value;
                return;
            }
            world_->alarmCountdown = -1;
            break;
        case AlarmEventType::WaitForAlarm:
            if (!world_->alarmActive)
                return;
            break;
        case AlarmEventType::Stop:
            // The position stays on this event, so the script rests here until JumpAlarmToLabel or
            // ResetAlarm moves it.
            return;
        }
        ++position;
    }
}

void TurnSimulator::OnPlayerTurnEnd()
{
    const EncounterDefinition* encounter = world_->encounter.get();
    if (encounter == nullptr || IsRoaming())
        return;
    // The timer counts only while the alarm is active; before that it keeps its value.
    if (world_->alarmCountdown > 0 && world_->alarmActive) {
        --world_->alarmCountdown;
        if (world_->alarmCountdown == 0) {
            // The script goes on at once when the timer runs out, and the return leaves out this
            // turn's reinforcement tick, so a tier set by the script does not also grow or lose a
            // turn of its delay.
            UpdateAlarmScript();
            return;
        }
    }
    AlarmTierState& state = world_->alarmTierState;
    // A delay of 2 becomes 1 at the first player turn end and 0 at the second, which brings the
    // wave; SpawnWave then draws a new delay.
    state.second -= 1;
    state.value += encounter->GetReinforcements(state.first).RoundUnits * ReinforcementMultiplier(*world_);
    if (state.second <= 0 && !encounter->ManualSpawnTrigger && HasTier(state.first))
        SpawnWave(true);
}

// ---- The frame ----

void TurnSimulator::Update(float frameTime)
{
    if (alarmToggleRequested) {
        alarmToggleRequested = false;
        // Negating the tier keeps its number, so a second request restores it. While no
        // reinforcement entry matches the negated number, HasTier is false and no wave comes by
        // itself.
        world_->alarmTierState.first = -world_->alarmTierState.first;
    }
    if (Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
        front != nullptr && front->key == "selfDestruct")
        UpdateSelfDestruct(static_cast<SequenceSelfDestruct&>(*front), frameTime);
    // Stands after the self-destruct, which sets the defeat state itself and must still play its
    // second blast; the script, the turn steps and the alarm step stop from here on.
    if (world_->gameSession != nullptr && world_->gameSession->defeatState != kNoDefeat)
        return;
    UpdateAlarmScript();
    // Several turn steps can run in one frame, for instance a new round, its first faction and
    // that faction's first unit. The loop ends at the first unfinished step of another kind, such
    // as a wait.
    for (Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue); front != nullptr && front->key == "turn";
         front = FindFirstUnfinishedStep(world_->sequenceQueue)) {
        auto& step = static_cast<SequenceTurn&>(*front);
        // Must be set before the step runs: its handler may post the same event, which
        // IsTurnEventQueued would otherwise refuse, and the loop would find this step again.
        step.done = true;
        RunTurnStep(step);
    }
    UpdateAlarmStep(frameTime);
}

void TurnSimulator::UpdateSelfDestruct(SequenceSelfDestruct& step, float frameTime)
{
    if (IsRoaming()) {
        step.done = true;
        return;
    }
    // Each call advances at most one phase, and elapsed is never reset between them. The first
    // call shows the banner, the defeat follows once 1.2 seconds have passed and the last blast
    // after 1.7.
    if (step.phase == 0) {
        step.phase = 1;
        ShowBanner("banner_self_destruct", Localize("banner_self_destruct"));
        world_->PlaySound(mapped_const_string_ref::InternLiteral("generator_destroyed"), 1.0f, 1.0f);
        world_->cameraState.StartShake(kSelfDestructFirstShakeUnits, kSelfDestructFirstShakeSeconds, EasingType{});
    } else if (step.phase == 1 && step.elapsed > kSelfDestructDefeatSeconds) {
        step.phase = 2;
        // A defeat already declared keeps its own state and timers; the shake and the sound play
        // in either case.
        if (GameSession* session = world_->gameSession; session != nullptr && session->defeatState == kNoDefeat) {
            session->defeatState = kDefeated;
            session->defeatTimer = kDefeatSeconds;
            session->defeatDuration = kDefeatSeconds;
        }
        world_->cameraState.StartShake(kSelfDestructSecondShakeUnits, kSelfDestructSecondShakeSeconds, EasingType{});
        world_->PlaySound(mapped_const_string_ref::InternLiteral("self_destruct"), 1.0f, 1.0f);
    } else if (step.phase == 2 && step.elapsed > kSelfDestructSecondBlastSeconds) {
        step.phase = 3;
        world_->PlaySound(mapped_const_string_ref::InternLiteral("self_destruct"), 1.0f, 1.0f);
    }
    step.elapsed += frameTime;
    if (step.elapsed > step.duration)
        step.done = true;
}

void TurnSimulator::UpdateAlarmStep(float frameTime)
{
    Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    if (front == nullptr || front->key != "alarm")
        return;
    auto& step = static_cast<SequenceAlarm&>(*front);
    const bool encounter = world_->encounter != nullptr;
    if (!step.started && encounter) {
        step.started = true;
        step.timeLeft = kAlarmStepSeconds;
        ShowBanner("banner_alarm_activated", Localize("banner_alarm_activated"));
        if (tactics_ != nullptr && tactics_->HasParts())
            tactics_->GetSimulator().GetEffectSimulator().SendEvent("alarm");
        // Set when the announcement is first played, not when it is posted; this is what releases
        // a WaitForAlarm event in the script.
        world_->alarmActive = true;
    }
    step.timeLeft -= frameTime;
    // Skipping only shortens the display, since the start above has already raised the alarm.
    // Without an encounter the step ends at once and raises nothing.
    if (step.timeLeft <= 0.0f || step.skip || !encounter)
        step.done = true;
}

void TurnSimulator::RunTurnStep(SequenceTurn& step)
{
    switch (step.event) {
    case TurnEvent::TurnStart:
        OnTurnStart();
        break;
    case TurnEvent::NextRound:
        OnNextRound();
        break;
    case TurnEvent::NextFaction:
        OnNextFaction();
        break;
    case TurnEvent::NextActor:
        // An id takes precedence over a delta; a step with neither changes nothing.
        if (step.actorId.value != 0)
            SelectActorById(step.actorId);
        else if (step.delta != 0)
            NextActorByDelta(step.delta);
        break;
    }
}

void TurnSimulator::OnTurnStart()
{
    if (world_->crewPlacementPending) {
        world_->crewPlacementPending = false;
        // Only an entered encounter sets the flag, and it runs with every member built.
        if (tactics_ != nullptr)
            tactics_->GetSimulator().GetCrewSimulator().WalkCrewToBoardingPositions();
    }
    // The encounter member marks it done once the boarding has settled; until then no round starts.
    if (world_->encounter != nullptr && sequence_ != nullptr) {
        sequence_->PostBoard();
    }
    // Starting with the player's faction alone puts it first; OnNextRound appends the others as it
    // meets them.
    world_->factionOrder.assign(1, world_->playerFactionName);
    // OnNextRound counts up before the first faction plays, so the first round is number 1.
    world_->roundCounter = 0;
    PostNextRound();
    if (tactics_ != nullptr && tactics_->HasParts())
        tactics_->GetAlert().AlertVisibleEnemies();
}

void TurnSimulator::OnNextRound()
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        ResetTurnResources(*unit);
        const std::string faction = unit->faction.c_str();
        // The order is extended rather than rebuilt, so known factions keep their place from round
        // to round.
        if (!faction.empty() && !Contains(world_->factionOrder, faction))
            world_->factionOrder.push_back(faction);
    }
    // One before the first entry, as OnNextFaction increments before it reads.
    world_->factionIndex = -1;
    ++world_->roundCounter;
    if (world_->gameSession != nullptr && world_->gameSession->persistent != nullptr)
        ++world_->gameSession->persistent->Summary.RoundsPlayed;
    // No wait is needed here, as PostNextRound has already queued the pause between rounds.
    PostNextFaction(true);
}

void TurnSimulator::OnNextFaction()
{
    if (IsRoaming())
        return;
    bool runAlarmTick = false;
    // factionIndex has not moved yet, so this asks whether the player's turn is the one ending.
    if (world_->encounter != nullptr && world_->IsPlayerFactionActive()) {
        runAlarmTick = !alarmDisable;
        if (!world_->playerTurnEndHandled) {
            world_->playerTurnEndHandled = true;
            if (tactics_ != nullptr && tactics_->HasParts()) {
                tactics_->GetSimulator().GetMissionSimulator().OnPlayerTurnEnd();
                tactics_->GetSimulator().GetEvacuationSimulator().OnPlayerTurnEnd();
            }
            // The mission and evacuation calls may have queued steps that belong to the player's
            // turn. The faction change is then posted again behind them, and playerTurnEndHandled
            // keeps the second pass from making those calls twice.
            if (HasUnfinishedStep(world_->sequenceQueue)) {
                if (sequence_ != nullptr)
                    sequence_->PostTurn(TurnEvent::NextFaction, Entity::ID(), 0, std::string());
                return;
            }
        }
    }
    world_->playerTurnEndHandled = false;

    const bool parts = tactics_ != nullptr && tactics_->HasParts();
    const auto factions = static_cast<std::int32_t>(world_->factionOrder.size());
    // Out of range at the start of a round, where the index is -1, and after EndRound; no
    // faction's turn ends then.
    if (world_->factionIndex >= 0 && world_->factionIndex < factions) {
        const std::string& ending = world_->factionOrder[world_->factionIndex];
        if (parts)
            tactics_->GetModifiers().TickModifiers(ending, ModifierRemoveTime::TurnEnd);
        if (parts && tactics_->GetStandIns().abilities.Exists())
            tactics_->GetStandIns().abilities->OnFactionTurnEnd(ending);
    }

    ++world_->factionIndex;
    if (world_->factionIndex >= factions) {
        Game::RequestSave(saveFrequency);
        // A frequency set from elsewhere holds for one save only.
        saveFrequency = SaveGameFrequency::Routine;
        PostNextRound();
        return;
    }

    // A copy, because AddActorToTurnOrder can append to factionOrder, which may move its strings
    // while this turn is still being set up.
    const std::string faction = world_->factionOrder[world_->factionIndex];
    if (parts) {
        tactics_->BeginFactionTurn(faction);
        tactics_->GetActions().StartFactionTurn(faction);
        tactics_->GetModifiers().TickModifiers(faction, ModifierRemoveTime::TurnStart);
        TileMapSimulator& tileMaps = tactics_->GetSimulator().GetTileMapSimulator();
        for (const auto& [id, unit] : world_->registry.Actors())
            tileMaps.UpdateObjectLinks(*unit);
    }
    world_->turnOrder.clear();
    world_->turnIndex = -1;
    // Comes after the index has moved on and turnOrder is empty, but before the units are
    // collected, so alerted units of this faction that a wave has just registered can still join
    // its turn.
    if (runAlarmTick)
        OnPlayerTurnEnd();
    CollectFactionUnits(faction);
    if (world_->turnOrder.empty()) {
        // A faction without units passes without the usual pause.
        PostNextFaction(true);
        return;
    }
    ShowTurnPanel(faction);
    LogLine(LogCategory::General, LogHandler::LevelNotice,
            "Turn of " + faction + " begun in round " + std::to_string(world_->roundCounter));
    // turnIndex is -1, so a delta of 1 starts the search at the first unit.
    PostNextActorDelta(1);
}

void TurnSimulator::CollectFactionUnits(const std::string& faction)
{
    const bool parts = tactics_ != nullptr && tactics_->HasParts();
    if (faction == world_->playerFactionName) {
        // The player's turn follows the crew list, so an actor of the player's faction outside it
        // gets no place here.
        for (const std::int32_t id : world_->crewIds) {
            Actor* unit = LiveUnit(*world_, IdOf(id));
            if (unit == nullptr || !unit->alerted)
                continue;
            world_->turnOrder.push_back(id);
            if (!parts)
                continue;
            tactics_->MendUnit(*unit);
            if (HasNothingLeft(*unit))
                tactics_->FinishUnit(*unit);
        }
        return;
    }
    // Adds no units, so with an otherwise empty turnOrder OnNextFaction passes straight to the
    // next faction.
    if (skipEnemyTurn)
        return;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (!unit->alerted || unit->destroyState != 0 || unit->faction != faction.c_str())
            continue;
        const auto value = static_cast<std::int32_t>(unit->id.value);
        // AddActorToTurnOrder may already have entered a unit that arrived during the alarm tick;
        // a second entry would give it two places.
        if (std::find(world_->turnOrder.begin(), world_->turnOrder.end(), value) == world_->turnOrder.end())
            world_->turnOrder.push_back(value);
        if (parts && HasNothingLeft(*unit)) {
            tactics_->MendUnit(*unit);
            tactics_->FinishUnit(*unit);
        }
    }
}

void TurnSimulator::NextActorByDelta(std::int32_t delta)
{
    const std::vector<std::int32_t>& order = world_->turnOrder;
    const bool anyCanAct = std::any_of(order.begin(), order.end(), [&](std::int32_t id) {
        const Actor* unit = LiveUnit(*world_, IdOf(id));
        return unit != nullptr && MayActNow(*unit);
    });
    const auto count = static_cast<std::int32_t>(order.size());
    Actor* previous = nullptr;
    if (world_->turnIndex >= 0 && world_->turnIndex < count)
        previous = LiveUnit(*world_, IdOf(order[world_->turnIndex]));
    if (!anyCanAct) {
        // After the last faction a new round follows, which queues its own pause, so the one
        // between factions is left out. With two factions and index 1, 1 + 1 >= 2 makes noWait
        // true.
        const bool lastFaction = world_->factionIndex + 1 >= static_cast<std::int32_t>(world_->factionOrder.size());
        if (previous != nullptr)
            DeactivateActor(*previous);
        PostNextFaction(lastFaction);
        return;
    }
    // Wrapped both ways; a step that skips past every able unit gives up after one lap.
    Actor* accepted = nullptr;
    std::int32_t index = world_->turnIndex;
    for (std::int32_t tries = 0; tries < count && accepted == nullptr; ++tries) {
        // The remainder of a negative number is negative in C++, hence the added count: with four
        // units, index 0 and delta -1 give -1, then 3. The loop does not run for an empty order,
        // so count is never 0 here.
        index = ((index + delta) % count + count) % count;
        Actor* candidate = LiveUnit(*world_, IdOf(order[index]));
        if (candidate != nullptr && MayActNow(*candidate))
            accepted = candidate;
    }
    if (accepted == nullptr)
        return;
    world_->turnIndex = index;
    // The search came back to the unit already active; it keeps its selected action, and only the
    // camera is told.
    if (previous == accepted) {
        if (tactics_ != nullptr && tactics_->HasParts())
            tactics_->GetStandIns().camera->ReleaseActorFocus(*accepted);
        return;
    }
    if (previous != nullptr)
        DeactivateActor(*previous);
    ActivateActor(*accepted);
}

void TurnSimulator::SelectActorById(Entity::ID id)
{
    Actor* unit = LiveUnit(*world_, id);
    // Checked again although PostNextActorId did so, because the unit may have lost its last
    // points or been destroyed while the step waited.
    if (unit == nullptr || !MayActNow(*unit))
        return;
    const auto& order = world_->turnOrder;
    const auto found = std::find(order.begin(), order.end(), static_cast<std::int32_t>(id.value));
    if (found == order.end())
        return;
    Actor* active = world_->GetActiveActor();
    if (active == unit) {
        if (tactics_ != nullptr && tactics_->HasParts())
            tactics_->GetStandIns().camera->ReleaseActorFocus(*unit);
        ResetInputState();
        return;
    }
    if (active != nullptr)
        DeactivateActor(*active);
    world_->turnIndex = static_cast<std::int32_t>(found - order.begin());
    ActivateActor(*unit);
}

void TurnSimulator::ActivateActor(Actor& unit)
{
    const bool player = unit.faction == world_->playerFactionName.c_str();
    if (player)
        Achievements::ResetCounters(CounterTrackSpan::Character);
    const bool parts = tactics_ != nullptr && tactics_->HasParts();
    // A unit being returned to while its action is still playing must not have that action taken
    // away.
    if (parts && unit.actionPhase != kPerforming)
        tactics_->GetActions().DeselectAction(unit);
    if (parts && player && world_->inputFreeze == 0 && world_->GetCrewMember(unit) != nullptr)
        tactics_->GetStandIns().worldTexts->ShowActorWorldText(unit, "actor_name",
                                                               Localize(unit.GetActorDefinition().Name.c_str()));
    // Player units begin with the default move action selected; other factions' units are left
    // without a selection here.
    if (parts && player) {
        ActorActionSimulator& actions = tactics_->GetActions();
        actions.TrySelectAction(unit, actions.GetDefaultMoveAction());
    }
    if (parts)
        tactics_->GetStandIns().camera->ReleaseActorFocus(unit);
    if (parts && tactics_->GetStandIns().abilities.Exists())
        tactics_->GetStandIns().abilities->OnActorActivated(unit);
    ResetInputState();
    if (parts) {
        if (IUserInterface* ui = tactics_->GetSimulator().GetUserInterface())
            ui->SetUnitChangeTimer(kUnitChangeSeconds);
    }
}

void TurnSimulator::DeactivateActor(Actor& unit)
{
    if (unit.actionPhase == ActorActionSimulator::kIdle || tactics_ == nullptr || !tactics_->HasParts())
        return;
    // Switching away from a unit that has already acted finishes it, while one that has done
    // nothing yet is only deselected and can be chosen again later in the turn.
    if (unit.hasPerformedAnyAction)
        tactics_->FinishUnit(unit);
    else
        tactics_->GetActions().DeselectUnlessPerforming(unit);
}

void TurnSimulator::ResetInputState()
{
    world_->control.hoverMode = false;
    world_->control.hoverValid = false;
}

void TurnSimulator::OnEntityRemoved(Entity& entity)
{
    const auto& order = world_->turnOrder;
    const std::int32_t index = world_->turnIndex;
    // Only the loss of the unit at turnIndex moves the turn on. Its id stays in turnOrder, so the
    // other indexes keep their meaning, and LiveUnit passes over it once it is gone.
    if (index >= 0 && index < static_cast<std::int32_t>(order.size()) &&
        order[index] == static_cast<std::int32_t>(entity.id.value))
        PostNextActorDelta(1);
}

} // namespace qrn
