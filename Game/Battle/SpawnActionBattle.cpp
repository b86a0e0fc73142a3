/*
 * Passes the spawning actions' requests on to the battle members that do the work. Unit spawns and
 * reinforcements go to the combat and turn members, modifiers and facing go through the tactics
 * controller, and effects, bones and child objects go through the Simulator. It holds plain
 * pointers, so the world, Simulator and controller must outlive it, and it looks members up anew
 * at the call instead of caching them.
 */
#include "Game/Battle/SpawnActionBattle.h"

#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/World/Actor.h"

namespace qrn {

SpawnActionBattle::SpawnActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

// The three unit spawns order their arguments differently: position first here, name first for
// walking in, the flag first for flying in.
Actor* SpawnActionBattle::SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct)
{
    return simulator_->GetCombatSimulator().SpawnUnitAt(position, name, mayAct);
}

Actor* SpawnActionBattle::SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance,
                                             bool mayAct)
{
    return simulator_->GetCombatSimulator().SpawnUnitWalkingIn(name, position, distance, mayAct);
}

Actor* SpawnActionBattle::SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name,
                                            const fpVector2& position)
{
    return simulator_->GetCombatSimulator().SpawnUnitFlyingIn(mayAct, offset, name, position);
}

Entity::ID SpawnActionBattle::FindReinforcementSpawn(const fpVector2& position)
{
    return simulator_->GetCombatSimulator().FindReinforcementSpawn(position);
}

void SpawnActionBattle::SpawnReinforcement(Entity::ID spawnPoint, const std::vector<std::string>& names)
{
    simulator_->GetCombatSimulator().SpawnReinforcement(spawnPoint, names);
}

void SpawnActionBattle::SpawnReinforcementWave()
{
    simulator_->GetTurnSimulator().SpawnReinforcementWave(true, false);
}

void SpawnActionBattle::ApplyModifier(Actor& unit, const std::string& modifier)
{
    tactics_->GetModifiers().ApplyModifier(unit, modifier);
}

void SpawnActionBattle::RemoveModifier(Actor& unit, const std::string& modifier)
{
    tactics_->GetModifiers().RemoveModifier(unit, modifier);
}

void SpawnActionBattle::SpawnEffect(const fpVector2& position, const std::string& effect)
{
    simulator_->GetEntitySimulator().SpawnEffect(position, 0.0f, effect, 0.0f, true);
}

// Gives no value when the pose lookup fails, so a caller can tell a missing bone from one at the
// origin.
std::optional<fpVector2> SpawnActionBattle::FindBonePosition(const Actor& unit, const std::string& bone) const
{
    const std::optional<BonePose> pose =
        simulator_->GetRigidCharacters().FindBone(unit.id, mapped_const_string_ref::Intern(bone.c_str()));
    if (!pose)
        return std::nullopt;
    return pose->position;
}

void SpawnActionBattle::PlayAnimation(Actor& unit, const std::string& animation)
{
    unit.PlayAnimation(animation);
}

// Borrows the AI turn's facing; a controller built without that part raises a release error here.
void SpawnActionBattle::FaceNearestTarget(Actor& unit)
{
    tactics_->GetAiTurn().FaceNearestTarget(unit);
}

bool SpawnActionBattle::HasChildren(const Actor& unit) const
{
    return simulator_->GetChildSpawnSimulator().HasBoundChildren(unit);
}

// Only queues the parent's id and spawns nothing itself. Asking twice for one unit leaves two
// entries in the queue.
void SpawnActionBattle::RequestChildren(const Actor& unit)
{
    simulator_->GetChildSpawnSimulator().pendingParents.push_back(unit.id);
}

} // namespace qrn
