#pragma once
// The battle's answers to the teleport: targeting's hostile pick, cover and exposure, the tile-map
// member's floor search, the World's path finder, the tactics tile query and the sequence queue.
#include "Game/Actions/TeleportActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

class TeleportActionBattle final : public TeleportActionPort
{
public:
    TeleportActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    GameObject* PickRandomHostile(const ActionContext& context) override;
    std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile) const override;
    std::vector<iVector2> GetReachableTiles(const PathRequest& request) override;
    bool IsTileTaken(const iVector2& tile) override;

    std::int32_t EvaluateCover(const ActionContext& context) override;
    bool IsInClearLineOfFire(const ActionContext& context, float range) override;
    bool AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context) override;
    float GetNearestHostileDistance(const ActionContext& context, float range) override;

    void PostTeleport(const Actor& unit, const iVector2& tile, const std::string& vanishEffect,
                      const std::string& appearEffect) override;
    TeleportQueueFront GetQueueFront() const override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
