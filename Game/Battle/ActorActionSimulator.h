#pragma once
// The part of the tactics controller that drives every unit's actions through their phases:
// selected, confirmed (by the player's input, at once for other factions), performed and finished,
// then books the cooldown, the use and the action point. It only calls the actions' operations
// and reads back their step's answers. It also keeps the action bar's availability flags, reacts
// to the HUD's action buttons and the cancel inputs, and counts cooldowns down at turn starts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Actions/Action.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class FireActionBattle;
class MeleeActionBattle;
class SupportActionBattle;
class TeleportActionBattle;
class SpawnActionBattle;
class AiScoringBattle;
class ActivateActionBattle;
class RoamActionBattle;
class Simulator;
class TacticsController;
class WalkActionBattle;
class World;
struct BattleStandIns;
struct UserInput;

class ActorActionSimulator
{
public:
    // Phases of a unit's current action.
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kSelected = 1;
    static constexpr std::int32_t kPerforming = 2;

    // Subscribes to the HUD's choice, trigger and cancel events, and installs the action bar's select,
    // cancel and activate callbacks in the user interface (removed again on destruction).
    ActorActionSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);
    ~ActorActionSimulator();
    ActorActionSimulator(const ActorActionSimulator&) = delete;
    ActorActionSimulator& operator=(const ActorActionSimulator&) = delete;

    // Once a frame while the sequence gate lets units act.
    void Update(float dt);
    void UpdateUnit(Actor& unit, float dt);
    void UpdateBlocking();
    bool IsBlocking() const { return blocking_; }
    // Input for the active unit of the player's faction; true when used.
    bool HandleInput(Actor& unit, UserInput& input);

    // False when the unit has acted, lacks the action, or the action cannot be performed now.
    bool TrySelectAction(Actor& unit, mapped_const_string_ref name);
    void SelectAction(Actor& unit, Action& action);
    // `next` is the action about to be selected instead, when there is one.
    void DeselectAction(Actor& unit, Action* next = nullptr);
    void TriggerAction(Entity::ID unitId, Action* action);
    void TriggerCurrentAction(Actor& unit);
    void BeginPerform(Actor& unit, ActionStep& step);
    void FinishAction(Actor& unit, ActionStep& step);
    // False while performing; else deselects.
    bool DeselectUnlessPerforming(Actor& unit);
    void RefreshAvailability(Actor& unit);
    bool ShouldShowCancel(const Actor& unit) const;

    // HUD handlers: a chosen action is selected unless the unit has acted; a cancel deselects
    // unless performing.
    void OnHudActionChosen(Entity::ID unitId, Action* action);
    void OnHudActionCancelled(Entity::ID unitId);

    // Turn start of a faction: its units' actions hear it, cooldowns count down, the expired list
    // is rebuilt.
    void StartFactionTurn(const std::string& faction);
    // Every unit deselected, its cooldowns, expired list and uses forgotten.
    void ResetAllUnits();

    bool IsReady(const Actor& unit) const;
    bool CanAct(const Actor& unit) const;
    // Creates an action of the name and appends it to the unit's list with a new id.
    void AddAction(Actor& unit, mapped_const_string_ref name);
    // "walk" in battle, "roam" while roaming, "" otherwise.
    mapped_const_string_ref GetDefaultMoveAction() const;

    // Ids of units whose current action was dropped this frame.
    const std::vector<Entity::ID>& GetChanged() const { return changed_; }

    // The unit's snapshot for availability tests and target collection, with this driver's
    // `CanAct` answer.
    ActionContext MakeContext(Actor& unit) const;
    // What every operation of the unit's actions is handed: the unit and this driver's ports.
    ActionStep MakeStep(Actor& unit) const;

private:
    bool IsPlayerUnit(const Actor& unit) const;

    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
    // What the fire, walk and melee actions reach of the battle through their steps.
    std::unique_ptr<FireActionBattle> fireBattle_;
    std::unique_ptr<WalkActionBattle> walkBattle_;
    std::unique_ptr<MeleeActionBattle> meleeBattle_;
    std::unique_ptr<SupportActionBattle> supportBattle_;
    std::unique_ptr<RoamActionBattle> roamBattle_;
    std::unique_ptr<ActivateActionBattle> activateBattle_;
    std::unique_ptr<TeleportActionBattle> teleportBattle_;
    std::unique_ptr<SpawnActionBattle> spawnBattle_;
    std::unique_ptr<AiScoringBattle> scoring_;
    bool blocking_ = true;
    std::vector<Entity::ID> changed_;
    std::vector<EventConnection> connections_;
};

} // namespace qrn
