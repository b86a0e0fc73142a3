#pragma once
// The rigid characters as the entity life cycle reaches them: the World's RigidCharacterSimulator,
// which the game hands to the World after the battle members are built.
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class RigidCharacterSimulator;

class RigidCharacterSimulatorPort final : public RigidCharacterPort
{
public:
    explicit RigidCharacterSimulatorPort(World& world) : world_(&world) {}

    void AddCharacter(Entity& entity) override;
    void RemoveCharacter(Entity::ID id) override;
    bool HasCharacter(Entity::ID id) const override;
    std::optional<BonePose> FindBone(Entity::ID id, mapped_const_string_ref bone) const override;
    void SetFlags(Entity::ID id, std::uint32_t bits) override;
    void UpdateCharacters(const FrameTime& frame) override;
    void UpdateChildren(const FrameTime& frame) override;

private:
    // Stops with a release assertion while the World has none.
    RigidCharacterSimulator& Characters() const;

    World* world_;
};

} // namespace qrn
