#pragma once
// What the spawning actions ask of the battle above the world library: single units made at a
// point (plain, walking or flying in), a spawn point and a group brought in through it, a forced
// reinforcement wave, modifiers, effects, bones and animations of the unit's character, and the
// child objects a unit carries. The action driver hands it over; tests drive the actions through a
// scripted one.
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;

class SpawnActionPort
{
public:
    virtual ~SpawnActionPort();

    // ---- Single units; each returns the new unit or null ----
    virtual Actor* SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct) = 0;
    virtual Actor* SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance,
                                      bool mayAct) = 0;
    virtual Actor* SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name,
                                     const fpVector2& position) = 0;

    // ---- Groups and waves ----
    // The spawn point of the highest priority nearest to the position; invalid when there is none.
    virtual Entity::ID FindReinforcementSpawn(const fpVector2& position) = 0;
    virtual void SpawnReinforcement(Entity::ID spawnPoint, const std::vector<std::string>& names) = 0;
    // A wave now, whatever the countdown says; its units join with the pending entities.
    virtual void SpawnReinforcementWave() = 0;

    // ---- The units themselves ----
    virtual void ApplyModifier(Actor& unit, const std::string& modifier) = 0;
    virtual void RemoveModifier(Actor& unit, const std::string& modifier) = 0;
    virtual void SpawnEffect(const fpVector2& position, const std::string& effect) = 0;
    // Where the bone of the unit's character is; none without a character or without that bone.
    virtual std::optional<fpVector2> FindBonePosition(const Actor& unit, const std::string& bone) const = 0;
    virtual void PlayAnimation(Actor& unit, const std::string& animation) = 0;
    virtual void FaceNearestTarget(Actor& unit) = 0;

    // ---- Child objects ----
    virtual bool HasChildren(const Actor& unit) const = 0;
    // The children listed on the unit's definition appear at the next update.
    virtual void RequestChildren(const Actor& unit) = 0;
};

} // namespace qrn
