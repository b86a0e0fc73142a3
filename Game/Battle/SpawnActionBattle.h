#pragma once
// The battle's answers to the spawning actions: the combat member's single spawns, spawn points and
// groups, the turn member's forced wave, the modifier and entity members, the unit's character,
// the AI turn's facing and the child-object member.
#include "Game/Actions/SpawnActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

class SpawnActionBattle final : public SpawnActionPort
{
public:
    SpawnActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    Actor* SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct) override;
    Actor* SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance, bool mayAct) override;
    Actor* SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name,
                             const fpVector2& position) override;

    Entity::ID FindReinforcementSpawn(const fpVector2& position) override;
    void SpawnReinforcement(Entity::ID spawnPoint, const std::vector<std::string>& names) override;
    void SpawnReinforcementWave() override;

    void ApplyModifier(Actor& unit, const std::string& modifier) override;
    void RemoveModifier(Actor& unit, const std::string& modifier) override;
    void SpawnEffect(const fpVector2& position, const std::string& effect) override;
    std::optional<fpVector2> FindBonePosition(const Actor& unit, const std::string& bone) const override;
    void PlayAnimation(Actor& unit, const std::string& animation) override;
    void FaceNearestTarget(Actor& unit) override;

    bool HasChildren(const Actor& unit) const override;
    void RequestChildren(const Actor& unit) override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
