#pragma once
// The part of the tactics controller that keeps the units' status modifiers: named, counted
// effects that other parts apply and that end after some rounds, at a turn trigger, or when the
// unit performs or finishes a kind of action. It shows a modifier's arrival, runs the property
// lists a modifier attaches to the end of an activation or a move, counts rounds at the turn
// boundaries, and applies a modifier to the units around a point.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;
struct ModifierInstance;

class ModifierSimulator final : public ModifierPort
{
public:
    // Removes every modifier of a unit that leaves the World, for as long as it lives.
    ModifierSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);
    ModifierSimulator(const ModifierSimulator&) = delete;
    ModifierSimulator& operator=(const ModifierSimulator&) = delete;

    // Shows the arrival of every new instance: world text, bark, ongoing effects, tutorial hint.
    void Update();

    // A new instance; null for an unknown name, an immune unit or a full stack. The pointer is
    // valid until the unit's modifiers change.
    ModifierInstance* AddModifier(Actor& unit, const std::string& name);
    // Refreshes the newest instance of a name the unit has (its rounds back to full, no new
    // arrival), else adds one.
    ModifierInstance* ApplyModifier(Actor& unit, const std::string& name);
    // Nothing when the unit lacks the name.
    void RemoveModifier(Actor& unit, const std::string& name) override;
    void RemoveAllModifiers(Actor& unit);
    // Every alerted unit around the source, of its faction or of the others as asked; one beyond
    // the inner distance only with a line of fire from the source.
    void ApplyModifierInRadius(Actor& source, const std::string& name, bool sameFaction, float innerDistanceUnits,
                               float radiusUnits);

    // Counts rounds down for the faction's units at a turn start or turn end.
    void TickModifiers(const std::string& faction, ModifierRemoveTime trigger);
    // The unit begins performing its current action.
    void OnActionPerformed(Actor& unit);
    // The unit's current action is deselected with no action points left.
    void OnActionDone(Actor& unit);
    // The unit's activation ends.
    void OnActorDone(Actor& unit);

    // The world texts of the modifiers that show when the unit attacks.
    void ShowAttackTexts(Actor& unit);
    // Plays the first modifier animation of the unit; false when none has one.
    bool PlayModifierAnimation(Actor& unit);

private:
    void OnEntityRemoved(Entity& entity);
    // An instance added during the activation or turn that is about to end gets a round more.
    void OnInstanceAdded(Actor& unit, ModifierInstance& instance) const;
    void OnModifierRemoved(Actor& unit, const std::string& name) const;
    void DestroyEffects(const ModifierInstance& instance) const;
    // The property list of the trigger: hit points through an "actorEffect" step, extra action
    // points, restored movement; follow-up modifier names are appended to `applyNames`.
    void RunTriggerProperties(const ModifierDefinition& definition, Actor& unit, ModifierEvent trigger,
                              std::vector<std::string>& applyNames) const;
    // Removes the collected names, then adds the follow-up ones.
    void FinishRemovals(Actor& unit, std::vector<std::string>& removeNames, std::vector<std::string>& applyNames);
    void ShowText(Actor& unit, const ModifierDefinition& definition) const;

    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
    EventConnection removedConnection_;
};

} // namespace qrn
