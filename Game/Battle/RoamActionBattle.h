#pragma once
// The battle's answers to the roam action: the HUD's minimap, click effects, tile queries and path
// planning through the locomotion member, usable objects through the tactics controller, doors
// through the interaction member, and steering.
#include "Game/Actions/RoamActionPort.h"

namespace qrn {

class ActorActionSimulator;
class Simulator;
class TacticsController;
class WalkActionBattle;
class World;

class RoamActionBattle final : public RoamActionPort
{
public:
    // The walk's answers serve the tile queries both actions ask.
    RoamActionBattle(World& world, Simulator& simulator, TacticsController& tactics, WalkActionBattle& walk);

    bool IsMinimapOpen() const override;
    bool MinimapHoldsPointer() const override;
    void SpawnEffect(const std::string& name, const fpVector2& position) override;

    bool HasNodeAt(const iVector2& tile) const override;
    std::optional<iVector2> FindStandableTile(const iVector2& tile) override;
    void FindPath(Actor& unit, const iVector2& start, const iVector2& goal, MovePath& out) override;

    Entity::ID FindInteractableAtTile(Actor& unit, const iVector2& tile) override;
    bool CanActivateDoor(Entity::ID door) const override;
    void ActivateDoor(Entity::ID door) override;
    bool SelectActivation(Actor& unit, mapped_const_string_ref actionName, Entity::ID target) override;

    void ClearUnitPath(Actor& unit) override;
    void RefreshBlockingAnimation(Actor& unit) override;
    void SteerActor(Actor& unit, std::int32_t dx, std::int32_t dy) override;
    void OpenDoorsInRect(Actor& unit, const fpRect& rect) override;

    void ReleaseCameraHold() override;
    void EndCameraOverride() override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    WalkActionBattle* walk_;
};

} // namespace qrn
