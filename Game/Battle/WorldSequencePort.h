#pragma once
// What the sequence staging needs of the World, answered by the World, and of the battle camera
// until the tactics camera exists.
#include "Game/Battle/SequencePorts.h"

namespace qrn {

class World;

class WorldSequencePort final : public SequenceWorldPort
{
public:
    explicit WorldSequencePort(World& world) : world_(&world) {}

    SequenceQueue& GetSequenceQueue() override;
    bool HasEntity(Entity::ID id) const override;
    fpVector2 GetEntityPosition(Entity::ID id) const override;
    fpRect GetEntityBox(Entity::ID id) const override;
    bool IsUnit(Entity::ID id) const override;
    // The unit's waiting flag is its busy flag.
    void SetBusy(Entity::ID id, bool busy) override;
    bool IsEntityTileFree(Entity::ID id) const override;
    // The camera's position and visible rectangle.
    fpVector2 GetCameraFocusPoint() const override;
    fpRect GetBounds() const override;

private:
    // Stops with a release assertion for an id the World does not hold.
    Entity& Get(Entity::ID id) const;

    World* world_;
};

// The battle camera before the tactics camera is built: a unit's focus point is the centre of its
// bounds, and without a camera controller there is no temporary mode to end.
class WorldCameraFocus final : public SequenceCameraPort
{
public:
    explicit WorldCameraFocus(World& world) : world_(&world) {}

    fpVector2 GetActorFocusPoint(Entity::ID id) const override;
    void EndOverride() override {}

private:
    World* world_;
};

} // namespace qrn
