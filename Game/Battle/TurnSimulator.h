#pragma once
// The battle member that passes the turn: from round to round, faction to faction and unit to unit,
// each change posted as a "turn" step and carried out when that step reaches the front of the
// queue, so that the presentation posted before it plays first. It also runs the encounter's
// alarm: the "alarm" announcement, the alarm script with its reinforcement tiers, timers and
// turrets, the per-round waves and the "selfDestruct" step. Its lasting state is the World's.
//
// World fields it keeps: `roundCounter` (rounds begun), `factionOrder`/`factionIndex`,
// `turnOrder`/`turnIndex` (the active faction's units and the active one), `alarmActive` (raised),
// `alarmTierIndex` (script position), `alarmCountdown` (rounds of a running "Timer"), and
// `alarmTierState` {tier, wave countdown, budget, priority}.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Battle/GameEvents.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class SequenceSelfDestruct;
class SequenceSimulator;
class SequenceTurn;
class TacticsController;
enum class TurnEvent : std::int32_t;
class World;
struct ReinforcementTier;

class TurnSimulator
{
public:
    // The sequence member and the controller may come later (SetSequence, SetTactics); until
    // then nothing is posted and the controller's hooks are skipped.
    TurnSimulator(World& world, SequenceSimulator* sequence);
    ~TurnSimulator();
    TurnSimulator(const TurnSimulator&) = delete;
    TurnSimulator& operator=(const TurnSimulator&) = delete;

    void SetTactics(TacticsController* tactics) { tactics_ = tactics; }
    void SetSequence(SequenceSimulator* sequence) { sequence_ = sequence; }

    // ---- Posting; each posts nothing while a step of its event waits ----
    // True while an unfinished "turn" step of that event stands anywhere in the queue.
    bool IsTurnEventQueued(TurnEvent event) const;
    void PostTurnStart();
    // The per-round hooks always run; the "next round" wait and event only when none is queued.
    void PostNextRound();
    void PostNextFaction(bool noWait);
    void PostNextActorDelta(std::int32_t delta);
    // Nothing for an index outside the turn order.
    void PostNextActorIndex(std::int32_t index);
    // False when the unit may not act now.
    bool PostNextActorId(Entity::ID unit);

    // ---- Queries ----
    bool MayActNow(const Actor& unit) const;
    static bool HasNothingLeft(const Actor& unit);
    bool CanUnitAtIndexAct(std::int32_t index) const;
    bool CanActivateIndex(std::int32_t index) const { return CanUnitAtIndexAct(index); }
    bool AnyUnitHasMovesLeft() const;

    // ---- Changes asked from outside ----
    void ResetTurnResources(Actor& unit) const;
    void ResetUnit(Actor& unit) const { ResetTurnResources(unit); }
    void AddActorToTurnOrder(Entity::ID id);
    void EndRound();
    void TriggerAlarm();
    void ResetAlarm();
    void JumpAlarmToLabel(const std::string& label);
    void SpawnReinforcementWave(bool force, bool processNow);
    void UpdateAlarmScript();
    // The alarm's tick at the end of the player's faction turn.
    void OnPlayerTurnEnd();

    // The frame: self-destruct, alarm script, turn events, alarm announcement.
    void Update(float frameTime);
    void Update() { Update(0.0f); }

    // Frequency of the save asked for when a round ends; back to Routine after each request.
    SaveGameFrequency saveFrequency = SaveGameFrequency::Routine;

    // Debug switches of the category "game": no alarm tick at the player's turn end; negate the
    // reinforcement tier once (a command); other factions collect no units.
    const DebugCommandKey alarmDisableKey{DebugKeyKind::Switch, "game", "alarmDisable"};
    const DebugCommandKey alarmToggleKey{DebugKeyKind::Command, "game", "alarmToggle"};
    const DebugCommandKey skipEnemyTurnKey{DebugKeyKind::Switch, "game", "skipEnemyTurn"};
    bool alarmDisable = false;
    bool alarmToggleRequested = false;
    bool skipEnemyTurn = false;

private:
    void RunTurnStep(SequenceTurn& step);
    void OnTurnStart();
    void OnNextRound();
    void OnNextFaction();
    void NextActorByDelta(std::int32_t delta);
    void SelectActorById(Entity::ID id);
    void ActivateActor(Actor& unit);
    void DeactivateActor(Actor& unit);
    void CollectFactionUnits(const std::string& faction);
    void UpdateSelfDestruct(SequenceSelfDestruct& step, float frameTime);
    void UpdateAlarmStep(float frameTime);
    // The turn banner: the faction whose turn begins, empty to send it away; passed to the HUD when
    // there is one.
    void ShowTurnPanel(const std::string& faction);
    // One wave of the current tier: the units spent come off the budget; the next delay is drawn.
    void SpawnWave(bool processNow);
    bool IsRoaming() const;
    bool HasTier(std::int32_t tier) const;
    void ShowBanner(const std::string& name, const std::string& text);
    void ResetInputState();
    void OnEntityRemoved(Entity& entity);

    World* world_;
    SequenceSimulator* sequence_;
    TacticsController* tactics_ = nullptr;
    std::vector<EventConnection> connections_;
};

} // namespace qrn
