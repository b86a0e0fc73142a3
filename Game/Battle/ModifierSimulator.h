#pragma once
// The part of the tactics controller that keeps the units' modifiers: adding and removing
// instances, their durations and stacking, their reactions to actions and turns.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/Entity.h"

namespace qrn {

class Action;
class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;

class ModifierSimulator
{
public:
    ModifierSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    void Update(float dt);
    // False when the unit is immune or the stack is full.
    bool AddModifier(Actor& unit, const std::string& name);
    void RemoveModifier(Actor& unit, const std::string& name);
    void RemoveAllModifiers(Actor& unit);
    // Turn triggers of the faction's units (1 turn start, 3 turn end).
    void TickModifiers(const std::string& faction, std::int32_t trigger);
    void OnActionDone(Actor& unit);
    void OnActionPerformed(Actor& unit, Action& action);
    void OnActorDone(Actor& unit);
    void OnEntityRemoved(Entity& entity);

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
};

} // namespace qrn
